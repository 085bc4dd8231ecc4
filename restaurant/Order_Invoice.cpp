#include "restaurant/Order_Invoice.h"

#include <cstdint>
#include <utility>

#include "complib/T11_Msg.h"
#include "complib/T11_Dates.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Screen_Openers.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "platform/web/Timer.h"
#include "restaurant/Bill_View.h"
#include "restaurant/General_Search.h"
#include "restaurant/Rest_Invoice.h"

namespace {

// The one-value text of a customer's column ("" when the customer or the value is missing).
std::string CustomerText(TBillForm& order, int custId, const char* column) {
    db::Recordset rs = order.Env().Db.Query(std::string("Select ") + column +
                                            " From Customers Where Cust_id = " + std::to_string(custId));
    return ColumnText(rs, 0, column);
}

}  // namespace

TOrderInvoice::TOrderInvoice() : web::Form("OrderInvoice") {
    SetCaption(web::BiText("Order Invoice", "فاتورة طلبية"));
    SetBounds(0, 0, 900, 680);
    SetKeyPreview(true);

    TBillTop top = NewBillTop(this, "TitlePanel", web::BiText("Order Delivered", "الطلبية تم توصيلها"), "btn_Add_db",
                              "x11dbSpeedButton2");
    TitlePanel = top.Title;
    TitlePanel->SetCaption(web::BiText("Order Invoice", "فاتورة طلبية"));
    pBllClosed = top.Banner;
    btn_Add_db = top.Add;
    btn_save_db = top.Save;
    btnCancel_db = top.Cancel;
    btn_del_db = top.Delete;
    btnPay = top.Pay;
    btnPrint_db = top.Print;
    btnRefresh = top.Refresh;
    x11dbSpeedButton2 = top.Close;
    cbPrintPreview = top.Preview;

    PMaster = new web::Panel(this, "PMaster");
    PMaster->SetAlign(web::Align::Top);
    PMaster->SetHeight(200);
    NewBillLabel(PMaster, "lOrder_id", web::BiText("Order id", "رقم الطلب"), 8, 8, 80);
    xOrder_id = NewBillLabel(PMaster, "xOrder_id", "", 90, 8, 90);
    xOrder_date = NewBillButton(PMaster, "xOrder_date", web::BiText("Date", "التاريخ"), 190, 6, 60);
    ass = NewBillLabel(PMaster, "ass", "", 254, 8, 100);
    NewBillLabel(PMaster, "lTime", web::BiText("Time", "الوقت"), 360, 8, 50);
    sBillTime = NewBillLabel(PMaster, "sBillTime", "", 412, 8, 70);
    NewBillLabel(PMaster, "lCust", web::BiText("Customer", "العميل"), 8, 40, 80);
    xCust_id = new web::Edit(PMaster, "xCust_id");
    xCust_id->SetBounds(90, 40, 90, 26);
    xCust_id->SetCharFilter("0123456789");
    xCust_id_ = NewBillButton(PMaster, "xCust_id_", "...", 182, 40, 30);
    CustomerName = NewBillLabel(PMaster, "CustomerName", "", 216, 40, 250);
    btnNewCust = NewBillButton(PMaster, "btnNewCust", web::BiText("New", "جديد"), 470, 40, 60);
    NewBillLabel(PMaster, "lPhone", web::BiText("Phone", "التليفون"), 8, 72, 80);
    xPhone = new web::Edit(PMaster, "xPhone");
    xPhone->SetBounds(90, 72, 160, 26);
    xPhone->SetMaxLength(15);
    NewBillLabel(PMaster, "lShip_addr", web::BiText("Address", "عنوان التوصيل"), 260, 72, 100);
    xShip_addr = new web::Memo(PMaster, "xShip_addr");
    xShip_addr->SetBounds(362, 72, 300, 56);
    xShip_addr->SetMaxLength(250);
    const TBillAmounts amounts = NewBillAmounts(PMaster, 136, 168, 680, 190);
    xDisc = amounts.Disc;
    xAdded_Tax_amount = amounts.Tax;
    xAdded_Tax_Perc = amounts.TaxPerc;
    pTotalPrice = amounts.Total;
    xCredits = amounts.Credits;
    xRemainder = amounts.Remainder;

    TBillLines lines = NewBillLines(this, "btn_add_db2", 330);
    pDetails = lines.Panel;
    btn_add_db2 = lines.Add;
    btnSave_db2 = lines.Save;
    btnCancel_db2 = lines.Cancel;
    btnDel_db2 = lines.Delete;
    xQty = lines.Qty;
    G = lines.Grid;

    Timer1 = new web::Timer(this, "Timer1");
    Timer1->SetInterval(500);

    order_ = std::make_unique<TBillForm>(kDeliveryOrderKind, TBillFormEnv{});
    BindEvents();
    BindHeaderEdits();
    OnClose = [this](web::Form&, web::CloseAction&) {
        if (auto closed = std::exchange(OnOrderClosed, nullptr)) closed();
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

bool TOrderInvoice::Arabic() const {
    return SessionIsArabic();
}

void TOrderInvoice::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowOrder();
        throw;
    }
    ShowOrder();
}

