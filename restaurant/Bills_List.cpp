/*
 * The bills list screen: a read-only grid of the bills not marked deleted, narrowed by typed
 * filters, with a footer total and buttons to add, edit, pay, delete and print bills.
 * LoadBillsList rebuilds the statement from the filters on every reload and puts the cursor back
 * on the bill it was on. The dataset's afterScroll keeps Pay and Delete in step with the current
 * row. A delete marks the bill, reverses its total in the customer ledger and frees its table in
 * one database change. Add, Edit and Pay go through the walk-in bill form and the payment screen.
 */
#include "restaurant/Bills_List.h"

#include <cstdint>

#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "core/Bill_Days.h"
#include "core/Common_Query.h"
#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainForm.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Form.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Bill_View.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/General_Search.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "restaurant/Table_State.h"
#include "restaurant/Vela_Table.h"

namespace {

// The screen key used for this list's "Open" and "Delete" permission checks.
const char* kBillsKey = "Bills_List";

using os::Trim;

// Shows the no-permission message in the session's language and aborts the action, so callers need
// no return path.
[[noreturn]] void NoRight() { MsgAndAbort(LangText(kMsgNoPermission.ar, kMsgNoPermission.en)); }

bool ArabicSession() { return SessionIsArabic(); }

// Used to build engine-specific casts and LIKE conditions. Without a main module it falls back to
// SQLite.
db::Engine SessionEngine() {
    TUniMainModule* m = GetMainModule();
    return m ? m->Conn.Engine() : db::Engine::Sqlite;
}

// The floor plan services' database is used when they provide one. Otherwise one is built from the
// main module; it has a null connection when there is no module, which DeleteBill checks before
// writing.
TTableDb SessionDb() {
    const auto& services = FloorPlanServices();
    if (services.Db) return services.Db();
    TUniMainModule* m = GetMainModule();
    return TTableDb{m ? &m->Conn : nullptr, m ? m->UserInfo.User_id : 0, {}, WriteFailedQueryLog};
}

}  // namespace

