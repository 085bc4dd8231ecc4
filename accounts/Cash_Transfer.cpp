/*
 * Implements the transfer entry form and the day list of transfers. The entry form opens its
 * dataset on an empty query and inserts one row, which NewRecord fills with defaults. The edits,
 * pickers and time picker write into that row, and ShowRecord copies it back into the controls
 * under the showing_ flag so that their change handlers do not write back. Save posts the row
 * through PostVoucher. BeforePost then checks the users, amount, date and the giver's cash,
 * numbers the row, inserts the draw and deposit vouchers and stores their ids in the row. The day
 * list reloads one day's rows, joined to both users' names, when it opens, is activated, steps a
 * day, picks a date or a new transfer form closes.
 */
#include "accounts/Cash_Transfer.h"

#include <exception>

#include "accounts/Cash_Book_Day.h"
#include "accounts/Day_Sheet.h"
#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Controls.h"
#include "complib/Control_Builders.h"
#include "complib/MsgTables.h"
#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "restaurant/Table_Db.h"

namespace {

using db::Money;

// Items read through Msg(n): 1 is the deleted status text, 2 a bad amount, 3 too little cash, 4 a
// missing user and 5 the same user on both sides.
constexpr MsgDef kNewTransferMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted"},
    {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
    {3, "الرصيد المتاح بالصندوق لايكفي.", "Not enough cash to draw."},
    {4, " رقم المستخدم غير صحيح", "InValid From user  or To user."},
    {5, "لا يمكن عمل تحويل نقدى لنفس المستخدم.", "Cann't Transfer cash to the same user."},
};
// Registered during static initialisation; the constructor's (void)kRegistered keeps the name
// referenced.
const bool kRegistered = RegisterMsgTable("TNewCashTransfer.Fx", kNewTransferMessages);

// The rights key checked for the entry form's Open, Add and Edit rights.
const char* const kNewKey = "New_Cash_Transfer";

// A user id of 0 or less, such as a side not yet picked, gives an empty name without a database
// lookup.
std::string UserName(int UserId) {
    return UserId > 0 ? DbLookup("secUsers", "User_name", "User_id=" + std::to_string(UserId)).toString()
                      : std::string();
}

// One half of a transfer as a cash voucher of the user: a draw (4) or a deposit (3) of Amount.
int InsertTransferVoucher(db::Connection& c, int Type, const db::DataSet& t, int User, const std::string& Remarks) {
    // The id is asked of DbNextID within the vouchers of this Type only, so draw and deposit
    // numbers run separately.
    const int id = DbNextID("Vouchers", "Voucher_id", "Voucher_type=" + std::to_string(Type)).toInt();
    const Money amount = t["Amount"].asCurrency();
    // The amount goes to Debits for a draw (4) and to Credits for a deposit (3), the same sides
    // VoucherAmount in the ledger module reads. Pay_method 0 puts both vouchers in the cash box,
    // and Is_Transfer 1 makes DeleteVoucher refuse them. For example, 500 from user 7 gives a draw
    // row of user 7 with Debits 500 and Credits 0.
    c.execute(
        "Insert Into Vouchers (Voucher_id , Voucher_type , Voucher_date , Voucher_time , Debits , Credits , "
        "Pay_method , User_id , Deleted , Is_Transfer , Remarks ) Values (?, ?, ?, ?, ?, ?, 0, ?, 0, 1, ?)",
        {id, Type, t["Transfer_date"].asInteger(), t["Transfer_time"].asInteger(), Type == 4 ? amount : Money(),
         Type == 3 ? amount : Money(), User, Remarks});
    // The caller stores this id in the row's Voucher_ID_From or Voucher_ID_To.
    return id;
}

}  // namespace

// ---- the entry form ----------------------------------------------------------------------