void TOrderInvoice::EditHeader() {
    if (!order_->db.active()) return;
    if (!order_->db.inEditMode()) order_->db.edit();
}

void TOrderInvoice::SaveOrder() {
    TBillForm& o = *order_;
    bool headerEdited = o.db.active() && o.db.inEditMode();
    o.SaveAll();
    if (headerEdited && o.db.active() && !o.db.isEmpty() && o.db2.active() && o.db2.isEmpty() && !o.Locked()) {
        o.InsertLine();
        OpenPicker();
    }
}

void TOrderInvoice::CancelOrder() {
    TBillForm& o = *order_;
    bool headerEdited = o.db.active() && o.db.inEditMode();
    o.CancelEdits();
    if (headerEdited || !o.db.active() || o.db.isEmpty()) Close();
}

void TOrderInvoice::BindEvents() {
    TBillForm& o = *order_;
    o.OpenItemPicker = [this] { OpenPicker(); };
    o.Print = [this] { PrintOrder(); };
    o.Payment = [this](TPaymentKind k) { Payment(k); };
    o.Close = [this] { Close(); };

    OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        TBillKey key = BillKeyOf(k);
        if (key == TBillKey::Other) return;
        k.handled = true;
        Guard([&] {
            if (key == TBillKey::F12) SaveOrder();
            else if (key == TBillKey::CtrlZ) CancelOrder();
            else order_->HandleKey(key);
        });
    };
    auto on = [this](web::SpeedButton* btn, std::function<void()> f) {
        btn->OnClick = [this, f](web::Control&) { Guard(f); };
    };
    on(btn_Add_db, [this] {
        order_->SaveAll();
        order_->Load(0);
    });
    on(btn_save_db, [this] { SaveOrder(); });
    on(btnCancel_db, [this] { CancelOrder(); });
    on(btn_del_db, [this] {
        order_->DeleteBill();
        if (!order_->db.active() || order_->db.isEmpty()) Close();
    });
    BindBillActionButtons(*order_, {btn_add_db2, btnSave_db2, btnCancel_db2, btnDel_db2, btnPay, btnPrint_db, btnRefresh},
                          [this](const std::function<void()>& action) { Guard(action); });
    on(xOrder_date, [this] { PickDate(); });
    on(xCust_id_, [this] { PickCustomer(); });
    x11dbSpeedButton2->OnClick = [this](web::Control&) { Close(); };
    btnNewCust->OnClick = [](web::Control&) { OpenScreen("Cust_Edit_New"); };

    Timer1->OnTimer = [this](web::Control&) {
        if (order_->Locked()) pBllClosed->SetVisible(!pBllClosed->Visible());
    };
}

void TOrderInvoice::BindHeaderEdits() {
    xDisc->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] { TypeBillDiscount(*order_, xDisc->Text(), this); });
    };
    xCust_id->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            long long cust = 0;
            if (!xCust_id->Text().empty() && (!os::ParseInteger(xCust_id->Text(), cust) || cust > INT32_MAX))
                MsgAndAbort(IncorrectNumberMessage(), this);
            EditHeader();
            order_->db["Cust_id"].setAsInteger(static_cast<int>(cust));
        });
    };
    xPhone->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            EditHeader();
            order_->db["Phone"].setAsString(xPhone->Text());
        });
    };
    xShip_addr->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            EditHeader();
            order_->db["Ship_addr"].setAsString(xShip_addr->Text());
        });
    };
    xQty->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] { TypeLineQuantity(*order_, xQty->Text(), this); });
    };
}

void TOrderInvoice::OpenPicker() {
    PickBillItem(*order_, [this](const std::function<void()>& action) { Guard(action); }, xQty);
}

