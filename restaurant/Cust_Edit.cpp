/*
 * Runs the modal window for one row of Customers through the db1 data set. The constructor lays
 * out data-aware controls whose hints carry their field names, then hooks db1's events: a rights
 * check before insert and edit, a drawn number and Active set on a new row, the number drawn again
 * and the name pair applied before posting, and the buttons refreshed after each change.
 * ShowCustEditCallback checks the rights, sets CustomerId, shows the form and only then calls
 * LoadCustomer; Close saves and hands the shown number back through CustomerId.
 */
#include "restaurant/Cust_Edit.h"

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "platform/db/PostScope.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Setup_Rules.h"

namespace {

const char* kCustEditKey = "Cust_Edit";

// The label sits 4 px below the row's top so its text lines up with the 26 px edit drawn at that
// same top.
void AddLabel(web::Control* parent, const char* name, web::BiText text, int left, int top, int width = 110) {
    auto* l = new web::Label(parent, name);
    l->SetBounds(left, top + 4, width, 22);
    l->SetCaption(std::move(text));
}

// The field name goes into the hint because BindEditsFromHints, called at the end of the
// constructor, binds each edit to the field its hint names.
template <class T>
T* Bound(web::Control* parent, const char* name, const char* field, int left, int top, int width, int height = 26) {
    auto* e = new T(parent, name);
    e->SetBounds(left, top, width, height);
    e->SetHint(web::BiText(field));  // bound by BindEditsFromHints
    return e;
}

}  // namespace

TCusTuniEdit::TCusTuniEdit() : web::Form("CusTuniEdit") {
    SetCaption(web::BiText("Customer details", "بيانات نزيل"));
    SetBounds(0, 0, 640, 560);
    db1.setName("db1");
    AddDataSet(db1);

    TitleName = new web::DBFormCaption(this, "TitleName");
    TitleName->SetDataSet(&db1);
    TitleName->SetDataField("Name_a");

    auto* data = new web::Panel(this, "pData");
    data->SetAlign(web::Align::Client);
    AddLabel(data, "lCust_id", web::BiText("Cust id", "رقم العميل"), 8, 8);
    xCust_id = Bound<web::DBEdit>(data, "xCust_id", "Cust_id", 124, 8, 100);
    xCust_id->SetReadOnly(true);  // the number is drawn when the customer is saved
    AddLabel(data, "lName_a", web::BiText("Customer name", "اسم العميل"), 8, 40);
    xName_a = Bound<web::DBEdit>(data, "xName_a", "Name_a", 124, 40, 480);
    AddLabel(data, "lName_e", web::BiText("English name", "الاسم بالانجليزية"), 8, 72);
    xName_e = Bound<web::DBEdit>(data, "xName_e", "Name_e", 124, 72, 480);
    AddLabel(data, "lPhone", web::BiText("Phone", "الهاتف"), 8, 104);
    xPhone = Bound<web::DBEdit>(data, "xPhone", "Phone", 124, 104, 200);
    AddLabel(data, "lCredit_limit", web::BiText("Credit limit", "حد الائتمان"), 340, 104, 100);
    xCredit_limit = Bound<web::DBCurrencyEdit>(data, "xCredit_limit", "Credit_limit", 444, 104, 160);
    AddLabel(data, "lShip_addr", web::BiText("Address", "العنوان"), 8, 136);
    xShip_addr = Bound<web::DBMemo>(data, "xShip_addr", "Ship_addr", 124, 136, 480, 52);

    auto* bill = new web::Panel(data, "gBillData");
    bill->SetBounds(8, 196, 600, 150);
    bill->SetBorder(true);
    AddLabel(bill, "lBillData", web::BiText("Bill data", "بيانات الفاتورة"), 8, 0, 200);
    AddLabel(bill, "lBill_name", web::BiText("Bill name", "الاسم بالفاتورة"), 8, 24);
    xBill_name = Bound<web::DBEdit>(bill, "xBill_name", "Bill_name", 150, 24, 440);
    AddLabel(bill, "lBill_company", web::BiText("BILL Company name", "اسم الشركة بالفاتورة"), 8, 56, 140);
    xBill_company = Bound<web::DBMemo>(bill, "xBill_company", "Bill_company", 150, 56, 440, 40);
    AddLabel(bill, "lBill_mail", web::BiText("Bill mail", "البريد"), 8, 102, 140);
    xBill_mail = Bound<web::DBMemo>(bill, "xBill_mail", "Bill_mail", 150, 102, 440, 40);

    AddLabel(data, "lRemarks", web::BiText("Remarks", "ملاحظات"), 8, 354);
    xRemarks = Bound<web::DBMemo>(data, "xRemarks", "Remarks", 124, 354, 480, 60);
    xActive = new web::DBCheckBox(data, "xActive");
    xActive->SetBounds(124, 422, 120, 24);
    xActive->SetCaption(web::BiText("Active", "نشط"));
    xActive->SetDataSet(&db1);
    xActive->SetDataField("Active");
    // Gives db1 to every DBEdit and DBMemo on the form, the currency edit included since it is
    // held as a DBEdit; the check box and caption are set by hand above because this loop skips
    // them.
    for (web::Control* c : Components()) {
        if (auto* e = dynamic_cast<web::DBEdit*>(c)) e->SetDataSet(&db1);
        else if (auto* m = dynamic_cast<web::DBMemo*>(c)) m->SetDataSet(&db1);
    }

    TSetupButtonBar bar(this, web::Align::Bottom);
    btnSave_db1 = bar.Add("btnSave_db1", web::BiText("Save", "حفظ"), 90);
    btnCancel_db1 = bar.Add("btnCancel_db1", web::BiText("Cancel", "إلغاء"), 90);
    btnPrint = bar.Add("btnPrint", web::BiText("Print", "طباعة"), 90);
    btnClose = bar.Add("btnClose", web::BiText("Close", "إغلاق"), 90);
    WorksOverRefusal(btnCancel_db1);  // Close saves first, so it waits for a sound text

    db1.beforeInsert = [](db::DataSet&) { RequireRight(kCustEditKey, "Add"); };
    db1.beforeEdit = [](db::DataSet&) { RequireRight(kCustEditKey, "Edit"); };
    // A new row shows the next free number at once and starts active; the number is only
    // provisional, as beforePost draws it again for an insert.
    db1.onNewRecord = [](db::DataSet& ds) {
        ds["Cust_id"].setValue(DbNextID("Customers", "Cust_id", ""));
        ds["Active"].setAsBoolean(true);
    };
    db1.beforePost = [](db::DataSet& ds) {
        // Another session may have taken the number seen while typing.
        if (ds.state() == db::DataSetState::Insert) ds["Cust_id"].setValue(DbNextID("Customers", "Cust_id", ""));
        ApplyNamePair(ds, LangText("اسم العميل غير صحيح", "Incorrect customer name"));
    };
    // One handler serves all six events so the action buttons follow every state change and move
    // of db1.
    auto buttons = [this](db::DataSet&) { UpdateActionButtons(*this); };
    db1.afterInsert = db1.afterEdit = db1.afterPost = db1.afterDelete = db1.afterScroll = db1.afterCancel = buttons;

    btnSave_db1->OnClick = [this](web::Control&) { Save(); };
    btnCancel_db1->OnClick = [this](web::Control& c) { Button_BDClick_(*this, c); };
    btnPrint->OnClick = [this](web::Control&) { Print(); };
    btnClose->OnClick = [this](web::Control&) { CloseWithCustomer(); };

    BindEditsFromHints(*this);
    OnCreate = [this](web::Form&) { PrepareSetupForm(*this); };
}