TNewCashTransfer::TNewCashTransfer() : web::Form("NewCashTransfer"), Fx("NewCashTransfer", "Fx", kNewTransferMessages) {
    (void)kRegistered;
    SetCaption(web::BiText("  New Cash Transfer", "  سند تحويل مالية "));
    SetBounds(0, 0, 600, 330);
    BuildControls();

    // The two balance fields are calculated fields filled by CalcFields, shown as whole amounts
    // ("#,#").
    db = std::make_unique<Tx60ADODataSet>();
    db->setName("db");
    db->OwnerName = "NewCashTransfer";
    db->addCalculatedField("DeletedStatus", db::FieldType::String, 50);
    db->addCalculatedField("CurCashAmountTo", db::FieldType::Currency).setDisplayFormat("#,#");
    db->addCalculatedField("CurCashAmountFrom", db::FieldType::Currency).setDisplayFormat("#,#");
    db->onNewRecord = [this](db::DataSet&) { NewRecord(); };
    // The edit right is checked first, so a user without it gets the permission message instead of
    // the saved-transfer one.
    db->beforeEdit = [this](db::DataSet&) {
        if (!CheckPermission(kNewKey, "Edit"))
            TranslatedMsgAndAbort("You do not have permission to do this task", this);
        // Its two vouchers are written: changing the row alone would part it from them.
        MsgAndAbort(LangText("لا يمكن تعديل تحويل تم حفظه.", "A saved transfer cannot be changed."), this);
    };
    db->beforePost = [this](db::DataSet&) { BeforePost(); };
    // After a save the data panel is disabled, so the saved transfer stays on screen read-only.
    db->afterPost = [this](db::DataSet&) {
        UpdateActionButtons(*this);
        DataPanel->SetEnabled(false);
    };
    // The form holds only the one inserted row, so cancelling it leaves nothing to show and the
    // form closes.
    db->afterCancel = [this](db::DataSet&) { Close(); };
    db->afterScroll = [this](db::DataSet&) {
        UpdateActionButtons(*this);
        ShowRecord();
    };
    db->onCalcFields = [this](db::DataSet&) { CalcFields(); };
    AddDataSet(*db);
    AddMsgHolder(Fx);

    // A session without a voucher user closes the form as soon as it is created.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (VoucherSessionUser() == 0) Close();
    };
}

// Closes the dataset discarding the row, so closing the form with an unsaved insert writes
// nothing.
TNewCashTransfer::~TNewCashTransfer() { CloseDiscardingQuietly(db.get()); }

void TNewCashTransfer::BuildControls() {
    TSheetToolBar tools(*this);
    btnSave_db = tools.Add("btnSave_db", {"Save", "حفظ"}, 130);
    btnCancel_db = tools.Add("btnCancel_db", {"Cancel", "إلغاء"}, 130);
    btnClose = tools.Add("btnClose", {"Close", "إغلاق"}, 130);
    btnSave_db->OnClick = [this](web::Control&) { Save(); };
    btnCancel_db->OnClick = [this](web::Control&) {
        if (db->active() && db->inEditMode()) db->cancel();
    };
    btnClose->OnClick = [this](web::Control&) { SetModalResult(web::mrOk); };
    WorksOverRefusal(btnCancel_db);
    WorksOverRefusal(btnClose);

    // Every editable control sits on this panel, so disabling it after a save freezes them all at
    // once.
    DataPanel = new web::Panel(this, "DataPanel");
    DataPanel->SetBounds(0, 40, 600, 250);
    web::Panel* p = DataPanel;
    NewLabelAt(p, "lblTransfer_id", {"Transfer no.:", "رقم السند :"}, {10, 10, 120, 22});
    xTransfer_id = NewEditAt(p, "xTransfer_id", {130, 10, 120, 24});
    xTransfer_id->SetReadOnly(true);
    NewLabelAt(p, "lblTransfer_date", {"Date :", "التاريخ :"}, {10, 42, 120, 22});
    eTransfer_date = NewEditAt(p, "eTransfer_date", {130, 42, 120, 24});
    xTransfer_date = NewVoucherDateButton(p, "xTransfer_date", "Transfer_date", 254, 42);
    NewLabelAt(p, "lblTime", {"Time :", "الوقت :"}, {310, 42, 120, 22});
    TransferTime = new web::DateTimePicker(p, "TransferTime");
    TransferTime->SetBounds(410, 42, 120, 24);
    SetupDatePicker(*TransferTime, false);

    // One row per side: the user button, the chosen user's name and the user's cash box.
    auto side = [p](const char* suffix, web::BiText caption, const char* button, const char* nameLabel,
                    const char* cashLabel, int top, web::Button*& pick, web::Label*& name, web::Label*& cash) {
        // The suffix builds the label names, for example "lblFrom" and "lblCashFrom" for the
        // giving side.
        NewLabelAt(p, (std::string("lbl") + suffix).c_str(), std::move(caption), {10, top, 120, 22});
        pick = new web::Button(p, button);
        pick->SetCaption("...");
        pick->SetBounds(130, top, 30, 24);
        name = NewLabelAt(p, nameLabel, "", {166, top, 120, 22});
        name->SetWidth(200);
        NewLabelAt(p, (std::string("lblCash") + suffix).c_str(), {"Cash :", "الرصيد :"}, {380, top, 120, 22});
        cash = NewLabelAt(p, cashLabel, "", {460, top, 120, 22});
    };
    // The giving side's row sits at 78 and the receiving side's at 110, each with its own picker,
    // name label and balance label.
    side("From", {"From  :", "تحويل من  :"}, "xUser_ID_From", "x11Label1", "CurCashAmountFrom", 78, xUser_ID_From,
         x11Label1, CurCashAmountFrom);
    side("To", {"To  :", "تحويل إلى  :"}, "xUser_ID_To", "x11Label2", "CurCashAmountTo", 110, xUser_ID_To, x11Label2,
         CurCashAmountTo);

    NewLabelAt(p, "lblAmount", {"Amount :", "المبلغ :"}, {10, 146, 120, 22});
    xAmount = NewEditAt(p, "xAmount", {130, 146, 120, 24});
    SetAmountChars(xAmount);
    NewLabelAt(p, "lblRemarks", {"Remarks :", "بيـــان :"}, {10, 178, 120, 22});
    xRemarks = NewEditAt(p, "xRemarks", {130, 178, 400, 24});
    // Remarks are limited to 100 characters.
    xRemarks->SetMaxLength(100);
    // Placed on the form itself, below the panel (which ends at 290), and not on DataPanel.
    xDeletedStatus = NewLabelAt(this, "xDeletedStatus", "", {10, 296, 120, 22});

    BindEdit(eTransfer_date, "Transfer_date");
    BindEdit(xAmount, "Amount");
    BindEdit(xRemarks, "Remarks");
    xTransfer_date->OnClick = [this](web::Control&) { PickDate(); };
    xUser_ID_From->OnClick = [this](web::Control&) { PickUser(true); };
    xUser_ID_To->OnClick = [this](web::Control&) { PickUser(false); };
    // The time is stored as an integer. Changes are ignored while ShowRecord fills the controls
    // (showing_) or while the dataset is closed.
    TransferTime->OnChange = [this](web::Control&) {
        if (showing_ || !db->active()) return;
        db->edit();
        (*db)["Transfer_time"].setValue(TransferTime->TimeInt());
    };
}

