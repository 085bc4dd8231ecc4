/*
 * Runs the customers list: a read-only grid over Customers with buttons to add, edit, delete,
 * find, go to a number, print, sort, refresh and close. LoadCustomers builds the statement from
 * SortMode, and UpdateButtons enables Edit and Delete only while rows are shown. Adding and
 * editing go through OpenDetails, whose callback reloads the list on the customer the details form
 * showed. Deleting first checks every table in kCustomerUsers for the customer's number.
 */
#include "restaurant/Cust_List.h"

#include "complib/MsgTables.h"
#include "core/Ask_Dialogs.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/db/Dialect.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Setup_Rules.h"

namespace {

const char* kCustListKey = "Cust_List";

constexpr MsgDef kMessages[] = {
    {4, "بحث عن نزيل", "Find customer"},
    {5, "الاسم", "Name"},
    {6, "لايوجد اسم مطابق للبحث.", "No matched name found."},
    {7, "عرض سجل محدد", "Show specific record"},
    {8, "رقم السجل", "Record no."},
    {9, "السجل المحدد غير موجود.", "The desired record not found."},
};
const bool kRegistered = RegisterMsgTable("TCustList.Fx", kMessages);

// Tables whose rows name a customer: such a customer stays.
constexpr const char* kCustomerUsers[] = {"Bill", "Orders", "Vouchers", "CashTransferBetweenBooks", "Cust_ledger"};

}  // namespace