TBillsList::TBillsList() : TDocListForm("BillsList", web::BiText("Bills List", "قائمة الفواتير"), "BillsList") {
    // Its one write is a bill's delete.
    SetMaybeStoredText(
        {"The connection to the database was lost while the bill was being deleted; it may have been deleted. Close "
         "the bills list and open it again to see the bills as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حذف الفاتورة، وقد تكون حُذفت. أغلق قائمة الفواتير وافتحها مرة أخرى لترى "
         "الفواتير كما حُفظت."});
    // The bar returns the buttons in the order they are listed here, so the indices below must
    // follow any reordering.
    const auto bar = AddButtonBar({{"btnAddNewCashInvoice", web::BiText("Add", "اضافة"), 80},
                                   {"btnEdit", web::BiText("Edit", "تعديل"), 80},
                                   {"btnDel", web::BiText("Delete", "حذف"), 80},
                                   {"btnPay", web::BiText("Payment", "تسديد"), 90},
                                   {"btnPrintAll", web::BiText("Print All", "طباعة فواتير المطعم"), 150},
                                   {"btnClose", web::BiText("Close", "خروج"), 80}});
    btnAddNewCashInvoice = bar[0];
    btnEdit = bar[1];
    btnDel = bar[2];
    btnPay = bar[3];
    btnPrintAll = bar[4];
    btnClose = bar[5];

    web::Panel* filters = AddFilterPanel();
    // Find stays on the first row at 800 px.
    const int next = AddCustomerFilter(4);
    TableID = AddFilter("TableID", web::BiText("Table ID", "الطاولة"), next, 90);
    BillID = AddFilter("BillID", web::BiText("Bill no.", "رقم الفاتورة"), 450, 90);
    // Only digits can be typed, so the bill filter is always a numeric prefix.
    BillID->SetCharFilter("0123456789");
    AddDateFilter("BillDate", web::BiText("Bill Date", "تاريخ الفاتورة"), 550);
    chCashCustomer = new web::CheckBox(filters, "chCashCustomer");
    chCashCustomer->SetBounds(4, 58, 260, 24);
    chCashCustomer->SetCaption(web::BiText("Show Cash Customer only", "اظهار العميل الكاش فقط"));
    AddFindButtons(708);
    AddFooter();

    db.setName("db");
    db.setReadOnly(true);
    db.addCalculatedField("sBillDate", db::FieldType::String, 20);
    db.addCalculatedField("sBillTime", db::FieldType::String, 20);
    // A Null or missing date or time is converted as 0.
    db.onCalcFields = [](db::DataSet& ds) {
        try {
            std::string date, time;
            const db::Field* d = ds.findField("Bill_date");
            const db::Field* t = ds.findField("Bill_time");
            IntDateToText(d && !d->isNull() ? d->value().toInt() : 0, date);
            IntTimeToText(t && !t->isNull() ? t->value().toInt() : 0, time);
            ds["sBillDate"].setAsString(date);
            ds["sBillTime"].setAsString(time);
        } catch (const std::exception&) {
            // A value that cannot be shown leaves the two texts as they are.
        }
    };
    // Pay and Delete follow the row under the cursor.
    db.afterScroll = [this](db::DataSet&) { UpdateRowButtons(); };

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    G->SetReadOnly(true);
    G->AddColumn("Bill_id", web::BiText("Bill ID", "رقم الفاتورة"), 90);
    G->AddColumn("sBillDate", web::BiText("Date", "التاريخ"), 110);
    G->AddColumn("sBillTime", web::BiText("Time", "الوقت"), 80);
    G->AddColumn("Unit_id", web::BiText("Table ID", "رقم الطاولة"), 90);
    G->AddColumn("CustomerNameA", web::BiText("Customer", "العميل"), 220);  // the Arabic name in both languages
    G->AddColumn("Total_Cost", web::BiText("Total Cost", "الاجمالى "), 110);
    G->AddColumn("Credits", web::BiText("Credits", "المسدد"), 110);
    G->AddColumn("Paid", web::BiText("Paid", "تم التسديد"), 70).checkMark = true;
    G->AddColumn("IsClosed", web::BiText("Is Closed", "الفاتورة مغلقة"), 90).checkMark = true;
    G->SetDataSet(&db);

    // All four buttons share Button_Click, which tells them apart by the sender.
    for (web::SpeedButton* b : {btnAddNewCashInvoice, btnEdit, btnDel, btnPay})
        b->OnClick = [this](web::Control& sender) { Button_Click(sender); };
    // A double click acts as Edit, including Edit's refusal of a table's bill.
    G->OnDblClick = [this](web::Control&) { Button_Click(*btnEdit); };
    // Each keystroke in the bill or table filter reloads the list at once.
    for (web::Edit* e : {BillID, TableID}) e->OnChange = [this](web::Control&) { LoadBillsList(); };
    BindListEvents(btnPrintAll, btnClose);
}

// Deleted bills are always excluded, and the conditions are added only for filters that are set.
// For example, bill "12" and table "T3" add a LIKE of the text of B.Bill_id against "12*" and
// U.Unit_id = 'T3', then ORDER BY B.Bill_id. Table_id is cast to text because Units are joined on
// the text Unit_id.
std::string TBillsList::BillsListSql() const {
    db::Engine engine = SessionEngine();
    std::string sql =
        "SELECT B.Bill_id, B.Bill_date, B.Bill_time, B.Total_Cost, B.Credits, B.Dues, B.Paid, B.IsClosed, "
        "B.deleted, C.Name_a As CustomerNameA, C.Name_e As CustomerNameE, secUsers.User_Name, U.Unit_id, "
        "B.Table_ID FROM ((Bill B LEFT JOIN Customers C ON B.Cust_id = C.Cust_id) LEFT JOIN Units U ON " +
        db::castText(engine, "B.Table_id", 15) + " = U.Unit_id) LEFT JOIN secUsers ON B.User_id = secUsers.User_id ";
    // Typed filters reach the statement only as quoted text.
    std::string where;
    // A walk-in bill is one whose Table_id is 0.
    if (chCashCustomer->Checked()) AddCondition("B.Table_id = 0", where);
    std::string bill = Trim(BillID->Text());
    if (!bill.empty())
        AddCondition(db::likeCondition(engine, db::castText(engine, "B.Bill_id", 15), bill + "*"), where);
    if (PickedDate > 0) AddCondition("B.Bill_date = " + std::to_string(PickedDate), where);
    std::string name = CustomerName->Text();
    // The name may appear anywhere in the customer name. An Arabic session searches the Arabic
    // name column, any other session the English one.
    if (!Trim(name).empty())
        AddCondition(db::likeCondition(engine, ArabicSession() ? "C.Name_a" : "C.Name_e", "*" + name + "*"), where);
    std::string table = Trim(TableID->Text());
    if (!table.empty()) AddCondition("U.Unit_id = " + db::quote(table), where);
    sql += "Where (B.Deleted = 0)";
    if (!where.empty()) sql += " And " + where;
    return sql + " ORDER BY B.Bill_id";
}