// Each bound edit writes its text into Field on every change. For a currency field, non-empty text
// that does not parse as money is handed to RefuseTypedText with message 2 before the row is
// edited.
void TNewCashTransfer::BindEdit(web::Edit* Edit, const char* Field) {
    Edit->SetBindingHint(Field);
    Edit->OnChange = [this, Edit, Field](web::Control&) {
        if (showing_ || !db->active()) return;
        db::Field& f = (*db)[Field];
        if (f.type() == db::FieldType::Currency && !Edit->Text().empty() && !Money::parse(Edit->Text()))
            RefuseTypedText(*Edit, Msg(2), this);
        db->edit();
        // The date text is converted by VoucherDateValue. An emptied non-string field becomes null
        // instead of being set from "": clearing Amount leaves it null, which BeforePost reads as
        // 0 and refuses with message 2.
        if (std::string(Field) == "Transfer_date") f.setValue(VoucherDateValue(Edit->Text()));
        else if (Edit->Text().empty() && f.type() != db::FieldType::String) f.clear();
        else f.setEditText(Edit->Text());
        // Redisplays the whole row, so the typed text comes back in the field's own formatting.
        ShowRecord();
    };
}

std::string TNewCashTransfer::Msg(int Item) const { return Fx.GetItem(Item); }

// Any dataset already open is closed discarding its changes. The form's size is then fixed and the
// panel enabled, so the form can be reused for a second transfer after a save. An open that fails
// returns quietly. EAbort passes on, and other errors are shown prefixed with the form's name.
void TNewCashTransfer::OpenNewTransfer() {
    CloseDiscarding(*db);
    SetMinSize(Width(), Height());
    SetFixed(true);
    DataPanel->SetEnabled(true);
    try {
        // "(1=0)" matches no rows: the query only supplies the columns for the insert, and the
        // insert runs NewRecord.
        if (!OpenClientQuery(*db, "Select * From CashTransfer Where (1=0)", false)) return;
        db->insert();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e, Name() + ": "), this);
        return;
    }
    ShowRecord();
    UpdateActionButtons(*this);
}

