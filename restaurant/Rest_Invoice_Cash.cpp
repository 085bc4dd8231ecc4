/*
 * Runs the walk-in bill form. SetCashBill settles any pending edit and binds the form to a copy of
 * the opener's bill, and LoadDocument loads the bill that copy names. Committed refreshes the copy
 * from the database after each save, and NewDocument clears it.
 */
#include "restaurant/Rest_Invoice_Cash.h"

#include "core/Common_Types.h"
#include "platform/web/StdControls.h"

TRestInvoiceCash::TRestInvoiceCash() : TRestInvoice(kWalkInBillWindow) {}

// After a new document the copy names no stored bill (Bill_id 0).
void TRestInvoiceCash::NewDocument() {
    TRestInvoice::NewDocument();
    BillCopy.ClearBill();
    BillCopy.Bill_id = 0;
}

void TRestInvoiceCash::SetCashBill(const TBill& Bill) {
    TBillForm& b = this->Bill();
    // What was typed into the bill shown is saved whole (or refused) before the form follows
    // another; untouched new records are dropped.
    if (b.db2.active() && b.db2.inEditMode()) {
        // Pending lines (db2) are settled before the header (db).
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
    // The walk-in bill has no table (TableId 0); a copy with Bill_id 0 or below is a new bill.
    b.IsNewBill = BillCopy.Bill_id <= 0;
}

void TRestInvoiceCash::LoadDocument() {
    TableName->SetCaption(LangText("فاتورة عميل نقدى ", "Cash Customer invoice "));
    FillNotes();
    Bill().Load(BillCopy.Bill_id > 0 ? BillCopy.Bill_id : 0);
}

// A new bill or a current id of 0 clears the copy; otherwise the copy is read back from the
// database by that id.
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
    ShowBillWindow<TRestInvoiceCash>(kWalkInBillWindow, [&Bill](TRestInvoiceCash& f) { f.SetCashBill(Bill); });
}