// Answers 0 when no row is current or its id is Null. DeleteBill refuses 0.
int TBillsList::CurrentBillId() const {
    if (!db.active() || db.isEmpty()) return 0;
    const db::Field* f = db.findField("Bill_id");
    return (!f || f->isNull()) ? 0 : f->value().toInt();
}

void TBillsList::LoadBillsList() {
    // The bill under the cursor before the reload, so the same bill can be found again afterwards.
    int current = CurrentBillId();
    try {
        // Filtered by nothing but the day or the walk-in bills, the list's count and totals are
        // the kept day totals' (a few rows a day) rather than a pass over every listed bill.
        TUniMainModule* m = GetMainModule();
        db::Connection* c = m ? m->Conn.Connection() : nullptr;
        // The kept totals depend only on the day and the walk-in checkbox, so they are used only
        // while no text filter is typed. They are set before the query opens.
        if (c && Trim(BillID->Text()).empty() && Trim(TableID->Text()).empty() && Trim(CustomerName->Text()).empty()) {
            try {
                const TBillDayTotals kept = ReadBillDayTotals(
                    *c, PickedDate > 0 ? std::optional<int>(PickedDate) : std::nullopt, chCashCustomer->Checked());
                db.setKnownTotals(
                    {kept.Bills, {{"Total_Cost", kept.Total_cost}, {"Credits", kept.Credits}, {"Dues", kept.Dues}}});
            } catch (const db::DbError& e) {
                // On failure the known totals are left unset and the dataset counts its own rows.
                WriteFailedQueryLog("Bill_days: " + std::string(e.what()));  // the list counts its rows itself
            }
        }
        OpenClientQuery(db, BillsListSql(), true);
        db::Money sum = db.active() ? db.sum("Total_Cost") : db::Money();
        ShowTotal(sum);
        // If the remembered bill, say 57, is no longer listed (or nothing was current), the cursor
        // goes to the first row.
        if (db.active() && !db.isEmpty() && !(current > 0 && db.locate("Bill_id", db::Variant(current)))) db.first();
    } catch (const os::EAbort&) {
        // An abort passes through untouched. Any other error is shown, and the list stays as the
        // failed open left it.
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
    // Clears the total's caption when the query did not open.
    if (!db.active()) SumTotalCost->SetCaption("");
    UpdateRowButtons();
    G->Invalidate();
}

void TBillsList::ClearOwnFilters() {
    for (web::Edit* e : {TableID, BillID}) e->SetText("");
}

void TBillsList::UpdateRowButtons() {
    bool has = db.active() && !db.isEmpty();
    // Payment is possible only while the credits differ from the total. Null amounts count as 0,
    // so a bill with total 0 and Null credits has nothing to pay.
    btnPay->SetEnabled(has && BillAmount(db, "Credits") != BillAmount(db, "Total_Cost"));
    const db::Field* deleted = has ? db.findField("deleted") : nullptr;
    btnDel->SetEnabled(has && !(deleted && !deleted->isNull() && deleted->value().toInt() != 0));
}

// Answers true only when this call marked the bill. It answers false when the user declines, when
// there is no connection, or when the bill was already deleted. It aborts on a missing right, a
// zero id, or existing vouchers.
bool TBillsList::DeleteBill(int BillId) {
    if (!CheckPermission(kBillsKey, "Delete")) NoRight();
    if (BillId <= 0) MsgAndAbort(LangText("يجب تحديد رقم الفاتورة .", "Bill number must be specified."), this);
    // Vouchers keep the bill's history, cancelled ones too.
    if (DbCount("Vouchers", "Bill_id = " + std::to_string(BillId)) > 0)
        MsgAndAbort(LangText("لا يمكن حذف الفاتورة لوجود سندات مالية عليها.",
                             "Can't delete this Bill, because there are vouchers to it."),
                    this);
    std::string question = LangText("سيتم حذف الفاتورة رقم (@).", "Bill number (@) will be deleted.");
    // The first '@' is replaced by the id, e.g. "Bill number (42) will be deleted."
    if (auto at = question.find('@'); at != std::string::npos) question.replace(at, 1, std::to_string(BillId));
    if (!Sure(question, false)) return false;

    TTableDb tdb = SessionDb();
    if (!tdb.Conn || !tdb.Conn->Connection()) return false;
    db::Connection& c = *tdb.Conn->Connection();
    const std::string id = std::to_string(BillId);
    // The ledger reversal, the mark and the freed table are one change: all of it or none. The
    // mark comes first and takes only a bill not deleted yet, so that a bill deleted twice (by
    // two users at once, or again from a list shown before a delete cut at its commit) has its
    // total reversed once; on PostgreSQL the second waits for the first's row until it ends.
    bool marked = false;
    db::PostScope::run(c, [&] {
        // No row updated means the bill was deleted already. Returning leaves marked false and
        // writes nothing more.
        if (c.execute("Update Bill set Deleted = 1 Where Bill_id = " + id + " And Deleted = 0") == 0) return;
        TBill bill;
        bill.GetBillInfo(tdb, BillId);
        // The costs are recalculated before the reversal, so the ledger is reversed by the bill's
        // current total.
        bill.RecalcBillCosts(tdb);
        if (!DoUpdateCustLedger(db::Money::fromInt(bill.Customer_ID), bill.Bill_date, -bill.Total_Cost, db::Money()))
            throw os::EAbort();
        if (bill.Table_id > 0) {
            // The table is freed only while it still holds this bill.
            c.execute("Update Units set Status_id = 0, Bill_id = -1 Where " + UnitsKeyCondition(bill.Table_id) +
                      " And Bill_id = " + id);
            PublishTable(tdb, bill.Table_id);
        }
        marked = true;
    });
    // The list was stale, so it is reloaded to drop the row that was already deleted.
    if (!marked) {
        ShowMsg(
            StrReplace(LangText("الفاتورة رقم (@) محذوفة من قبل.", "Bill number (@) was deleted already."), "@", id, 0),
            this);
        LoadBillsList();
    }
    return marked;
}

void TBillsList::Button_Click(web::Control& Sender) {
    if (&Sender == btnAddNewCashInvoice) {
        TBill bill;
        // Id 0 opens the walk-in form on a new bill. The list reloads after the form returns so
        // the new bill appears.
        bill.Bill_id = 0;
        ShowRestInvoiceCash(bill);
        LoadBillsList();
    } else if (&Sender == btnEdit) {
        if (!db.active() || db.isEmpty()) return;
        const db::Field* unit = db.findField("Unit_id");
        if (unit && !unit->isNull() && !Trim(unit->asString()).empty()) return;  // a table's bill opens from its table
        TBill bill;
        // Edit reads the bill fresh by its id rather than taking the listed values.
        bill.GetBillInfo(SessionDb(), CurrentBillId());
        ShowRestInvoiceCash(bill);
    } else if (&Sender == btnPay) {
        // Rechecks the same condition that enables Pay, so a click on a fully paid row does
        // nothing.
        if (!db.active() || db.isEmpty() || BillAmount(db, "Credits") == BillAmount(db, "Total_Cost")) return;
        int id = CurrentBillId();
        TTableDb tdb = SessionDb();
        TBill bill;
        bill.GetBillInfo(tdb, id);
        // The voucher is decided on the bill as its vouchers make it now, not on the listed row.
        bill.RecalcBillCosts(tdb);
        // The amount offered is the recalculated dues.
        ShowPaymentForBill(bill, bill.Dues);
        // Returns the cursor to the paid bill.
        db.locate("Bill_id", db::Variant(id));
    } else if (&Sender == btnDel) {
        if (!CheckPermission(kBillsKey, "Delete")) NoRight();
        int id = CurrentBillId();
        TBill bill;
        // The bill is read before the delete to learn its table, whose tile on the main form is
        // refreshed afterwards.
        bill.GetBillInfo(SessionDb(), id);
        if (!DeleteBill(id)) return;
        if (bill.Table_id > 0)
            if (TMainForm* main = GetMainForm())
                if (TVelaTable* tile = main->FindTableById(bill.Table_id)) RefreshTile(SessionDb(), *tile);
        LoadBillsList();
    }
}

void ShowBillsList() {
    if (!CheckPermission(kBillsKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TBillsList>();
    // The filters are cleared at every opening, so the list always opens unfiltered.
    f.ClearBillsFilters();
    f.Show();
}
