#pragma once
// The main road of a waiter, as a browser user walks it: from the floor plan open a free
// table's bill, add lines with the item picker, save, print the receipt, take the payment in
// cash, and take the table through closed and paid back to free. Each function is one user
// action (a few events) and fails when the windows the action should show do not come.
#include <string>
#include <vector>

#include "bench/load/Waiter.h"

namespace load {

struct BillLine {
    int pickerRow;    // the row chosen in the item picker (its items in their order)
    std::string qty;  // typed into the quantity edit
};

// Right-click the table's tile, "Resturant Bill": the bill form opens on the table.
StepResult OpenTableBill(Waiter& w, int table);
// F7 for each line (the first saves the new bill), the item chosen in the picker, the quantity typed.
StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines);
// F12.
StepResult SaveBill(Waiter& w);
// The receipt printed into the report viewer, which is then closed.
StepResult PrintReceipt(Waiter& w);
// F11 opens the collecting voucher with the dues in cash; saved, then closed.
StepResult PayInCash(Waiter& w);
// Closes the bill form, then by the table's menu closes the bill, marks it paid and frees the table.
StepResult FreeTable(Waiter& w, int table);

}  // namespace load

namespace load {

// The whole road once on a free table: open, add the lines, save, print, pay, free.
StepResult WalkRoad(Waiter& w, int table, const std::vector<BillLine>& lines);

}  // namespace load
