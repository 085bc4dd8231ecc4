#include "restaurant/Orders_List.h"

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

const char* const kScreenKey = "Orders_List";

web::Edit* NewFilterEdit(web::Control* parent, const char* name, int left, int top, int width) {
    auto* e = new web::Edit(parent, name);
    e->SetBounds(left, top, width, 26);
    return e;
}

db::Engine SessionEngine() {
    TUniMainModule* m = GetMainModule();
    return m ? m->Conn.Engine() : db::Engine::Sqlite;
}

}  // namespace

TOrdersList::TOrdersList() : web::Form("OrdersList") {
    SetCaption(web::BiText("Orders List", "الطلبيات"));
    SetBounds(0, 0, 980, 620);

    auto* filters = new web::Panel(this, "pFilters");
    filters->SetAlign(web::Align::Top);
    filters->SetHeight(76);
    NewBillLabel(filters, "lCustomerName", web::BiText("Customer name", "اسم العميل"), 8, 8, 110);
    xCust_ID = NewFilterEdit(filters, "xCust_ID", 120, 8, 60);
    xCust_ID->SetCharFilter("0123456789");
    xCust_ID_ = NewBillButton(filters, "xCust_ID_", "...", 182, 8, 30);
    CustomerName = NewFilterEdit(filters, "CustomerName", 216, 8, 200);
    NewBillLabel(filters, "lCustPhone", web::BiText("Phone", "التليفون"), 426, 8, 60);
    CustPhone = NewFilterEdit(filters, "CustPhone", 488, 8, 130);
    NewBillLabel(filters, "lOrderID", web::BiText("Order no.", "رقم الطلب"), 8, 42, 110);
    OrderID = NewFilterEdit(filters, "OrderID", 120, 42, 92);
    OrderID->SetCharFilter("0123456789");
    NewBillLabel(filters, "lOrderDate", web::BiText("Order Date", "تاريخ الطلب"), 222, 42, 90);
    OrderDate = NewFilterEdit(filters, "OrderDate", 314, 42, 100);
    OrderDate->SetReadOnly(true);
    btnBillDate = NewBillButton(filters, "btnBillDate", "---", 416, 42, 34);
    NewBillLabel(filters, "lPaid", web::BiText("Paid", "المسدد"), 460, 42, 50);
    cbPaid = new web::ComboBox(filters, "cbPaid");
    cbPaid->SetBounds(512, 42, 130, 26);
    btnFind = NewBillButton(filters, "btnFind", web::BiText("Find", "بحث"), 660, 8, 80);
    btnClearAll = NewBillButton(filters, "btnClearAll", web::BiText("Clear", "إخلاء"), 660, 42, 80);

    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    btnAddNewOrder = NewBillButton(bar, "btnAddNewOrder", web::BiText("Add", "اضافة"), 4, 4, 80);
    btnPay = NewBillButton(bar, "btnPay", web::BiText("Payment", "تسديد"), 88, 4, 90);
    btnDivered = NewBillButton(bar, "btnDivered", web::BiText("Order Delivered", "تم التوصيل"), 182, 4, 130);
    btnPrintAll = NewBillButton(bar, "btnPrintAll", web::BiText("Print All", "طباعة الطلبات"), 316, 4, 120);
    btnClose = NewBillButton(bar, "btnClose", web::BiText("Close", "خروج"), 880, 4, 80);

    auto* footer = new web::Panel(this, "pFooter");
    footer->SetAlign(web::Align::Bottom);
    footer->SetHeight(32);
    NewBillLabel(footer, "lTotals", web::BiText("Totals :  ", "الإجمــالي :  "), 560, 4, 100);
    SumTotalCost = NewBillLabel(footer, "SumTotalCost", "", 662, 4, 160);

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
    SetCheckColumns(*G, "Paid|Delivered");

    db.setName("db");
    db.addCalculatedField("sOrderDate", db::FieldType::String, 20);
    db.addCalculatedField("sOrderTime", db::FieldType::String, 10);
    db.onCalcFields = [](db::DataSet& ds) {
        try {
            std::string date, time;
            IntDateToText(ds["Order_date"].isNull() ? 0 : ds["Order_date"].asInteger(), date);
            IntTimeToText(ds["Order_time"].isNull() ? 0 : ds["Order_time"].asInteger(), time);
            ds["sOrderDate"].setAsString(date);
            ds["sOrderTime"].setAsString(time);
        } catch (const std::exception&) {
            // A value that cannot be shown leaves the texts as they are.
        }
    };
    db.afterScroll = [this](db::DataSet&) { AfterScroll(); };
    G->SetDataSet(&db);

    BindEvents();
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

bool TOrdersList::Arabic() const {
    return SessionIsArabic();
}

int TOrdersList::CurrentOrderId() const {
    if (!db.active() || db.isEmpty()) return 0;
    const db::Field& f = db["Order_id"];
    return f.isNull() ? 0 : f.asInteger();
}

void TOrdersList::BindEvents() {
    auto reload = [this](web::Control&) { LoadOrdersList(); };
    for (web::Edit* e : {OrderID, CustPhone, CustomerName}) e->OnChange = reload;
    cbPaid->OnChange = reload;
    btnFind->OnClick = reload;
    btnClearAll->OnClick = [this](web::Control&) { ClearOrdersFilters(); };
    xCust_ID->OnChange = [this](web::Control&) {
        long long cust = 0;
        if (!os::ParseInteger(xCust_ID->Text(), cust) || cust <= 0 || cust > INT32_MAX) {
            CustomerName->SetText("");
        } else {
            db::Variant name = DbLookup("Customers", Arabic() ? "Name_a" : "Name_e", " (Cust_id=" + std::to_string(cust) + ")");
            CustomerName->SetText(name.isNull() ? "" : name.toString());
        }
        LoadOrdersList();
    };
    xCust_ID_->OnClick = [this](web::Control&) { PickCustomer(); };
    btnBillDate->OnClick = [this](web::Control&) { PickDate(); };
    OrderDate->OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        k.handled = true;  // the date is only picked
        if (k.ctrl || k.shift || k.alt) return;
        if (k.key == " ") {
            PickDate();
        } else if (k.key == "Delete" || k.key == "Backspace") {
            pickedDate_ = 0;
            OrderDate->SetText("");
            LoadOrdersList();
        }
    };
    // The list shows what the order form saved once it closes.
    btnAddNewOrder->OnClick = [this](web::Control&) {
        ShowOrderInvoice(0, ReloadLater(0));
        LoadOrdersList();
    };
    G->OnDblClick = [this](web::Control&) {
        if (int id = CurrentOrderId(); id > 0) ShowOrderInvoice(id, ReloadLater(id));
    };
    btnPay->OnClick = [this](web::Control&) { Pay(); };
    btnDivered->OnClick = [this](web::Control&) { MarkDelivered(); };
    btnPrintAll->OnClick = [this](web::Control&) { PrintAll(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
}

void TOrdersList::Open() {
    if (!CheckPermission(kScreenKey, "Open")) return;
    cbPaid->SetItems({LangText("الكل ", "All "), LangText("المتبقي ", "With Dues "),
                      LangText("غير المتبقي ", "Without Dues ")});
    cbPaid->SetItemIndex(0);
    ClearOrdersFilters();
}

void TOrdersList::ClearOrdersFilters() {
    for (web::Edit* e : {xCust_ID, CustPhone, CustomerName, OrderID, OrderDate}) e->SetText("");
    pickedDate_ = 0;
    cbPaid->SetItemIndex(0);
    LoadOrdersList();
}

void TOrdersList::LoadOrdersList() {
    int noted = CurrentOrderId();
    TOrdersFilter f;
    f.OrderId = OrderID->Text();
    f.OrderDate = pickedDate_;
    f.CustomerName = CustomerName->Text();
    f.Phone = CustPhone->Text();
    f.PaidChoice = cbPaid->ItemIndex() < 0 ? 0 : cbPaid->ItemIndex();
    f.Arabic = Arabic();
    try {
        db::Engine engine = SessionEngine();
        if (!OpenClientQuery(db, OrdersListSql(engine, f), true)) {
            SumTotalCost->SetCaption("");
            G->Invalidate();
            return;
        }
        std::vector<db::Variant> total(1);
        TUniMainModule* m = GetMainModule();
        bool summed = m && m->Conn.DLookup(OrdersTotalSql(engine, f), total) && !total.empty() && !total[0].isNull();
        SumTotalCost->SetCaption(summed ? db::FormatNumber(total[0], "#,#") : "");
        if (noted <= 0 || !db.locate("Order_id", noted)) db.first();
        AfterScroll();
        G->Invalidate();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(e.what(), this);
    }
}

void TOrdersList::ReloadAt(int OrderId) {
    LoadOrdersList();
    if (OrderId > 0 && db.active() && CurrentOrderId() != OrderId && db.locate("Order_id", OrderId)) AfterScroll();
}

std::function<void()> TOrdersList::ReloadLater(int OrderId) {
    return [this, alive = std::weak_ptr<int>(alive_), OrderId] {
        if (alive.lock()) ReloadAt(OrderId);
    };
}

void TOrdersList::AfterScroll() {
    bool has = db.active() && !db.isEmpty();
    db::Money total = has ? BillAmount(db, "Total_Cost") : db::Money();
    db::Money credits = has ? BillAmount(db, "Credits") : db::Money();
    btnPay->SetEnabled(has && credits != total);
    btnDivered->SetEnabled(has && !(db["Delivered"].isNull() ? false : db["Delivered"].asBoolean()));
    if (has && credits == total) DbExec("Update Orders set Paid = 1 Where Order_ID=" + std::to_string(CurrentOrderId()));
}

void TOrdersList::Pay() {
    if (!db.active() || db.isEmpty()) return;
    db::Money total = BillAmount(db, "Total_Cost");
    db::Money credits = BillAmount(db, "Credits");
    if (credits == total) return;
    int id = CurrentOrderId();
    int cust = db["Cust_id"].isNull() ? 0 : db["Cust_id"].asInteger();
    // The voucher form does not block: the list reloads when it closes.
    auto reload = ReloadLater(id);
    if (credits < total) ShowCollectForOrder(id, cust, -1, reload);
    else ShowOutlayForOrder(id, cust, -1, reload);
}

void TOrdersList::MarkDelivered() {
    int id = CurrentOrderId();
    if (id <= 0) return;
    DbExec("Update Orders set Delivered = 1 Where Order_ID=" + std::to_string(id));
    ReloadAt(id);
}

void TOrdersList::PickDate() {
    PickCalendarDate([this](int Date) {
        pickedDate_ = Date;
        std::string text;
        IntDateToText(pickedDate_, text);
        OrderDate->SetText(text);
        LoadOrdersList();
    });
}

void TOrdersList::PickCustomer() {
    ShowCustomerSearch(Arabic(),
        [this](web::Form& sender, int result) {
            auto& search = static_cast<TGeneralSearch&>(sender);
            if (result != web::mrOk || search.ResultId <= 0) return;
            xCust_ID->SetText(std::to_string(search.ResultId));
            CustomerName->SetText(search.ResultName);
            LoadOrdersList();
        });
}

void TOrdersList::PrintAll() {
    report::Report rep;
    if (!LoadReport(rep, "OrdersList", -1)) return;
    rep.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared, false, true, false);
}

void ShowOrdersList() {
    if (!CheckPermission(kScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->NewForm<TOrdersList>();
    f.Open();
    f.ShowModal();
}
