/*
 * Drives one waiter's bill round through the Waiter's UI events. Small helpers fire a right-click
 * or a menu item and check that the expected window appears, and Steps chains them so a chain
 * stops at its first failure. The exported actions (open the bill, add lines, save, print, pay,
 * free the table) are the units RoadSteps lists in order. The Round handed through those steps
 * carries state between them: opening the bill records how the table was found and, on a busy
 * table, the lines it shows, which then prune the lines the add step will enter.
 */
#include "bench/load/MainRoad.h"

#include <algorithm>
#include <cstdlib>

#include "platform/db/Money.h"

namespace load {
namespace {

// Runs the actions in order and stops at the first that fails.
template <class... Actions>
StepResult Steps(Actions... actions) {
    // The fold runs left to right through the comma operator. Once all.ok is false, the && skips
    // every remaining action, so no later action runs against a window that an earlier failure
    // left missing.
    StepResult all = Started();
    ((all.ok && Absorb(all, actions())), ...);
    return all;
}

// A step that checks a window is up (or gone) after the previous ones.
auto Expect(Waiter& w, const std::string& window, bool up = true) {
    // The lambda keeps w by reference and the window name by copy, so it must run while the Waiter
    // is alive, typically as one of the actions passed to Steps.
    return [&w, window, up] {
        StepResult r;
        r.ok = w.HasWindow(window) == up;
        if (!r.ok) r.failure = up ? "no window " + window : "window " + window + " still open";
        return r;
    };
}

// A right-click on the table's tile: the menu opens with the items the table's state allows.
StepResult RightClickTile(Waiter& w, int table) {
    // The trailing underscore keeps table 1 from matching a tile of table 12: "Tile_12_..." does
    // not start with "Tile_1_". An empty name means no tile was found.
    const std::string tile = w.NameStartingWith("Tile_" + std::to_string(table) + "_");
    if (tile.empty()) {
        StepResult r;
        r.failure = "no tile for table " + std::to_string(table);
        return r;
    }
    return w.Fire(tile, "mousedown", {{"button", 2}, {"x", 10}, {"y", 10}});
}

// An item of the open menu; a disabled one fails the step (the server would refuse it).
StepResult Choose(Waiter& w, int table, const std::string& item) {
    // Checking first lets the failure name the refused item's caption and the table, instead of
    // firing into a disabled entry.
    if (!w.IsEnabled(item)) {
        StepResult r;
        r.failure = "\"" + w.Caption(item) + "\" is disabled on table " + std::to_string(table);
        return r;
    }
    return w.Fire(item, "menu");
}

StepResult TableMenu(Waiter& w, int table, const std::string& item) {
    // Each call right-clicks the tile again, so every item is chosen from a freshly opened menu,
    // as OpenTableBill also reopens it after Change to Free.
    return Steps([&] { return RightClickTile(w, table); }, [&] { return Choose(w, table, item); });
}

// Keeps the lines the bill just opened can take: none on a closed bill (its lines are locked),
// else those of items it does not hold yet.
void KeepLinesTheBillTakes(const Waiter& w, Round& round) {
    // A disabled details panel is taken as the mark of a closed bill.
    if (!w.IsEnabled("pDetails")) {
        round.lines.clear();
        return;
    }
    // Example: a line with pickerRow 2 is item 3, so if the opened bill already shows item 3, that
    // line is dropped. On a free or preparing table onBill stays empty, so every line is kept.
    auto held = [&](const BillLine& l) {
        for (const ShownLine& s : round.onBill)
            if (s.item == ItemOfPickerRow(l.pickerRow)) return true;
        return false;
    };
    round.lines.erase(std::remove_if(round.lines.begin(), round.lines.end(), held), round.lines.end());
}

}  // namespace

StepResult OpenTableBill(Waiter& w, int table, TableFound* found) {
    // A failed right-click returns here, before found is written.
    StepResult all = RightClickTile(w, table);
    if (!all.ok) return all;
    TableFound how = TableFound::Free;
    // The menu's enabled items tell the table's state: an enabled Edit Bill means a bill is
    // already open on it.
    if (w.IsEnabled("opOpenBill")) {
        how = TableFound::Busy;
        Absorb(all, Choose(w, table, "opOpenBill"));
    } else {
        if (w.IsEnabled("opChangeToFree")) {
            how = TableFound::Preparing;
            // The tile is right-clicked again after Change to Free, so Resturant Bill is chosen
            // from a menu that reflects the freed table.
            Absorb(all, Steps([&] { return Choose(w, table, "opChangeToFree"); },
                              [&] { return RightClickTile(w, table); }));
        }
        if (all.ok) Absorb(all, Choose(w, table, "opRestBill"));
    }
    // found is written even when a later choice failed, so the caller still learns which branch
    // was taken.
    if (found) *found = how;
    if (all.ok) Absorb(all, Expect(w, "RestInvoice")());
    return all;
}

bool ShowsDues(const Waiter& w) {
    try {
        // Any amount other than a default-constructed Money counts as due.
        return db::Money::fromText(w.Caption("xRemainder")) != db::Money();
    } catch (const std::exception&) {
        return true;  // a text that is no amount: the server decides
    }
}

std::vector<ShownLine> LinesShown(const Waiter& w) {
    // A grid row needs at least three cells and a non-empty item cell; atoi turns a non-numeric
    // item cell into 0.
    std::vector<ShownLine> lines;
    // The bill's grid: item number, name, quantity, price, total.
    for (const auto& row : w.GridRows("G"))
        if (row.size() > 2 && !row[0].empty()) lines.push_back({std::atoi(row[0].c_str()), row[2]});
    return lines;
}

StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines) {
    StepResult all = Started();
    for (const BillLine& line : lines) {
        // Each line is its own chain: F7 must bring up the picker, and the double click on the
        // line's row must close it before the quantity is typed. The first failure ends the loop,
        // so later lines are never entered.
        if (!Absorb(all, Steps([&] { return w.Key("RestInvoice", "F7"); }, Expect(w, "UniFormSelectItem"),
                               [&] {
                                   return w.Fire("G", "dblclick", {{"row", line.pickerRow}, {"col", 0}});
                               },
                               Expect(w, "UniFormSelectItem", false))))
            break;
        w.Type("xQty", line.qty);  // saved with the next line or the bill
    }
    return all;
}

