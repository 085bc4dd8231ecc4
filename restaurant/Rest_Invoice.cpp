/*
 * Implements the table bill form. The constructor adds the order notes combo to the master panel
 * and finishes the shared layout, and SetTable binds a table before the bill is loaded.
 * LoadDocument reads the table's tile to set the form's title and load its bill, and Committed
 * refreshes that tile after each save.
 */
#include "restaurant/Rest_Invoice.h"

#include <string>

#include "complib/Control_Builders.h"
#include "core/Common_Controls.h"
#include "core/MainForm.h"
#include "core/MainModule.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Table_State.h"
#include "restaurant/Vela_Table.h"

TRestInvoice::TRestInvoice() : TRestInvoice(kTableBillWindow) {}

TRestInvoice::TRestInvoice(const TBillWindowKind& Kind) : TBillWindow(Kind) {
    NewLabelAt(PMaster, "lNotes", web::BiText("Notes", "الملاحظات"), {560, 100, 70, 24});
    dlBillNotes = new web::ComboBox(PMaster, "dlBillNotes");
    dlBillNotes->SetBounds(632, 100, 220, 26);
    // Changes while showing_ is set are ignored. A user's choice puts the header in edit mode and
    // stores the chosen key in Notes_id, or 0 when the key is empty.
    dlBillNotes->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            std::string key;
            ComboKey(*dlBillNotes, key);
            EditHeader();
            Bill().db["Notes_id"].setAsInteger(key.empty() ? 0 : std::stoi(key));
        });
    };
    FinishLayout();
}

void TRestInvoice::Committed() {
    // The saved state is published in the save's transaction; this session's own plan shows
    // it at once.
    TMainForm* main = GetMainForm();
    TFloorPlan* plan = main ? main->FloorPlan() : nullptr;
    // When there is no main form, no floor plan or no tile for unitId_, the plan is left as it is.
    if (TVelaTable* tile = plan ? plan->FindTableById(unitId_) : nullptr) RefreshTile(Bill().Env().Db, *tile);
}

void TRestInvoice::FillNotes() {
    FillKeyCombo(*dlBillNotes, "Select Item_id, Name_a, Name_e From Lists  where List_Id= 4", "Item_id", "Name_a",
                 "Name_e", false);
}

// Selects the notes entry whose English text starts with "<id>:"; Notes_id 7 matches "7:..." but
// not "17:...". With no bill, a null or 0 Notes_id, or no match, the selection is cleared (-1).
void TRestInvoice::ShowExtras(bool Has) {
    const db::DataSet& h = Bill().db;
    const int notes = Has && !h["Notes_id"].isNull() ? h["Notes_id"].asInteger() : 0;
    int chosen = -1;
    for (std::size_t i = 0; i < dlBillNotes->Items().size(); ++i)
        if (notes > 0 && dlBillNotes->Items()[i].en.rfind(std::to_string(notes) + ":", 0) == 0)
            chosen = static_cast<int>(i);
    dlBillNotes->SetItemIndex(chosen);
}

// The bill's environment is reset for its kind before the table is recorded on it.
void TRestInvoice::SetTable(int UnitId) {
    unitId_ = UnitId;
    Bill().Env() = BillSessionEnv(Bill().Kind());
    Bill().TableId = UnitId;
}

// A Bill_id of 0 or less on the tile loads a new bill; the notes list is filled before the bill is
// loaded.
void TRestInvoice::LoadDocument() {
    TTileState tile;
    tile.TileUnitId = unitId_;
    ResetTile(tile);
    LoadTile(Bill().Env().Db, tile);
    const auto& info = tile.TileStaticInfo;
    TableName->SetCaption(std::to_string(unitId_) + " - " + (Arabic() ? info.UnitType_Name_A : info.UnitType_Name_E));
    FillNotes();
    Bill().Load(info.Bill_id > 0 ? info.Bill_id : 0);
}

void ShowRestInvoice(int UnitId) {
    ShowBillWindow<TRestInvoice>(kTableBillWindow, [UnitId](TRestInvoice& f) { f.SetTable(UnitId); });
}
