/*
 * The dispatcher's orders screen. The constructor builds the filters, the button bar and a
 * read-only grid over the data set db, which computes a date and a time text for each row.
 * LoadOrdersList turns the filters into the list statement, shows the sum of totals and keeps the
 * current order when it is still listed. AfterScroll then enables Pay and Delivered for the
 * current row and writes the paid mark. Forms opened from the list reload it through ReloadLater
 * when they close; alive_ lets such a callback see that the list is gone.
 */
#include "restaurant/Orders_List.h"

#include "complib/Control_Builders.h"
#include "complib/T11_Msg.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/db/Field.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_View.h"
#include "restaurant/General_Search.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Orders_List_Sql.h"

namespace {

// The permission key checked by Open and ShowOrdersList.
const char* const kScreenKey = "Orders_List";

db::Engine SessionEngine() {
    TUniMainModule* m = GetMainModule();
    // Without a main module, the statement is built for SQLite.
    return m ? m->Conn.Engine() : db::Engine::Sqlite;
}

}  // namespace

TOrdersList::TOrdersList() : TDocListForm("OrdersList", web::BiText("Orders List", "الطلبيات"), "OrdersList") {
    web::Panel* filters = AddFilterPanel();
    // The customer filter returns the left position where the next filter goes, which the phone
    // filter takes.
    const int next = AddCustomerFilter(4);
    CustPhone = AddFilter("CustPhone", web::BiText("Phone", "التليفون"), next, 126);
    OrderID = AddFilter("OrderID", web::BiText("Order no.", "رقم الطلب"), 480, 92);
    // Only digits can be typed, since the text becomes a prefix pattern on the order number.
    OrderID->SetCharFilter("0123456789");
    AddDateFilter("OrderDate", web::BiText("Order Date", "تاريخ الطلب"), 582);
    NewLabelAt(filters, "lPaid", web::BiText("Paid", "المسدد"), {4, 56, 50, 24});
    cbPaid = new web::ComboBox(filters, "cbPaid");
    cbPaid->SetBounds(56, 56, 130, 26);
    AddFindButtons(740);

    // The buttons come back in the order given, which the five assignments below rely on.
    const auto bar = AddButtonBar({{"btnAddNewOrder", web::BiText("Add", "اضافة"), 80},
                                   {"btnPay", web::BiText("Payment", "تسديد"), 90},
                                   {"btnDivered", web::BiText("Order Delivered", "تم التوصيل"), 130},
                                   {"btnPrintAll", web::BiText("Print All", "طباعة الطلبات"), 120},
                                   {"btnClose", web::BiText("Close", "خروج"), 80}});
    btnAddNewOrder = bar[0];
    btnPay = bar[1];
    btnDivered = bar[2];
    btnPrintAll = bar[3];
    btnClose = bar[4];
    AddFooter();

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    G->SetReadOnly(true);
    G->AddColumn("Order_id", web::BiText("Order #", "رقم الطلب"), 80);
    G->AddColumn("sOrderDate", web::BiText("Date", "التاريخ"), 100);
    G->AddColumn("sOrderTime", web::BiText("Time", "الوقت"), 70);
    G->AddColumn("CustomerNameA", web::BiText("Customer", "العميل"), 200);  // the Arabic name in both languages
    G->AddColumn("Phone", web::BiText("Phone", "الهاتف"), 110);
    G->AddColumn("Total_Cost", web::BiText("Total Cost", "الاجمالى "), 100);
    G->AddColumn("Credits", web::BiText("Credits", "المسدد"), 100);
    G->AddColumn("Paid", web::BiText("Paid", "تم التسديد"), 70);
    G->AddColumn("Delivered", web::BiText("Delivered", "تم التوصيل"), 80);
    // Paid and Delivered show as check marks.
    SetCheckColumns(*G, "Paid|Delivered");

    db.setName("db");
    db.addCalculatedField("sOrderDate", db::FieldType::String, 20);
    db.addCalculatedField("sOrderTime", db::FieldType::String, 10);
    db.onCalcFields = [](db::DataSet& ds) {
        try {
            std::string date, time;
            // A null date or time is shown as the text of 0.
            IntDateToText(ds["Order_date"].isNull() ? 0 : ds["Order_date"].asInteger(), date);
            IntTimeToText(ds["Order_time"].isNull() ? 0 : ds["Order_time"].asInteger(), time);
            ds["sOrderDate"].setAsString(date);
            ds["sOrderTime"].setAsString(time);
        } catch (const std::exception&) {
            // A value that cannot be shown leaves the texts as they are.
        }
    };
    // Each move of the current row refreshes the buttons and may write the paid mark.
    db.afterScroll = [this](db::DataSet&) { AfterScroll(); };
    G->SetDataSet(&db);

    BindEvents();
    // When there is no main module or the user id is 0, the form closes as soon as it is created.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

int TOrdersList::CurrentOrderId() const {
    // 0 stands for no current order, which every caller treats as nothing to act on.
    if (!db.active() || db.isEmpty()) return 0;
    const db::Field& f = db["Order_id"];
    return f.isNull() ? 0 : f.asInteger();
}

void TOrdersList::BindEvents() {
    // Typing in the order number or phone, and changing the paid choice, reload the list at once.
    auto reload = [this](web::Control&) { LoadOrdersList(); };
    for (web::Edit* e : {OrderID, CustPhone}) e->OnChange = reload;
    cbPaid->OnChange = reload;
    // The list shows what the order form saved once it closes.
    btnAddNewOrder->OnClick = [this](web::Control&) {
        // The form does not block, so the list reloads now and again when the form closes; the
        // reload at 0 only keeps the row that is current then.
        ShowOrderInvoice(0, ReloadLater(0));
        LoadOrdersList();
    };
    G->OnDblClick = [this](web::Control&) {
        // A double click opens the current order and makes it current again after its form closes.
        if (int id = CurrentOrderId(); id > 0) ShowOrderInvoice(id, ReloadLater(id));
    };
    btnPay->OnClick = [this](web::Control&) { Pay(); };
    btnDivered->OnClick = [this](web::Control&) { MarkDelivered(); };
    BindListEvents(btnPrintAll, btnClose);
}

void TOrdersList::Open() {
    if (!CheckPermission(kScreenKey, "Open")) return;
    // The indexes 0, 1 and 2 become PaidChoice 0 (all), 1 (with dues) and 2 (without dues).
    cbPaid->SetItems(
        {LangText("الكل ", "All "), LangText("المتبقي ", "With Dues "), LangText("غير المتبقي ", "Without Dues ")});
    cbPaid->SetItemIndex(0);
    ClearOrdersFilters();
}

void TOrdersList::ClearOwnFilters() {
    for (web::Edit* e : {CustPhone, OrderID}) e->SetText("");
    cbPaid->SetItemIndex(0);
}

void TOrdersList::LoadOrdersList() {
    // The current order is noted before the query replaces the rows, so it can be found again
    // afterwards.
    int noted = CurrentOrderId();
    TOrdersFilter f;
    f.OrderId = OrderID->Text();
    f.OrderDate = pickedDate_;
    f.CustomerName = CustomerName->Text();
    f.Phone = CustPhone->Text();
    // No selection (-1) counts as All.
    f.PaidChoice = cbPaid->ItemIndex() < 0 ? 0 : cbPaid->ItemIndex();
    f.Arabic = Arabic();
    try {
        db::Engine engine = SessionEngine();
        if (!OpenClientQuery(db, OrdersListSql(engine, f), true)) {
            SumTotalCost->SetCaption("");
            G->Invalidate();
            return;
        }
        ShowTotal(db.sum("Total_Cost"));
        // When no order was noted, or it is no longer listed, the first row becomes current.
        if (noted <= 0 || !db.locate("Order_id", noted)) db.first();
        // Run here as well, so the buttons and paid mark follow the reloaded row.
        AfterScroll();
        G->Invalidate();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

void TOrdersList::ReloadAt(int OrderId) {
    LoadOrdersList();
    // LoadOrdersList keeps the order that was current; this step then moves to OrderId. For
    // example, with order 5 current when order 9's form closes, the reload keeps 5 and then
    // locates 9.
    if (OrderId > 0 && db.active() && CurrentOrderId() != OrderId && db.locate("Order_id", OrderId)) AfterScroll();
}

std::function<void()> TOrdersList::ReloadLater(int OrderId) {
    // The callback holds only a weak pointer to alive_: once the list is destroyed, the shared int
    // is freed, lock() yields null and the reload is skipped.
    return [this, alive = std::weak_ptr<int>(alive_), OrderId] {
        if (alive.lock()) ReloadAt(OrderId);
    };
}

void TOrdersList::AfterScroll() {
    bool has = db.active() && !db.isEmpty();
    db::Money total = has ? BillAmount(db, "Total_Cost") : db::Money();
    db::Money credits = has ? BillAmount(db, "Credits") : db::Money();
    // Pay is enabled whenever credits differ from the total, either way: too little is collected
    // and too much is paid back.
    btnPay->SetEnabled(has && credits != total);
    btnDivered->SetEnabled(has && !(db["Delivered"].isNull() ? false : db["Delivered"].asBoolean()));
    // Scrolling is reading: the paid mark is written only when the row does not carry it yet.
    bool markedPaid = has && !db["Paid"].isNull() && db["Paid"].asBoolean();
    // Only the database row is updated; the loaded row keeps its old Paid value, so the check mark
    // shows after the next reload.
    if (has && credits == total && !markedPaid)
        DbExec("Update Orders set Paid = 1 Where Order_ID=" + std::to_string(CurrentOrderId()));
}

void TOrdersList::Pay() {
    if (!db.active() || db.isEmpty()) return;
    db::Money total = BillAmount(db, "Total_Cost");
    db::Money credits = BillAmount(db, "Credits");
    // A balanced order has nothing to pay, which is the same rule as the button's enabling.
    if (credits == total) return;
    int id = CurrentOrderId();
    int cust = db["Cust_id"].isNull() ? 0 : db["Cust_id"].asInteger();
    // The voucher form does not block: the list reloads when it closes.
    auto reload = ReloadLater(id);
    // Credits below the total collect the rest; credits above it pay the excess back through an
    // outlay voucher.
    if (credits < total) ShowCollectForOrder(id, cust, -1, reload);
    else ShowOutlayForOrder(id, cust, -1, reload);
}

void TOrdersList::MarkDelivered() {
    int id = CurrentOrderId();
    if (id <= 0) return;
    DbExecOrAbort("Update Orders set Delivered = 1 Where Order_ID=" + std::to_string(id), this);
    // After the update, the reload shows the delivered check and disables the button for this
    // order.
    ReloadAt(id);
}

void ShowOrdersList() {
    if (!CheckPermission(kScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    // Without a current web session, no form is made.
    if (!s) return;
    auto& f = s->NewForm<TOrdersList>();
    f.Open();
    f.ShowModal();
}