StepResult SaveBill(Waiter& w) { return w.Key("RestInvoice", "F12"); }

StepResult BillTable(Waiter& w, int table, const std::vector<BillLine>& lines) {
    return Steps([&] { return OpenTableBill(w, table); }, [&] { return AddLines(w, lines); },
                 [&] { return SaveBill(w); });
}

StepResult OpenBillsList(Waiter& w) {
    return Steps([&] { return w.Click("btnc_Transactions"); }, [&] { return w.Fire("mBillsList", "menu"); },
                 [&] { return w.Click("btnFind"); });
}

StepResult PrintReceipt(Waiter& w) {
    return Steps([&] { return w.Click("btnPrint_db"); }, Expect(w, "FormUrlView"),
                 [&] { return w.CloseWindow("FormUrlView"); }, Expect(w, "FormUrlView", false));
}

StepResult PayInCash(Waiter& w) {
    // A bill with nothing due returns the neutral result without pressing F11, so a round cut
    // after payment can go on from here.
    if (!ShowsDues(w)) return Started();
    return Steps([&] { return w.Key("RestInvoice", "F11"); }, Expect(w, "VoucherCollect"),
                 [&] { return w.Click("btnSave_db"); }, [&] { return w.Click("btnClose"); },
                 Expect(w, "VoucherCollect", false));
}

StepResult FreeTable(Waiter& w, int table) {
    // Closing the bill is skipped when its item is disabled, and the menu from that right-click is
    // then left as it is. Paid and Change to Free each reopen it through TableMenu.
    return Steps([&] { return w.Click("x11dbSpeedButton6"); }, Expect(w, "RestInvoice", false),
                 [&] { return RightClickTile(w, table); },
                 [&] { return w.IsEnabled("opCloseBill") ? Choose(w, table, "opCloseBill") : Started(); },
                 [&] { return TableMenu(w, table, "opPaid"); }, [&] { return TableMenu(w, table, "opChangeToFree"); });
}

std::vector<BillLine> RandomLines(std::mt19937& rnd, int items, int most) {
    std::vector<BillLine> lines;
    // Each draw picks a row in [0, items) and a quantity text from "1" to "3"; items must be
    // positive, since it is the divisor.
    for (int n = 0; n < most; ++n) lines.push_back({int(rnd() % items), std::to_string(1 + rnd() % 3)});
    // Sorting and then unique keep one line per row: draws of rows 3, 1, 3 leave rows 1 and 3. So
    // at most `most` lines come back.
    std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.pickerRow < b.pickerRow; });
    lines.erase(std::unique(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.pickerRow == b.pickerRow; }),
                lines.end());
    return lines;
}

const std::vector<RoadStep>& RoadSteps() {
    // A function-local static is built once, thread-safely, on the first call. The capture-free
    // lambdas convert to the plain function pointers that RoadStep holds.
    static const std::vector<RoadStep> steps = {
        {"floor plan", [](Waiter& w, int, Round&) { return w.Click("btnRefresh"); }},
        {"find table",
         [](Waiter& w, int table, Round&) {
             return w.Click("btnFind", {{"edUnit", std::to_string(table)}});
         }},
        {"open bill",
         [](Waiter& w, int table, Round& round) {
             StepResult r = OpenTableBill(w, table, &round.found);
             // Only a busy table's bill has lines to read. They are read before pruning so that
             // KeepLinesTheBillTakes can compare against them.
             if (r.ok && round.found == TableFound::Busy) round.onBill = LinesShown(w);
             if (r.ok) KeepLinesTheBillTakes(w, round);
             return r;
         }},
        {"add lines", [](Waiter& w, int, Round& round) { return AddLines(w, round.lines); }},
        {"save bill", [](Waiter& w, int, Round&) { return SaveBill(w); }},
        {"print receipt", [](Waiter& w, int, Round&) { return PrintReceipt(w); }},
        {"pay", [](Waiter& w, int, Round&) { return PayInCash(w); }},
        {"free table", [](Waiter& w, int table, Round&) { return FreeTable(w, table); }},
    };
    return steps;
}

StepResult WalkRoad(Waiter& w, int table, std::vector<BillLine> lines) {
    // A fresh Round for each walk, so found and onBill never carry over from an earlier walk.
    Round round{std::move(lines)};
    StepResult all = Started();
    // The step's name with ": " is passed along with each result, and the walk stops at the first
    // step that fails.
    for (const RoadStep& step : RoadSteps())
        if (!Absorb(all, step.run(w, table, round), std::string(step.name) + ": ")) break;
    return all;
}

}  // namespace load
