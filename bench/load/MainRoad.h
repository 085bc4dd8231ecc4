#pragma once
// The main road of a waiter, as a browser user walks it: from the floor plan open a free
// table's bill, add lines with the item picker, save, print the receipt, take the payment in
// cash, and take the table through closed and paid back to free. Each function is one user
// action (a few events) and fails when the windows the action should show do not come.
#include <random>
#include <string>
#include <vector>

#include "bench/load/Waiter.h"

namespace load {

struct BillLine {
    int pickerRow;    // the row chosen in the item picker (its items in their order)
    std::string qty;  // typed into the quantity edit
};

// One to `most` lines of distinct items among the picker's first `items` rows, in row order,
// each with a quantity of 1 to 3.
std::vector<BillLine> RandomLines(std::mt19937& rnd, int items, int most);

// Right-click the table's tile, "Resturant Bill": the bill form opens on the table.
StepResult OpenTableBill(Waiter& w, int table);
// F7 for each line (the first saves the new bill), a double click on the item's row of the picker,
// the quantity typed.
StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines);
// F12.
StepResult SaveBill(Waiter& w);
// The receipt printed into the report viewer, which is then closed.
StepResult PrintReceipt(Waiter& w);
// F11 opens the collecting voucher with the dues in cash; saved, then closed.
StepResult PayInCash(Waiter& w);
// Closes the bill form, then by the table's menu closes the bill, marks it paid and frees the table.
StepResult FreeTable(Waiter& w, int table);

// One step of a round on the waiter's own table, named as the load report names it.
struct RoadStep {
    const char* name;
    StepResult (*run)(Waiter& w, int table, const std::vector<BillLine>& lines);
};
// A round in order: refresh the floor plan, find the table, open its bill, add the lines,
// save, print, pay, free the table.
const std::vector<RoadStep>& RoadSteps();
// The whole round once on a free table; stops at the first step that fails.
StepResult WalkRoad(Waiter& w, int table, const std::vector<BillLine>& lines);

}  // namespace load