// The defaults are now for date and time, Amount 0 (not null) and the session's voucher user. The
// four ids are set to 0, so BeforePost refuses with message 4 until both users are picked.
void TNewCashTransfer::NewRecord() {
    const TDateTimeInts now = NowAsDateTimeInts();
    db::DataSet& d = *db;
    d["Transfer_date"].setValue(now.Date);
    d["Transfer_time"].setValue(now.Time);
    d["Amount"].setValue(Money());
    d["User_id"].setValue(VoucherSessionUser());
    for (const char* f : {"User_ID_From", "User_ID_To", "Voucher_ID_From", "Voucher_ID_To"}) d[f].setValue(0);
    d["Deleted"].setValue(false);
}

// Each side's balance is the user's cash box up to and including the transfer date, or today while
// the date is 0, rounded to a whole amount. For example, 1234.60 shows as 1235. A side with no
// user shows 0 without a query.
void TNewCashTransfer::CalcFields() {
    db::DataSet& d = *db;
    d["DeletedStatus"].setValue(d["Deleted"].asBoolean() ? Msg(1) : std::string());
    int date = d["Transfer_date"].asInteger();
    if (date == 0) date = NowAsDateTimeInts().Date;
    for (auto [user, field] :
         {std::pair{"User_ID_From", "CurCashAmountFrom"}, std::pair{"User_ID_To", "CurCashAmountTo"}}) {
        const int id = d[user].asInteger();
        d[field].setValue(id > 0 ? CashBalanceAt(id, date).rounded(0) : Money());
    }
}

// showing_ stays set while this scope lives, which keeps the controls' change handlers from
// writing back into the row. When the dataset is closed, or empty and not editing, every control
// is cleared.
void TNewCashTransfer::ShowRecord() {
    const TShowingScope showing(showing_);
    db::DataSet& d = *db;
    const bool has = d.active() && (d.inEditMode() || !d.isEmpty());
    // The number stays blank on a new row until the post assigns Transfer_id.
    xTransfer_id->SetText(has && d["Transfer_id"].asInteger() > 0 ? d["Transfer_id"].asString() : std::string());
    eTransfer_date->SetText(has ? VoucherDateText(d["Transfer_date"].value()) : std::string());
    TransferTime->SetTimeInt(has ? d["Transfer_time"].asInteger() : 0);
    xAmount->SetText(has && !d["Amount"].isNull() ? d["Amount"].asString() : std::string());
    xRemarks->SetText(has ? d["Remarks"].asString() : std::string());
    x11Label1->SetCaption(has ? UserName(d["User_ID_From"].asInteger()) : std::string());
    x11Label2->SetCaption(has ? UserName(d["User_ID_To"].asInteger()) : std::string());
    CurCashAmountFrom->SetCaption(has ? CashBookFigure(d["CurCashAmountFrom"].asCurrency()) : std::string());
    CurCashAmountTo->SetCaption(has ? CashBookFigure(d["CurCashAmountTo"].asCurrency()) : std::string());
    xDeletedStatus->SetCaption(has ? d["DeletedStatus"].asString() : std::string());
}

// The picked name is not kept: ShowRecord looks the name up again from the id.
void TNewCashTransfer::SetUser(bool From, int UserId, const std::string&) {
    if (!db->active()) return;
    db->edit();
    (*db)[From ? "User_ID_From" : "User_ID_To"].setValue(UserId);
    ShowRecord();
}

// The search lists the users whose Parent_id is above 0. Only an OK result changes the side.
void TNewCashTransfer::PickUser(bool From) {
    ShowGeneralSearch(
        [this, From](web::Form& sender, int result) {
            auto& search = static_cast<TGeneralSearch&>(sender);
            if (result == web::mrOk) SetUser(From, search.ResultId, search.ResultName);
        },
        {.Query = {.BaseSQL = "Select secUsers.User_id , secUsers.User_name   From secUsers where Parent_id>0 ",
                   .KeyField = "User_id",
                   .NameField = "User_name",
                   .SearchFields = "User_name"},
         .Column0Title = "#",
         .Column1Title = LangText("اسم المستخدم", " User Name")});
}

// The picked date goes into the row only while the dataset is open.
void TNewCashTransfer::PickDate() {
    PickCalendarDate([this](int Date) {
        if (!db->active()) return;
        db->edit();
        (*db)["Transfer_date"].setValue(Date);
        ShowRecord();
    });
}

