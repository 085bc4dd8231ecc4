#include "bench/load/MainRoad.h"

#include <algorithm>

namespace load {
namespace {

// Runs the actions in order and stops at the first that fails.
template <class... Actions>
StepResult Steps(Actions... actions) {
    StepResult all = Started();
    ((all.ok && Absorb(all, actions())), ...);
    return all;
}

// A step that checks a window is up (or gone) after the previous ones.
auto Expect(Waiter& w, const std::string& window, bool up = true) {
    return [&w, window, up] {
        StepResult r;
        r.ok = w.HasWindow(window) == up;
        if (!r.ok) r.failure = up ? "no window " + window : "window " + window + " still open";
        return r;
    };
}

StepResult TableMenu(Waiter& w, int table, const std::string& item) {
    const std::string tile = w.NameStartingWith("Tile_" + std::to_string(table) + "_");
    if (tile.empty()) {
        StepResult r;
        r.failure = "no tile for table " + std::to_string(table);
        return r;
    }
    return Steps(
        [&] {
            return w.Fire(tile, "mousedown", {{"button", 2}, {"x", 10}, {"y", 10}});
        },
        [&] { return w.Fire(item, "menu"); });
}

}  // namespace

StepResult OpenTableBill(Waiter& w, int table) {
    return Steps([&] { return TableMenu(w, table, "opRestBill"); }, Expect(w, "RestInvoice"));
}

StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines) {
    StepResult all = Started();
    for (const BillLine& line : lines) {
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

StepResult PrintReceipt(Waiter& w) {
    return Steps([&] { return w.Click("btnPrint_db"); }, Expect(w, "FormUrlView"),
                 [&] { return w.CloseWindow("FormUrlView"); }, Expect(w, "FormUrlView", false));
}

StepResult PayInCash(Waiter& w) {
    return Steps([&] { return w.Key("RestInvoice", "F11"); }, Expect(w, "VoucherCollect"),
                 [&] { return w.Click("btnSave_db"); }, [&] { return w.Click("btnClose"); },
                 Expect(w, "VoucherCollect", false));
}

StepResult FreeTable(Waiter& w, int table) {
    return Steps([&] { return w.Click("x11dbSpeedButton6"); }, Expect(w, "RestInvoice", false),
                 [&] { return TableMenu(w, table, "opCloseBill"); }, [&] { return TableMenu(w, table, "opPaid"); },
                 [&] { return TableMenu(w, table, "opChangeToFree"); });
}

std::vector<BillLine> RandomLines(std::mt19937& rnd, int items, int most) {
    std::vector<BillLine> lines;
    for (int n = 0; n < most; ++n) lines.push_back({int(rnd() % items), std::to_string(1 + rnd() % 3)});
    std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.pickerRow < b.pickerRow; });
    lines.erase(std::unique(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.pickerRow == b.pickerRow; }),
                lines.end());
    return lines;
}

const std::vector<RoadStep>& RoadSteps() {
    using Lines = const std::vector<BillLine>&;
    static const std::vector<RoadStep> steps = {
        {"floor plan", [](Waiter& w, int, Lines) { return w.Click("btnRefresh"); }},
        {"find table",
         [](Waiter& w, int table, Lines) {
             return w.Click("btnFind", {{"edUnit", std::to_string(table)}});
         }},
        {"open bill", [](Waiter& w, int table, Lines) { return OpenTableBill(w, table); }},
        {"add lines", [](Waiter& w, int, Lines lines) { return AddLines(w, lines); }},
        {"save bill", [](Waiter& w, int, Lines) { return SaveBill(w); }},
        {"print receipt", [](Waiter& w, int, Lines) { return PrintReceipt(w); }},
        {"pay", [](Waiter& w, int, Lines) { return PayInCash(w); }},
        {"free table", [](Waiter& w, int table, Lines) { return FreeTable(w, table); }},
    };
    return steps;
}

StepResult WalkRoad(Waiter& w, int table, const std::vector<BillLine>& lines) {
    StepResult all = Started();
    for (const RoadStep& step : RoadSteps())
        if (!Absorb(all, step.run(w, table, lines), std::string(step.name) + ": ")) break;
    return all;
}

}  // namespace load
