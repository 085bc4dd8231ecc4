/*
 * Lists the vouchers that are not deleted, joined with their type, customer and user names, in a
 * read-only grid. The list is narrowed by customer name, a bill-number prefix, voucher type, a
 * date range picked in the calendar, and a user chosen from a pop-up menu. Every filter change
 * calls LoadVouchersPreview, which rebuilds the query in VouchersSql and reopens the grid's
 * dataset. The filters are held in the edits, the combo's selected item, and the fields
 * FromDateInt, ToDateInt and UserId. Print List sends the rows shown to the "VouchersList"
 * template, and ShowVouchersPreview opens the window once per session.
 */
#include "accounts/Vouchers_Preview.h"

#include <exception>
#include <memory>

#include "accounts/Voucher_Controls.h"
#include "complib/Control_Builders.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/db/Dialect.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/web/Session.h"

namespace {

// Item 3 is the caption of the all-users menu entry.
constexpr MsgDef kMessages[] = {
    {3, "جميع المستخدمين", "All users"},
};
// The constructor touches this flag so that the registration done at static initialization stays
// referenced.
const bool kRegistered = RegisterMsgTable("TVouchersPreview.Fx", kMessages);

constexpr char kScreenKey[] = "Vouchers_Preview";
// Left joins keep a voucher whose type, customer or user row is missing; those names then come
// back Null. VouchersSql appends the Where clause and the order.
constexpr char kBaseSql[] =
    "SELECT Vouchers.*, VoucherTypes.Name_a AS VoucherTypeNameA, VoucherTypes.Name_e AS VoucherTypeNameE, "
    "Customers.name_a, Customers.name_e,secUsers.User_name FROM  ( (  Vouchers LEFT JOIN VoucherTypes ON "
    "Vouchers.Voucher_type = VoucherTypes.Voucher_type ) LEFT JOIN Customers ON Vouchers.Cust_id = Customers.Cust_id "
    ") LEFT JOIN secUsers ON Vouchers.User_id = secUsers.User_id ";

// Strips spaces only, at both ends; an empty or all-space text gives "". Example: "  12 " gives
// b=2 and last=3, so substr(2, 2) is "12".
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The connection's engine picks the dialect for the like and cast texts; with no main module or
// connection, Sqlite is assumed.
db::Engine SessionEngine() {
    const TUniMainModule* m = GetMainModule();
    const db::Connection* c = m ? m->Conn.Connection() : nullptr;
    return c ? c->engine() : db::Engine::Sqlite;
}

}  // namespace