void TOrderInvoice::PickCustomer() {
    ShowCustomerSearch(Arabic(),
        [this](web::Form& sender, int result) {
            auto& search = static_cast<TGeneralSearch&>(sender);
            if (result != web::mrOk || search.ResultId <= 0) return;
            Guard([&] {
                TBillForm& o = *order_;
                EditHeader();
                o.db["Cust_id"].setAsInteger(search.ResultId);
                // The customer's phone and address as they are now; later changes of the
                // customer do not reach the order.
                o.db["Phone"].setAsString(CustomerText(o, search.ResultId, "Phone"));
                o.db["Ship_addr"].setAsString(CustomerText(o, search.ResultId, "Ship_addr"));
            });
        });
}

void TOrderInvoice::PickDate() {
    PickCalendarDate([this](int Date) {
        Guard([&] {
            EditHeader();
            order_->db[kDeliveryOrderKind.DateField].setAsInteger(Date);
        });
    });
}

void TOrderInvoice::SetOrderId(int OrderId) {
    currentOrderId_ = OrderId;
    order_->Env() = BillSessionEnv(kDeliveryOrderKind);
}

void TOrderInvoice::FxBeforeOpen() {
    if (!CheckPermission(kDeliveryOrderKind.ScreenKey, "Open")) return;
    try {
        order_->Load(currentOrderId_ > 0 ? currentOrderId_ : 0);
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(std::string("Exception: ") + e.what());
    }
    ShowOrder();
}

void TOrderInvoice::ShowOrder() {
    showing_ = true;
    TBillForm& o = *order_;
    const db::DataSet& h = o.db;
    bool has = h.active() && !h.isEmpty();
    auto text = [&](const char* f) { return has && h.findField(f) && !h[f].isNull() ? h[f].asString() : ""; };
    currentOrderId_ = has ? o.CurrentId() : 0;
    xOrder_id->SetCaption(text("Order_id"));
    ass->SetCaption(text("Order_date"));
    int time = has && !h["Order_time"].isNull() ? h["Order_time"].asInteger() : 0;
    sBillTime->SetCaption(has ? std::to_string(time / 100) + ":" + std::to_string(time % 100 + 100).substr(1) : "");
    xCust_id->SetText(text("Cust_id") == "0" ? "" : text("Cust_id"));
    CustomerName->SetCaption(has ? (Arabic() ? h["CustNameA"].asString() : h["CustNameE"].asString()) : "");
    xPhone->SetText(text("Phone"));
    xShip_addr->SetText(text("Ship_addr"));
    ShowBillAmounts({xDisc, xAdded_Tax_amount, xAdded_Tax_Perc, pTotalPrice, xCredits, xRemainder}, h, has);
    bool delivered = o.Locked();
    pBllClosed->SetVisible(delivered);
    PMaster->SetEnabled(!delivered);
    pDetails->SetEnabled(!delivered);

    db::DataSet& l = o.db2;
    if (G->DataSet() != &l) G->SetDataSet(&l);
    G->Invalidate();
    bool lines = l.active() && l.recordCount() > 0;
    // The customer is chosen before the first line; the search can still change it.
    xCust_id->SetEnabled(!lines);
    btnNewCust->SetEnabled(!lines);
    xQty->SetText(l.active() && (l.inEditMode() || !l.isEmpty()) ? BillAmountText(l, "Qty") : "");

    ShowBillRecordButtons(o, {btn_Add_db, btn_save_db, btnCancel_db, btn_del_db, btnSave_db2, btnCancel_db2, btnDel_db2});
    showing_ = false;
}

bool PrepareOrderReport(TOrderInvoice& Form) {
    const TUniMainModule* m = GetMainModule();
    if (!m) return false;
    const TAppSetupDataRec& setup = m->SetupData;
    return PrintBillDocument(Form.Order(), setup.UseReceiptinOrd, setup.ReceiptPrinter, setup.RecieptInfoOrd,
                             m->UserInfo.User_name, Form.cbPrintPreview->Checked());
}

void TOrderInvoice::PrintOrder() { PrepareOrderReport(*this); }

void TOrderInvoice::Payment(TPaymentKind Kind) {
    int id = order_->CurrentId();
    int cust = order_->db["Cust_id"].isNull() ? 0 : order_->db["Cust_id"].asInteger();
    // The voucher form does not block: the order reloads when it closes (credits and dues).
    auto reload = [this] { Guard([this] { order_->Reload(); }); };
    if (Kind == TPaymentKind::Collect) ShowCollectForOrder(id, cust, -1, reload);
    else ShowOutlayForOrder(id, cust, -1, reload);
}

void ShowOrderInvoice(int OrderId, std::function<void()> OnClosed) {
    if (!CheckPermission(kDeliveryOrderKind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TOrderInvoice>();
    f.OnOrderClosed = std::move(OnClosed);
    f.SetOrderId(OrderId);
    f.FxBeforeOpen();
    f.Show();
}
