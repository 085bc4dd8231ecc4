#pragma once
// The main road of a waiter, as a browser user walks it: from the floor plan open the table's
// bill, add lines with the item picker, save, print the receipt, take the payment in cash, and
// take the table through closed and paid back to free. A table that a cut road left busy or
// preparing is served as a waiter would: its bill opened again and finished, or the table made
// free first. Each function is one user action (a few events) and fails when the windows the
// action should show do not come.
#include <random>
#include <string>
#include <vector>

#include "bench/load/Waiter.h"

namespace load {

struct BillLine {
    int pickerRow;    // the row chosen in the item picker (its items in their order)
    std::string qty;  // typed into the quantity edit
};

// The room's items are numbered from 1 in the picker's order (as ServerProcess lays them out).
inline int ItemOfPickerRow(int row) { return row + 1; }

// One to `most` lines of distinct items among the picker's first `items` rows, in row order,
// each with a quantity of 1 to 3.
std::vector<BillLine> RandomLines(std::mt19937& rnd, int items, int most);

// How the table stood when its bill was opened.
enum class TableFound { Free, Preparing, Busy };

// A line of the bill form as shown: its item's number and its quantity's text.
struct ShownLine {
    int item;
    std::string qty;
};

// One bill served on a table, as the road's steps find it and make it.
struct Round {
    explicit Round(std::vector<BillLine> toAdd = {}) : lines(std::move(toAdd)) {}
    std::vector<BillLine> lines;  // to add; opening the bill keeps those it can take
    TableFound found = TableFound::Free;
    std::vector<ShownLine> onBill;  // on a busy table, the lines its bill had when opened
};

// Right-click on the table's tile, then by the menu as the table stands: "Resturant Bill" on a
// free table, "Change to Free" and then "Resturant Bill" on a preparing one, "Edit Bill" on a
// busy one; the bill form opens on the table. `found`, when given, tells which.
StepResult OpenTableBill(Waiter& w, int table, TableFound* found = nullptr);
// The lines the bill form shows.
std::vector<ShownLine> LinesShown(const Waiter& w);
// The bill form shows an amount due (a text that is no amount counts as due: the server decides).
bool ShowsDues(const Waiter& w);
// F7 for each line (the first saves the new bill), a double click on the item's row of the picker,
// the quantity typed.
StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines);
// F12.
StepResult SaveBill(Waiter& w);
// The receipt printed into the report viewer, which is then closed.
StepResult PrintReceipt(Waiter& w);
// When the bill shows dues, F11 opens the collecting voucher with them in cash; saved, then
// closed. A bill paid already (by a road cut after its payment) is left as it is.
StepResult PayInCash(Waiter& w);
// Closes the bill form, then by the table's menu closes the bill (unless it is closed already),
// marks it paid and frees the table.
StepResult FreeTable(Waiter& w, int table);

// One step of a round on the waiter's own table, named as the load report names it.
struct RoadStep {
    const char* name;
    StepResult (*run)(Waiter& w, int table, Round& round);
};
// A round in order: refresh the floor plan, find the table, open its bill (a busy table's bill
// takes only items it does not hold yet, a closed one none), add the lines, save, print, pay,
// free the table.
const std::vector<RoadStep>& RoadSteps();
// The whole round once on the table, however a cut round left it; stops at the first step that
// fails.
StepResult WalkRoad(Waiter& w, int table, std::vector<BillLine> lines);

// A new bill of these lines on the free table, saved and left open.
StepResult BillTable(Waiter& w, int table, const std::vector<BillLine>& lines);
// The bills list, by the Transactions button and its menu, with its bills found.
StepResult OpenBillsList(Waiter& w);

}  // namespace load