// When the query cannot be opened the buttons are refreshed and nothing is inserted. For
// CustomerId 0 the locate is skipped and a new row is inserted; an id such as 42 with no row also
// gets a new row, with a freshly drawn number.
void TCusTuniEdit::LoadCustomer() {
    const std::string id = std::to_string(CustomerId);
    if (!OpenClientQuery(db1, "Select * From Customers where (cust_ID=" + id + ")  Order By Cust_id", false)) {
        UpdateActionButtons(*this);
        return;
    }
    if (CustomerId <= 0 || !db1.locate("Cust_id", db::Variant(CustomerId))) db1.insert();
    UpdateActionButtons(*this);
}

// With nothing pending, or db1 closed, nothing is posted.
void TCusTuniEdit::Save() {
    // The number is drawn and the row written under the numbering lock, so two sessions
    // adding customers at once get distinct numbers.
    if (db1.active() && db1.inEditMode()) db::PostScope::post(db1);
}

// Saves first so the number read next is the one written; CustomerId keeps its old value when db1
// is closed or empty, and the modal result set is OK, so the caller's callback runs.
void TCusTuniEdit::CloseWithCustomer() {
    Save();
    if (db1.active() && !db1.isEmpty()) CustomerId = db1["Cust_id"].asInteger();
    SetModalResult(web::mrOk);
}

void TCusTuniEdit::Print() { PrintSetupList("SetupList", db1); }

namespace {

// The Open right is always needed; a new customer (0 or less) also needs Add, so an id of 5 passes
// with Open alone while 0 needs both.
bool MayOpen(int CustomerId) {
    if (!CheckPermission(kCustEditKey, "Open")) return false;
    return CustomerId > 0 || CheckPermission(kCustEditKey, "Add");
}

}  // namespace

// When the window is already open it is only brought to the front and Callback is dropped, so that
// caller gets no answer. CustomerId is set before ShowModal so LoadCustomer reads it.
void ShowCustEditCallback(web::ModalCallback Callback, int CustomerId) {
    web::Session* s = web::CurrentSession();
    if (!s || !MayOpen(CustomerId)) return;
    if (s->BringFormToFront("CusTuniEdit")) return;
    auto& f = s->NewForm<TCusTuniEdit>();
    f.CustomerId = CustomerId;
    f.ShowModal(std::move(Callback));
    if (f.Showing()) f.LoadCustomer();  // not when it closed itself at creation
}

void ShowCustEdit(int CustomerId) { ShowCustEditCallback(nullptr, CustomerId); }
