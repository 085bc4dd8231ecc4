/*
 * The delivery-order form built on the shared bill window. The constructor adds the phone and
 * address editors, whose edits go into the bill's header data set. Picking a customer copies that
 * customer's stored phone and address into the header. SetOrderId binds the order and a fresh
 * session environment; LoadDocument then loads it, or a new order. ShowExtras puts the loaded
 * header values back into the editors.
 */
#include "restaurant/Order_Invoice.h"

#include <string>
#include <utility>

#include "complib/Control_Builders.h"
#include "core/Common_Types.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

namespace {

// The one-value text of a customer's column ("" when the customer or the value is missing).
std::string CustomerText(TBillForm& order, int custId, const char* column) {
    // The customer id is an int, so only its digits reach the statement; the column name comes
    // from the callers in this file.
    db::Recordset rs = order.Env().Db.Query(std::string("Select ") + column +
                                            " From Customers Where Cust_id = " + std::to_string(custId));
    return ColumnText(rs, 0, column);
}

}  // namespace

TOrderInvoice::TOrderInvoice() : TBillWindow(kDeliveryOrderWindow) {
    NewLabelAt(PMaster, "lPhone", web::BiText("Phone", "التليفون"), {8, 72, 80, 24});
    xPhone = new web::Edit(PMaster, "xPhone");
    xPhone->SetBounds(90, 72, 160, 26);
    xPhone->SetMaxLength(15);
    NewLabelAt(PMaster, "lShip_addr", web::BiText("Address", "عنوان التوصيل"), {260, 72, 100, 24});
    xShip_addr = new web::Memo(PMaster, "xShip_addr");
    xShip_addr->SetBounds(362, 72, 300, 56);
    xShip_addr->SetMaxLength(250);
    // One handler serves both editors: the Memo is cast to Edit so the loop can hold both, and
    // field picks the header column each one writes.
    for (web::Edit* edit : {xPhone, static_cast<web::Edit*>(xShip_addr)}) {
        const char* field = edit == xPhone ? "Phone" : "Ship_addr";
        edit->OnChange = [this, edit, field](web::Control&) {
            // While showing_ is set, the editor text is a refill from the header, so it is not
            // written back as an edit.
            if (showing_) return;
            Guard([&] {
                // The header is put into editing before the field is set.
                EditHeader();
                Bill().db[field].setAsString(edit->Text());
            });
        };
    }
    FinishLayout();
}

void TOrderInvoice::CustomerPicked(int Id) {
    TBillForm& o = Bill();
    o.db["Phone"].setAsString(CustomerText(o, Id, "Phone"));
    o.db["Ship_addr"].setAsString(CustomerText(o, Id, "Ship_addr"));
}

void TOrderInvoice::SetOrderId(int OrderId) {
    currentOrderId_ = OrderId;
    // Each binding replaces the bill's environment with a new one for the bill's kind.
    Bill().Env() = BillSessionEnv(Bill().Kind());
}

// Any id of 0 or below loads 0, which here means a new order.
void TOrderInvoice::LoadDocument() { Bill().Load(currentOrderId_ > 0 ? currentOrderId_ : 0); }

void TOrderInvoice::ShowExtras(bool Has) {
    const db::DataSet& h = Bill().db;
    auto text = [&](const char* f) { return Has && !h[f].isNull() ? h[f].asString() : std::string(); };
    // The bound id follows the bill that was shown, so a later load reopens the same order; with
    // no document it goes back to 0.
    currentOrderId_ = Has ? Bill().CurrentId() : 0;
    xPhone->SetText(text("Phone"));
    xShip_addr->SetText(text("Ship_addr"));
}

void ShowOrderInvoice(int OrderId, std::function<void()> OnClosed) {
    // The close callback is moved into the form before the order is bound.
    ShowBillWindow<TOrderInvoice>(kDeliveryOrderWindow, [&](TOrderInvoice& f) {
        f.OnClosedOnce = std::move(OnClosed);
        f.SetOrderId(OrderId);
    });
}