TCustList::TCustList() : web::Form("CustList"), Fx("CustList", "Fx", kMessages) {
    (void)kRegistered;
    SetCaption(web::BiText("Customers list", "سجلات النزلاء"));
    SetBounds(0, 0, 860, 560);
    db1.setName("db1");
    // Rows are changed only through the details form; RemarksText is a calculated column filled by
    // onCalcFields.
    db1.setReadOnly(true);
    db1.addCalculatedField("RemarksText", db::FieldType::String, 100);
    AddDataSet(db1);
    AddMsgHolder(Fx);

    TSetupButtonBar bar(this, web::Align::Top);
    auto next = [&](const char* name, web::BiText caption) { return bar.Add(name, std::move(caption)); };
    btnAdd = next("btnAdd", web::BiText("Add", "إضافة"));
    btnEdit = next("btnEdit", web::BiText("Edit", "تعديل"));
    btnDelete = next("btnDelete", web::BiText("Delete", "حذف"));
    btnFind = next("btnFind", web::BiText("Find", "بحث"));
    btnGoto = next("btnGoto", web::BiText("Go to", "انتقال"));
    btnPrint = next("btnPrint", web::BiText("Print", "طباعة"));
    btnSort = next("btnSort", web::BiText("Sort", "ترتيب"));
    btnRefresh = next("btnRefresh", web::BiText("Refresh", "تحديث"));
    btnClose = next("btnClose", web::BiText("Close", "إغلاق"));

    G = SetupGrid(this, db1, web::Align::Client);
    G->AddColumn("Cust_id", web::BiText("#"), 80);
    G->AddColumn("Name_a", web::BiText("Name", "الاسم"), 360);
    G->AddColumn("Active", web::BiText("Active", "نشط"), 70);
    G->AddColumn("Remarks", web::BiText("Remarks", "ملاحظات"), 320);

    pmSort = new web::PopupMenu(this, "pmSort");
    mSortByNo = new web::MenuItem(pmSort, "mSortByNo", web::BiText("Sort by record number", "ترتيب حسب رقم السجل"));
    mSortByName = new web::MenuItem(pmSort, "mSortByName", web::BiText("Sort by name", "ترتيب حسب الاسم"));

    // Copies at most the first 100 characters of Remarks, matching RemarksText's declared size: a
    // 250-character remark keeps its first 100, a 40-character one is copied whole.
    db1.onCalcFields = [](db::DataSet& ds) {
        const std::string remarks = ds["Remarks"].asString();
        ds["RemarksText"].setAsString(remarks.substr(0, std::min<std::size_t>(remarks.size(), 100)));
    };
    db1.afterScroll = [this](db::DataSet&) { UpdateButtons(); };

    btnAdd->OnClick = [this](web::Control&) { OpenDetails(0); };
    btnEdit->OnClick = [this](web::Control&) { EditCurrent(); };
    // The Delete right is checked before anything else, even on an empty list; the delete runs
    // only when the user answers Yes.
    btnDelete->OnClick = [this](web::Control&) {
        RequireRight(kCustListKey, "Delete");
        if (!db1.active() || db1.isEmpty()) return;
        web::ConfirmDlg(LangText("حذف هذا السجل ", "Delete this record"), [this](int result) {
            if (result == web::mrYes) DeleteCurrent();
        });
    };
    btnFind->OnClick = [this](web::Control&) {
        // Asks with messages 4 and 5 as title and prompt; an OK answer passes the typed text to
        // FindByName.
        AskForText(
            [this](web::Form& f, int result) {
                if (result == web::mrOk) FindByName(static_cast<TUniFormAskFor&>(f).F1->Text());
            },
            Fx.GetItem(4), Fx.GetItem(5), false, "");
    };
    btnGoto->OnClick = [this](web::Control&) {
        // The range 1 to 2147483647, the largest int, keeps the answer within Cust_id.
        AskForCurrency(
            [this](web::Form& f, int result) {
                if (result == web::mrOk) GoToNumber(static_cast<TUniFormAskFor&>(f).F1->Text());
            },
            Fx.GetItem(7), Fx.GetItem(8), 1, 1, 2147483647);
    };
    btnPrint->OnClick = [this](web::Control&) { Print(); };
    btnSort->OnClick = [this](web::Control&) { pmSort->PopupAt(*btnSort); };
    mSortByNo->OnClick = [this](web::Control&) {
        SortMode = 0;
        LoadCustomers();
    };
    mSortByName->OnClick = [this](web::Control&) {
        SortMode = 1;
        LoadCustomers();
    };
    btnRefresh->OnClick = [this](web::Control&) { LoadCustomers(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
    // Double-click opens the details only while Edit is enabled, which UpdateButtons ties to there
    // being rows.
    G->OnDblClick = [this](web::Control&) {
        if (btnEdit->Enabled()) EditCurrent();
    };
    G->OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        if (k.Is("Enter") && db1.active() && !db1.isEmpty()) EditCurrent();
    };

    // When PrepareSetupForm refuses, the Active column is not set up as check boxes.
    OnCreate = [this](web::Form&) {
        if (!PrepareSetupForm(*this)) return;
        SortMode = 0;
        SetCheckColumns(*G, "Active");
    };
}

// By name sorts on the session's language column and then Cust_id, so two customers with the same
// name keep number order.
void TCustList::LoadCustomers() {
    std::string sql = "Select Customers.*\r\n  From Customers \r\n where (1=1) ";
    sql += SortMode == 0 ? " order by Cust_id"
                         : std::string(" order by ") + (ArabicSession() ? "Name_a" : "Name_e") + " ,Cust_id";
    OpenClientQuery(db1, sql, true);
    UpdateButtons();
}

// Moves only for a positive number; 0, or a customer no longer listed, leaves the cursor where the
// reload left it.
void TCustList::ReloadAt(int CustomerId) {
    LoadCustomers();
    if (db1.active() && CustomerId > 0) db1.locate("Cust_id", db::Variant(CustomerId));
}

void TCustList::UpdateButtons() {
    const bool rows = db1.active() && !db1.isEmpty();
    btnEdit->SetEnabled(rows);
    btnDelete->SetEnabled(rows);
}

// The callback takes the number the details form ends with, so a new customer saved as 57 is found
// again; when the form ends with 0 or less the list reloads at the id given here.
void TCustList::OpenDetails(int CustomerId) {
    ShowCustEditCallback(
        [this, CustomerId](web::Form& f, int) {
            // The details form keeps the customer it showed; a cancelled new one has none.
            const int shown = static_cast<TCusTuniEdit&>(f).CustomerId;
            ReloadAt(shown > 0 ? shown : CustomerId);
        },
        CustomerId);
}

void TCustList::EditCurrent() {
    if (!db1.active() || db1.isEmpty()) return;
    OpenDetails(db1["Cust_id"].asInteger());
}

// Looks up one Customers row whose name contains the text anywhere; the message shows when nothing
// matches, the number is 0, the list is closed or the row is not among those loaded.
void TCustList::FindByName(const std::string& Text) {
    const std::string field = ArabicSession() ? "Name_A" : "Name_e";
    const db::Variant id = DbLookup("Customers", "Cust_id", field + " Like " + db::likeText("*" + Text + "*"));
    if (id.isNull() || id.toInt() == 0 || !db1.active() || !db1.locate("Cust_id", id)) ShowMsg(Fx.GetItem(6), this);
}

// Accepts only a whole number up to the largest int: "12" moves to customer 12, while "12.5"
// leaves a remainder after division by kScale and shows message 9, as does a number not listed.
void TCustList::GoToNumber(const std::string& Text) {
    const auto number = db::Money::parse(Text);
    const bool whole =
        number && number->scaled() % db::Money::kScale == 0 && number->scaled() / db::Money::kScale <= 2147483647;
    if (!whole || !db1.active() ||
        !db1.locate("Cust_id", db::Variant(static_cast<int>(number->scaled() / db::Money::kScale))))
        ShowMsg(Fx.GetItem(9), this);
}

// Counts rows naming this customer in each table of kCustomerUsers before the Delete statement;
// any count above zero goes to TranslatedMsgAndAbort.
void TCustList::DeleteCurrent() {
    if (!db1.active() || db1.isEmpty()) return;
    const int id = db1["Cust_id"].asInteger();
    for (const char* table : kCustomerUsers)
        if (DbCount(table, "Cust_id = " + std::to_string(id)) > 0)
            TranslatedMsgAndAbort("Data Already used.It will not be deleted", this);
    DbExecOrAbort("Delete From Customers Where Cust_id = " + std::to_string(id), this);
    LoadCustomers();
}

void TCustList::Print() { PrintSetupList("CustList", db1); }

// An open list is brought to the front without reloading; otherwise the session's form is fetched,
// loaded and shown.
void ShowCustList() {
    if (!CheckPermission(kCustListKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s || s->BringFormToFront("CustList")) return;
    auto& f = s->GetForm<TCustList>();
    f.LoadCustomers();
    f.Show();
}