// Builds the tool panel, the filter panel and the grid, and wires every filter to reload. OnCreate
// then needs the session's logged-in user.
TVouchersPreview::TVouchersPreview() : web::Form("VouchersPreview"), Fx("VouchersPreview", "Fx", kMessages) {
    (void)kRegistered;
    SetCaption({"Vouchers Preview", "استعراض السندات"});
    SetBounds(0, 0, 900, 560);

    auto* tools = new web::Panel(this, "ToolPanel");
    tools->SetBounds(0, 0, 900, 38);
    tools->SetAlign(web::Align::Top);
    btnUser = NewSpeedButtonAt(tools, "btnUser", {"User", "الموظف"}, {4, 4, 130, 30});
    btnPrintAll = NewSpeedButtonAt(tools, "btnPrintAll", {"Print List", "طباعة الكل"}, {138, 4, 130, 30});
    btnClose = NewSpeedButtonAt(tools, "btnClose", {"Close", "خروج"}, {272, 4, 130, 30});
    Menu = new web::PopupMenu(this, "Menu");

    auto* filters = new web::Panel(this, "FilterPanel");
    filters->SetBounds(0, 40, 900, 72);
    filters->SetAlign(web::Align::Top);
    NewLabelAt(filters, "lblCustomerName", {"Customer name:", "اسم العميل :"}, {10, 8, 120, 22});
    CustomerName = NewEditAt(filters, "CustomerName", {130, 8, 200, 24});
    NewLabelAt(filters, "lblBillID", {"Bill no.:", "رقم الفاتورة:"}, {350, 8, 120, 22});
    BillID = NewEditAt(filters, "BillID", {450, 8, 100, 24});
    // The bill filter takes digits only, so the text can go into the Like pattern as typed.
    BillID->SetCharFilter("0123456789");
    NewLabelAt(filters, "lblVoucherTypesList", {"Voucher Type :", "نوع السند :"}, {570, 8, 120, 22});
    VoucherTypesList = new web::ComboBox(filters, "VoucherTypesList");
    VoucherTypesList->SetBounds(680, 8, 200, 24);
    NewLabelAt(filters, "lblFromDate", {"From Date :", "من تاريخ :"}, {10, 40, 120, 22});
    FromDate = NewEditAt(filters, "FromDate", {130, 40, 120, 24});
    FromDate_ = NewVoucherDateButton(filters, "FromDate_", "FromDate", 254, 40);
    NewLabelAt(filters, "lblToDate", {"To Date :", "الى تاريخ :"}, {300, 40, 120, 22});
    ToDate = NewEditAt(filters, "ToDate", {400, 40, 120, 24});
    ToDate_ = NewVoucherDateButton(filters, "ToDate_", "ToDate", 524, 40);
    for (web::Button* b : {FromDate_, ToDate_}) b->SetHint("[Ctrl+D]");
    // A date counts only when picked in the calendar, so the edits only show it.
    for (web::Edit* e : {FromDate, ToDate}) e->SetReadOnly(true);
    btnFind = new web::Button(filters, "btnFind");
    btnFind->SetCaption({"Find", "بحث"});
    btnFind->SetBounds(680, 40, 95, 26);
    btnEmpty = new web::Button(filters, "btnEmpty");
    btnEmpty->SetCaption({"Clear", "إخلاء"});
    btnEmpty->SetBounds(785, 40, 95, 26);

    G = new web::DBGrid(this, "G");
    G->SetBounds(0, 114, 900, 440);
    G->SetAlign(web::Align::Client);
    G->SetReadOnly(true);

    db.setName("db");
    db.OwnerName = Name();
    // A calculated text column, so the grid shows the integer Voucher_date as a date; onCalcFields
    // fills it for each row.
    db.addCalculatedField("sVoucherDate", db::FieldType::String, 20);
    db.onCalcFields = [](db::DataSet& d) {
        std::string text;
        IntDateToText(d["Voucher_date"].asInteger(), text);
        d["sVoucherDate"].setValue(text);
    };
    // Print List is enabled only while the list has rows.
    db.afterScroll = [this](db::DataSet& d) { btnPrintAll->SetEnabled(d.active() && !d.isEmpty()); };
    G->SetDataSet(&db);
    AddDataSet(db);
    AddMsgHolder(Fx);

    // Each change in these edits reruns the query at once.
    for (web::Edit* e : {CustomerName, BillID}) e->OnChange = [this](web::Control&) { LoadVouchersPreview(); };
    VoucherTypesList->OnChange = [this](web::Control&) { LoadVouchersPreview(); };
    btnFind->OnClick = [this](web::Control&) { LoadVouchersPreview(); };
    btnEmpty->OnClick = [this](web::Control&) { ClearFilters(); };
    FromDate_->OnClick = [this](web::Control&) { PickDate(true); };
    ToDate_->OnClick = [this](web::Control&) { PickDate(false); };
    btnUser->OnClick = [this](web::Control&) {
        FillUsersMenu();
        Menu->PopupAt(*btnUser);
    };
    btnPrintAll->OnClick = [this](web::Control&) { Print(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
    // With no main module or user (User_id 0), the window closes before it loads anything.
    // Otherwise it fills the type combo, builds the columns and loads the unfiltered list.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) {
            Close();
            return;
        }
        FillKeyCombo(*VoucherTypesList, "Select Voucher_type, Name_a, Name_e From VoucherTypes;", "Voucher_type",
                     "Name_a", "Name_e", false);
        const std::pair<const char*, web::BiText> columns[] = {
            {"sVoucherDate", {"Date", "التاريخ"}},
            {IsRightToLeft() ? "VoucherTypeNameA" : "VoucherTypeNameE", {"Type", "النوع"}},
            {"Voucher_id", {"Voucher ID", "رقم السند"}},
            {"Bill_id", {"Bill ID", "رقم الفاتورة"}},
            {"Order_id", {"Order ID", "رقم الطلب"}},
            {"name_a", {"Customer", "العميل"}},
            {"Credits", {"Credits", "دائن"}},
            {"Debits", {"Debits", "مدين"}},
        };
        G->ClearColumns();
        for (const auto& [field, title] : columns)
            G->AddColumn(field, title, field == std::string("name_a") ? 200 : 100);
        ClearFilters();
        // No item selected means no type filter in VouchersSql.
        VoucherTypesList->SetItemIndex(-1);
    };
}

TVouchersPreview::~TVouchersPreview() { db.close(); }

