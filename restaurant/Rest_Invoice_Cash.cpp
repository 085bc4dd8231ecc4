#include "restaurant/Rest_Invoice_Cash.h"

#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

TRestInvoiceCash::TRestInvoiceCash() : TRestInvoice(kWalkInBillKind, "RestInvoiceCash") {
    SetCaption(web::BiText("Resturant Cash Invoice", "فاتورة مطعم نقدى"));
    btn_add_db->OnClick = [this](web::Control&) {
        Guard([this] {
            // A further walk-in bill: the form follows it from now on.
            BillCopy.ClearBill();
            BillCopy.Bill_id = 0;
            Bill().Load(0);
        });
    };
    // Save saves the line being edited too.
    btn_save_db->OnClick = [this](web::Control&) { Guard([this] { SaveAndFollow(false); }); };
}

void TRestInvoiceCash::SetCashBill(const TBill& Bill) {
    TBillForm& b = this->Bill();
    // What was typed into the bill shown is saved whole (or refused) before the form follows
    // another; untouched new records are dropped.
    if (b.db2.active() && b.db2.inEditMode()) {
        if (b.db2.modified()) b.SaveLine();
        else b.db2.cancel();
    }
    if (b.db.active() && b.db.inEditMode()) {
        if (b.db.modified()) b.SaveHeader();
        else b.db.cancel();
    }
    BillCopy.Clone(Bill);
    b.Env() = BillSessionEnv(b.Kind());
    b.TableId = 0;
    b.IsNewBill = BillCopy.Bill_id <= 0;
}

void TRestInvoiceCash::FxBeforeOpen() {
    if (!CheckPermission(kWalkInBillKind.ScreenKey, "Open")) return;
    try {
        TableName->SetCaption(LangText("فاتورة عميل نقدى ", "Cash Customer invoice "));
        FillNotes();
        Bill().Load(BillCopy.Bill_id > 0 ? BillCopy.Bill_id : 0);
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(std::string("Exception: ") + e.what());
    }
    ShowBill();
}

void TRestInvoiceCash::Committed() {
    TBillForm& b = Bill();
    int id = b.IsNewBill ? 0 : b.CurrentId();
    if (id > 0) {
        BillCopy.GetBillInfo(b.Env().Db, id);
    } else {
        BillCopy.ClearBill();
        BillCopy.Bill_id = 0;
    }
}

void ShowRestInvoiceCash(const TBill& Bill) {
    if (!CheckPermission(kWalkInBillKind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TRestInvoiceCash>();
    f.SetCashBill(Bill);
    f.FxBeforeOpen();
    f.Show();
}
