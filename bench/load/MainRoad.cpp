#include "bench/load/MainRoad.h"

namespace load {
namespace {

// Runs the actions in order and stops at the first that fails; boxes and questions add up.
template <class... Actions>
StepResult Steps(Actions... actions) {
    StepResult all;
    all.ok = true;
    auto one = [&](auto action) {
        if (!all.ok) return;
        StepResult r = action();
        all.messages.insert(all.messages.end(), r.messages.begin(), r.messages.end());
        all.questions.insert(all.questions.end(), r.questions.begin(), r.questions.end());
        if (!r.ok) {
            all.ok = false;
            all.failure = r.failure;
        }
    };
    (one(actions), ...);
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
    const std::string tile = w.NameStartingWith("Tile_" + std::to_string(table) + "_", "_Caption");
    if (tile.empty()) {
        StepResult r;
        r.failure = "no tile for table " + std::to_string(table);
        return r;
    }
    return Steps([&] { return w.Fire(tile, "mousedown", {{"button", 2}, {"x", 10}, {"y", 10}}); },
                 [&] { return w.Fire(item, "menu"); });
}

}  // namespace

StepResult OpenTableBill(Waiter& w, int table) {
    return Steps([&] { return TableMenu(w, table, "opRestBill"); }, Expect(w, "RestInvoice"));
}

StepResult AddLines(Waiter& w, const std::vector<BillLine>& lines) {
    StepResult all;
    all.ok = true;
    for (const BillLine& line : lines) {
        StepResult r = Steps([&] { return w.Key("RestInvoice", "F7"); }, Expect(w, "UniFormSelectItem"),
                             [&] { return w.Click("btnOk", {{"G", line.pickerRow}}); },
                             Expect(w, "UniFormSelectItem", false));
        all.messages.insert(all.messages.end(), r.messages.begin(), r.messages.end());
        if (!r.ok) return r;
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

}  // namespace load

namespace load {

StepResult WalkRoad(Waiter& w, int table, const std::vector<BillLine>& lines) {
    return Steps([&] { return OpenTableBill(w, table); }, [&] { return AddLines(w, lines); },
                 [&] { return SaveBill(w); }, [&] { return PrintReceipt(w); }, [&] { return PayInCash(w); },
                 [&] { return FreeTable(w, table); });
}

}  // namespace load