// Every check comes before any write, and each MsgAndAbort stops the post. A refusal therefore
// leaves no voucher and no row: for example, giver 7 and receiver 7 stops at message 5.
void TNewCashTransfer::BeforePost() {
    db::DataSet& d = *db;
    // A number is drawn only for an insert.
    if (d.state() == db::DataSetState::Insert)
        d["Transfer_id"].setValue(DbNextID("CashTransfer", "Transfer_id", "").toInt());
    const int from = d["User_ID_From"].asInteger(), to = d["User_ID_To"].asInteger();
    if (from <= 0 || to <= 0) MsgAndAbort(Msg(4), this);
    if (from == to) MsgAndAbort(Msg(5), this);
    // A null amount counts as 0, so an empty, zero or negative amount is refused with message 2.
    const Money amount = d["Amount"].isNull() ? Money() : d["Amount"].asCurrency();
    if (amount <= Money()) MsgAndAbort(Msg(2), this);
    const int date = d["Transfer_date"].asInteger();
    if (!IsValidDateInt(date)) MsgAndAbort(InvalidDateMessage(), this);
    // Checked as a new cash draw (type 4) of the giver with no old voucher. It aborts if the
    // giver's cash on that date, or on any later day with vouchers, would go below zero. For
    // example, a balance of 300 and a transfer of 500 leave -200 and are refused.
    ValidateCashLedger(from, date, 0, amount, Money(), 4, true);

    // Inside the save's transaction: a voucher that cannot be written undoes the whole transfer.
    db::Connection& c = *VoucherSession().Conn.Connection();
    // The draw's remark names the receiver, and the deposit's remark names the giver.
    const std::string fromName = UserName(from), toName = UserName(to);
    // The voucher ids are set on the row before the post completes, so the row is written with
    // both links.
    d["Voucher_ID_From"].setValue(InsertTransferVoucher(c, 4, d, from, "تحويل إلى المستخدم " + toName));
    d["Voucher_ID_To"].setValue(InsertTransferVoucher(c, 3, d, to, "تحويل من المستخدم " + fromName));
}

// Does nothing unless the row is being edited. The callback given to PostVoucher shows message 2
// and aborts.
void TNewCashTransfer::Save() {
    if (!db->active() || !db->inEditMode()) return;
    PostVoucher(*db, [this] { MsgAndAbort(Msg(2), this); });
    ShowRecord();
}