std::string TVouchersPreview::VouchersSql() const {
    const db::Engine engine = SessionEngine();
    // The always-true term gives the clause a start whether or not any filter applies.
    std::string where = "Where (1=1)";
    // UserId 0 means all users; the first menu item sets it.
    if (UserId != 0) AddCondition("(Vouchers.User_id=" + std::to_string(UserId) + ")", where);
    if (!Trimmed(CustomerName->Text()).empty()) {
        const char* column = IsRightToLeft() ? "Customers.Name_a" : "Customers.Name_e";
        // "*text*" finds the name anywhere in the column; likeCondition writes the pattern in the
        // engine's form. The column is the Arabic name in a right-to-left layout.
        AddCondition(db::likeCondition(engine, column, "*" + CustomerName->Text() + "*"), where);
    }
    // A prefix of the bill number's text: 1 finds bills 1, 10-19, 100-199 ...
    if (!Trimmed(BillID->Text()).empty())
        AddCondition(
            db::castText(engine, "Vouchers.Bill_id", 20) + " Like " + db::likeText(Trimmed(BillID->Text()) + "*"),
            where);
    // Type 0 is a real type (collecting), so the choice is told by the selected item.
    if (VoucherTypesList->ItemIndex() >= 0) {
        std::string key;
        ComboKey(*VoucherTypesList, key);
        // The key of the selected item is the Voucher_type number.
        AddCondition("Vouchers.Voucher_type = " + std::to_string(std::stoi(key)), where);
    }
    // A bound of 0 means that side is open; both bounds include their own day.
    if (FromDateInt > 0) AddCondition("Vouchers.Voucher_date >= " + std::to_string(FromDateInt), where);
    if (ToDateInt > 0) AddCondition("Vouchers.Voucher_date <= " + std::to_string(ToDateInt), where);
    // Deleted vouchers are never listed.
    AddCondition("(Vouchers.Deleted=0)", where);
    // Newest date first, and within one date the higher voucher number first.
    return kBaseSql + where + " ORDER BY Vouchers.Voucher_date DESC,Vouchers.Voucher_id DESC";
}

void TVouchersPreview::LoadVouchersPreview() {
    // An abort is passed on so it still ends the action; any other error is shown to the user.
    try {
        OpenClientQuery(db, VouchersSql(), true);
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
    // Runs whether or not the query failed, so the button matches whatever the dataset now holds.
    btnPrintAll->SetEnabled(db.active() && !db.isEmpty());
}

void TVouchersPreview::ClearFilters() {
    // Clears the texts and both date bounds; the chosen user and voucher type are kept.
    for (web::Edit* e : {CustomerName, BillID, FromDate, ToDate}) e->SetText("");
    FromDateInt = ToDateInt = 0;
    LoadVouchersPreview();
}

void TVouchersPreview::PickDate(bool From) {
    // The date filter is set only here, because the date edits are read-only. The picked date
    // becomes the bound, is shown as text and reloads the list.
    PickCalendarDate([this, From](int Date) {
        (From ? FromDateInt : ToDateInt) = Date;
        std::string text;
        IntDateToText(Date, text);
        (From ? FromDate : ToDate)->SetText(text);
        LoadVouchersPreview();
    });
}

void TVouchersPreview::FillUsersMenu() {
    while (!Menu->Children().empty()) delete Menu->Children().back();
    const auto add = [this](const std::string& name, web::BiText caption, int user) {
        auto* item = new web::MenuItem(Menu, name, std::move(caption));
        item->Tag = user;
        // The separator gets no click handler; its Tag is -1.
        if (user < 0) return;  // the separator
        item->OnClick = [this, user](web::Control&) {
            UserId = user;
            LoadVouchersPreview();
        };
    };
    // Same text in both languages, taken from message 3.
    add("mAllUsers", {Fx.GetItem(3), Fx.GetItem(3)}, 0);
    add("mSeparator", {"-", "-"}, -1);
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    std::unique_ptr<db::DataSet> users =
        OpenRecordset(m->Conn, "Select * From secUsers Where (user_id > 0)and (Parent_ID>0)", true);
    // Without a result set the menu keeps only All users and the separator.
    if (!users) return;
    for (users->first(); !users->eof(); users->next()) {
        const int id = users->fieldByName("User_id").asInteger();
        const std::string name = users->fieldByName("User_name").asString();
        add("mUser" + std::to_string(id), {name, name}, id);
    }
}

void TVouchersPreview::Print() {
    // Nothing is printed for a closed or empty list.
    if (!db.active() || db.isEmpty()) return;
    report::Report r;
    // Stops quietly when the template does not load.
    if (!LoadReport(r, "VouchersList", -1)) return;
    r.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
    report::PreparedReport prepared = r.Prepare();
    PrintReceipt(prepared);
}

void ShowVouchersPreview() {
    if (!CheckPermission(kScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    // A preview window already open is brought to the front instead of a second one being made.
    if (!s || s->BringFormToFront("VouchersPreview")) return;
    auto& f = s->NewForm<TVouchersPreview>();
    f.Show();
}