// OnClosed runs when the modal form closes, whatever its result, so the list reloads even when
// nothing was saved.
void ShowNewCashTransfer(const std::function<void()>& OnClosed) {
    if (!CheckPermission(kNewKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->NewForm<TNewCashTransfer>();
    f.OpenNewTransfer();
    f.ShowModal([OnClosed](web::Form&, int) {
        if (OnClosed) OnClosed();
    });
}

// ---- the day list ------------------------------------------------------------------------

TCashTransfer::TCashTransfer() : web::Form("CashTransfer") {
    SetCaption(web::BiText(" Transfer Vouchers", "تحويلات مالية"));
    SetBounds(0, 0, 900, 560);
    // The list frees itself when closed, so ShowCashTransfer finds no form of that name afterwards
    // and creates a new one.
    SetFreeOnClose(true);

    db = std::make_unique<Tx60ADODataSet>();
    db->setName("db");
    db->OwnerName = "CashTransfer";
    db->addCalculatedField("sTransferDate", db::FieldType::String, 20);
    // Turns the integer Transfer_date into display text for the grid's date column.
    db->onCalcFields = [this](db::DataSet& d) {
        std::string text;
        IntDateToText(d["Transfer_date"].asInteger(), text);
        d["sTransferDate"].setValue(text);
    };
    AddDataSet(*db);

    TSheetToolBar tools(*this);
    btnNew = tools.Add("btnNew", {"New", "جديد"});
    btnDate = tools.Add("btnDate", {"Date", "التاريخ"});
    btnPrior = tools.Add("btnPrior", {"Prior", "السابق"});
    btnNext = tools.Add("btnNext", {"Next", "التالي"});
    btnPrint = tools.Add("btnPrint", {"Print", "طباعة"});
    btnClose = tools.Add("btnClose", {"Close", "إغلاق"});
    btnNew->OnClick = [this](web::Control&) { NewTransfer(); };
    btnPrior->OnClick = [this](web::Control&) { StepDay(-1); };
    btnNext->OnClick = [this](web::Control&) { StepDay(1); };
    // The picked date becomes Day and the list reloads on it.
    btnDate->OnClick = [this](web::Control&) {
        PickCalendarDate([this](int Date) {
            Day = Date;
            LoadCashTransferDay();
        });
    };
    btnPrint->OnClick = [this](web::Control&) { Print(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };

    auto* info = new web::Panel(this, "InfoPanel");
    info->SetAlign(web::Align::Top);
    info->SetHeight(32);
    DateName = new web::Label(info, "DateName");
    DateName->SetBounds(8, 5, 420, 22);
    SelectedUser = new web::Label(info, "SelectedUser");
    SelectedUser->SetBounds(440, 5, 300, 22);
    // Set only here, to all users; Print passes its caption to the report.
    SelectedUser->SetCaption(web::BiText("All Users", "كل المستخدمين"));

    // UserNameFrom and UserNameTO are the aliases given in LoadCashTransferDay's query.
    G = NewSheetGrid(*this, *db,
                     {{"Transfer_id", {"No.", "الرقم"}, 70},
                      {"sTransferDate", {"Date", "التاريخ"}, 100},
                      {"UserNameFrom", {"From User", "من المستخدم"}, 170},
                      {"Voucher_ID_From", {"Draw ID", "رقم السحب"}, 90},
                      {"UserNameTO", {"To User", "إلى المستخدم"}, 170},
                      {"Voucher_ID_To", {"Deposit ID", "رقم الإيداع"}, 90},
                      {"Amount", {"Amount", "المبلغ"}, 120}});

    // Day starts as today's date. A session without a voucher user closes the list before any
    // load.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (VoucherSessionUser() == 0) {
            Close();
            return;
        }
        Day = NowAsDateTimeInts().Date;
        LoadCashTransferDay();
    };
    // Reloads on activation, so transfers saved while the list was in the background appear. Day
    // is 0 only before OnCreate has run.
    OnActivate = [this](web::Form&) {
        if (Day != 0) LoadCashTransferDay();
    };
}

TCashTransfer::~TCashTransfer() {
    if (db) db->close();
}

// The left joins keep a transfer listed with an empty name when its user row is missing. Rows come
// in transfer number order. EAbort passes on, and other errors are shown while the list keeps its
// previous content.
void TCashTransfer::LoadCashTransferDay() {
    std::string where;
    AddCondition("CashTransfer.Transfer_date=" + std::to_string(Day), where);
    try {
        OpenClientQuery(*db,
                        "Select CashTransfer.*, FrUser.User_name as UserNameFrom , ToUser.User_name as UserNameTO "
                        "From (CashTransfer Left join secUsers FrUser on (CashTransfer.User_ID_From = FrUser.User_id)) "
                        "Left join secUsers ToUser on (CashTransfer.User_ID_To = ToUser.User_id) Where " +
                            where + " Order By CashTransfer.Transfer_id",
                        true);
        // The money format is applied again after every open.
        ShowMoneyFields(*db, {"Amount"});
        G->Invalidate();
        DateName->SetCaption(DayHeader(Day, " "));
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

// Days may be negative; IncDayInt moves the integer date.
void TCashTransfer::StepDay(int Days) {
    Day = IncDayInt(Day, Days);
    LoadCashTransferDay();
}

// Without the Add right the request aborts. The list reloads when the entry form closes.
void TCashTransfer::NewTransfer() {
    if (!CheckPermission(kNewKey, "Add")) TranslatedMsgAndAbort("You do not have permission to do this task", this);
    ShowNewCashTransfer([this] { LoadCashTransferDay(); });
}

// SelectedUser and DateName go to the report in the current reading direction's language, and the
// grid's dataset is bound as its data. Any failure ends the print quietly.
void TCashTransfer::Print() {
    try {
        report::Report rep;
        if (!LoadReport(rep, "CashTransfer", -1)) return;
        rep.SetVariable("SelectedUser", IsRightToLeft() ? SelectedUser->Caption().ar : SelectedUser->Caption().en);
        rep.SetVariable("DateName", DateName->Caption().Pick(IsRightToLeft()));
        rep.BindDataset("frxDBDataset1", std::make_shared<report::DataSetSource>(*db));
        report::PreparedReport prepared = rep.Prepare();
        PrintReceipt(prepared);
    } catch (const std::exception&) {
        // A print that fails leaves the list as it was.
    }
}

// A list already open is brought to the front before the right is checked, so only a new opening
// needs the Open right of Cash_Transfer.
void ShowCashTransfer() {
    web::Session* s = web::CurrentSession();
    if (!s) return;
    if (web::Form* open = s->FindForm("CashTransfer")) {
        open->BringToFront();
        return;
    }
    if (!CheckPermission("Cash_Transfer", "Open")) return;
    s->NewForm<TCashTransfer>().Show();
}
