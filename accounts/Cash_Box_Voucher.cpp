#include "accounts/Cash_Box_Voucher.h"

#include <exception>

#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Controls.h"
#include "complib/T11_Dates.h"
#include "core/Common_Controls.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "platform/os/Abort.h"
#include "platform/web/Session.h"
#include "restaurant/Table_Db.h"

namespace {

using db::Money;

constexpr MsgDef kDepositMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted."},
    {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
};
constexpr MsgDef kDrawMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted."},
    {2, "الميلغ المسدد غير صحيح.", "Incorrect amount of money."},
    {3, "الرصيد المتاح بالصندوق لا يكفي.", "Not enough cash to draw."},
    {4, "رصيد المستحدم في الصندوق لا يكفي لسحب هذا المبلغ.", "Not enough cash to draw."},
};
constexpr MsgDef kChequeCardMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted."},
    {2, "الميلغ المسدد غير صحيح.", "Incorrect amount of money."},
    {3, "الرصيد المتاح بالصندوق لا يكفي.", "Not enough cash to draw."},
    {4, "رصيد المستحدم في الصندوق لا يكفي لسحب هذا المبلغ.", "Not enough cash to draw."},
    {5, "التاريخ غير صحيح.", "InValid date."},
};
const bool kRegistered = RegisterMsgTable("TCashDeposit.Fx", kDepositMessages) &&
                         RegisterMsgTable("TCashDraw.Fx", kDrawMessages) &&
                         RegisterMsgTable("TChequeDraw.Fx", kChequeCardMessages) &&
                         RegisterMsgTable("TCreditCardDraw.Fx", kChequeCardMessages);

std::string Num(long long n) { return std::to_string(n); }

}  // namespace

const TCashBoxKind kCashDepositVoucher{3,           TCashBox::Cash, true,      "Cash_Deposit",  "CashDeposit",
                                       {"Cash deposit", "إيداع نقدي بالصندوق"}, "Credits", "xCredits",
                                       "CurCashAmount", false,         0,         "Rep403",        kDepositMessages};
const TCashBoxKind kCashDrawVoucher{4,           TCashBox::Cash, false,      "Cash_Draw",     "CashDraw",
                                    {"Cash draw", "سحب نقدي من الصندوق"}, "Debits", "xDebits",
                                    "CurCashAmount", true,          0,          "Rep404",        kDrawMessages};
const TCashBoxKind kChequeDrawVoucher{9,           TCashBox::Cheque, false,     "Cheque_Draw",  "ChequeDraw",
                                      {"Cheque draw", "سند سحب شيكات"}, "Debits", "xDebits",
                                      "CurChequeAmount", false,        5,         "Rep405",       kChequeCardMessages};
const TCashBoxKind kCreditCardDrawVoucher{10,          TCashBox::Card, false,          "CreditCard_Draw",
                                          "CreditCardDraw", {"Credit Card draw", "سند سحب كارت إئتمان"},
                                          "Debits",    "xDebits",      "CurCreditcardAmount", false,
                                          5,           "Rep406",       kChequeCardMessages};

TCashBoxVoucher::TCashBoxVoucher(const TCashBoxKind& K)
    : web::Form(K.FormName), Kind(K), Fx(K.FormName, "Fx", K.Messages) {
    (void)kRegistered;
    SetCaption(Kind.Caption);
    SetBounds(0, 0, 560, 300);
    SetKeyPreview(true);

    db = std::make_unique<Tx60ADODataSet>();
    db->setName("db");
    db->OwnerName = K.FormName;
    for (const char* f : {"AmountInWord", "UserName"}) db->addCalculatedField(f, db::FieldType::String, 250);
    db->addCalculatedField("DeletedStatus", db::FieldType::String, 50);
    db->addCalculatedField(Kind.BalanceField, db::FieldType::Currency).setDisplayFormat("#,#");
    db->beforeInsert = [this](db::DataSet&) { RequireRight("Add"); };
    db->beforeEdit = [this](db::DataSet&) { RequireRight("Edit"); };
    db->onNewRecord = [this](db::DataSet&) { NewRecord(); };
    db->beforePost = [this](db::DataSet&) { BeforePost(); };
    db->afterPost = [this](db::DataSet&) { AfterPost(); };
    db->onCalcFields = [this](db::DataSet&) { CalcFields(); };
    db->afterCancel = [this](db::DataSet&) {
        UpdateActionButtons(*this);
        if (VoucherId == 0) {
            Close();  // an abandoned new voucher: nothing was written
            return;
        }
        ShowRecord();
    };
    db->afterEdit = [this](db::DataSet&) { UpdateActionButtons(*this); };
    db->afterInsert = [this](db::DataSet&) { UpdateActionButtons(*this); };
    AddDataSet(*db);
    AddMsgHolder(Fx);
    BuildControls();  // after the dataset: the edits are bound to its fields

    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (VoucherSessionUser() == 0) Close();
    };
    // Back at the window: the voucher and the box balance may have changed meanwhile.
    OnActivate = [this](web::Form&) {
        if (!db->active()) return;
        if (db->inEditMode())
            ShowRecord();
        else
            OpenVoucher();
    };
    OnKeyDown = [this](web::Control&, web::KeyEvent& key) { KeyDown(key); };
}

TCashBoxVoucher::~TCashBoxVoucher() {
    CloseDiscardingQuietly(db.get());  // a closed window keeps nothing unsaved
}

void TCashBoxVoucher::BuildControls() {
    const TVoucherToolBar tools = NewVoucherToolBar(
        this, 560, {[this] { Save(); }, [this] { CancelEdit(); }, [this] { Print(); }, [this] { Close(); }});
    btnSave_db = tools.Save;
    btnCancel_db = tools.Cancel;
    btnPrint_db = tools.Print;
    btnClose = tools.Close;

    DataPanel = new web::Panel(this, "DataPanel");
    DataPanel->SetBounds(0, 40, 560, 210);
    web::Panel* p = DataPanel;
    lblVoucher_id = NewVoucherLabel(p, "lblVoucher_id", {"Voucher no.:", "رقم السند :"}, 10, 10);
    xVoucher_id = NewVoucherEdit(p, "xVoucher_id", 130, 10, 120);
    lblDate = NewVoucherLabel(p, "lblDate", {"Date :", "التاريخ :"}, 10, 42);
    xVoucher_date = NewVoucherEdit(p, "xVoucher_date", 130, 42, 120);
    btn_Voucher_date = NewVoucherDateButton(p, "btn_Voucher_date", "Voucher_date", 254, 42);
    lblTime = NewVoucherLabel(p, "lblTime", {"Time :", "الوقت :"}, 300, 42);
    zVoucherTime = new web::DateTimePicker(p, "zVoucherTime");
    zVoucherTime->SetBounds(400, 42, 120, 24);
    SetupDatePicker(*zVoucherTime, false);
    lblAmount = NewVoucherLabel(p, "lblAmount", {"Amount :", "المبلغ :"}, 10, 74);
    xAmount = NewVoucherEdit(p, Kind.AmountEdit, 130, 74, 120);
    xAmount->SetCharFilter("0123456789");  // whole amounts: the "." key is ignored
    lblBalance = NewVoucherLabel(p, "lblBalance", {"Cash :", "الرصيد :"}, 300, 74);
    xBalance = NewVoucherLabel(p, ("x" + std::string(Kind.BalanceField)).c_str(), "", 400, 74);
    xAmountInWord = NewVoucherLabel(p, "xAmountInWord", "", 130, 106);
    xAmountInWord->SetWidth(420);
    lblRemarks = NewVoucherLabel(p, "lblRemarks", {"Remarks :", "بيـــان :"}, 10, 138);
    xRemarks = NewVoucherEdit(p, "xRemarks", 130, 138, 390);
    xRemarks->SetMaxLength(100);
    xDeletedStatus = NewVoucherLabel(this, "xDeletedStatus", "", 10, 260);
    xDeletedStatus->SetWidth(400);

    BindEdit(xVoucher_id, "Voucher_id");
    BindEdit(xVoucher_date, "Voucher_date");
    BindEdit(xAmount, Kind.AmountField);
    BindEdit(xRemarks, "Remarks");
    xVoucher_id->SetReadOnly(true);
    btn_Voucher_date->OnClick = [this](web::Control&) { PickDate(); };
    zVoucherTime->OnChange = [this](web::Control&) {
        if (showing_ || !db->active()) return;
        if (!db->inEditMode()) db->edit();
        (*db)["Voucher_time"].setValue(zVoucherTime->TimeInt());
    };
}

void TCashBoxVoucher::BindEdit(web::Edit* Edit, const char* Field) {
    BindVoucherEdit(Edit, *db, Field, std::string(Field) == "Voucher_date", showing_, [this] {
        // The edit shows the amount kept, so what is seen is what a save writes.
        ShowRecord();
        MsgAndAbort(Msg(2), this);
    });
}

std::string TCashBoxVoucher::Msg(int Item) const { return Fx.GetItem(Item); }

void TCashBoxVoucher::RequireRight(const char* Action) {
    if (!CheckPermission(Kind.ScreenKey, Action))
        TranslatedMsgAndAbort("You do not have permission to do this task", this);
}

void TCashBoxVoucher::PrepareVoucherForm(int Voucher) {
    SetMinSize(Width(), Height());
    SetFixed(true);
    VoucherId = Voucher;
}

void TCashBoxVoucher::OpenVoucher() {
    CloseDiscarding(*db);
    try {
        db->setConnection(VoucherSession().Conn.Connection());
        db->setCommandText("Select * From Vouchers Where (Voucher_type = " + Num(Kind.VoucherType) +
                           ") And (Voucher_id = " + Num(VoucherId) + ");");
        db->setReadOnly(false);
        db->open();
        if (VoucherId == 0) db->insert();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(Name() + ": " + e.what(), this);
        return;
    }
    DataPanel->SetEnabled(!(db->findField("Deleted") && !db->isEmpty() && (*db)["Deleted"].asBoolean()));
    ShowRecord();
    UpdateActionButtons(*this);
}

void TCashBoxVoucher::NewRecord() {
    const TDateTimeInts now = NowAsDateTimeInts();
    db::DataSet& d = *db;
    d["Voucher_type"].setValue(Kind.VoucherType);
    d["Voucher_id"].setValue(DbNextID("Vouchers", "Voucher_id", "Voucher_type=" + Num(Kind.VoucherType)).toInt());
    d["Voucher_date"].setValue(now.Date);
    d["Voucher_time"].setValue(now.Time);
    d["Debits"].setValue(Money());
    d["Credits"].setValue(Money());
    d["Pay_method"].setValue(static_cast<int>(Kind.Box));
    d["User_id"].setValue(VoucherSessionUser());
    d["Deleted"].setValue(false);
    d["Is_Transfer"].setValue(false);
}

Money TCashBoxVoucher::BoxBalance() const {
    const db::DataSet& d = *db;
    int date = d["Voucher_date"].asInteger();
    if (date == 0) date = NowAsDateTimeInts().Date;
    switch (Kind.Box) {
        case TCashBox::Cash: return CashBalanceAt(d["User_id"].asInteger(), date);
        // The cheque and card boxes shown are the logged-in user's.
        case TCashBox::Cheque: return ChequeBalanceAtForUser(date, VoucherSessionUser());
        case TCashBox::Card: return CardBalanceAtForUser(date, VoucherSessionUser());
    }
    return Money();
}

void TCashBoxVoucher::CalcFields() {
    db::DataSet& d = *db;
    d["DeletedStatus"].setValue(d["Deleted"].asBoolean() ? Msg(1) : std::string());
    d[Kind.BalanceField].setValue(BoxBalance().rounded(0));
    d["AmountInWord"].setValue(VoucherAmountInWords(d));
    const TUniMainModule* m = GetMainModule();
    d["UserName"].setValue(m ? m->UserInfo.User_name : std::string());
}

Money TCashBoxVoucher::Amount(bool Stored) const {
    return VoucherAmount(*db, Kind.AmountField, Stored);
}

void TCashBoxVoucher::BeforePost() {
    db::DataSet& d = *db;
    // A transfer half is changed only with its transfer; a cancelled voucher counts in no box.
    if (d["Is_Transfer"].asBoolean()) RefuseTransferVoucher(this);
    if (d["Deleted"].asBoolean()) MsgAndAbort(Msg(1), this);
    if (Kind.DateMessage != 0 && !IsValidDateInt(d["Voucher_date"].asInteger())) MsgAndAbort(Msg(Kind.DateMessage), this);
    if (Amount(false) <= Money()) MsgAndAbort(Msg(2), this);
    // The cash ledger is kept by month: a voucher without a real date could not be posted.
    if (!IsValidDateInt(d["Voucher_date"].asInteger())) MsgAndAbort(InvalidDateMessage(), this);

    const bool inserting = d.state() == db::DataSetState::Insert;
    if (inserting)
        d["Voucher_id"].setValue(DbNextID("Vouchers", "Voucher_id", "Voucher_type=" + Num(Kind.VoucherType)).toInt());
    d["Pay_method"].setValue(static_cast<int>(Kind.Box));
    if (Kind.WholeBalanceRule) {
        // Drawing the balance the form shows (a whole amount) empties the box to the last fraction.
        const Money balance = BoxBalance();
        if (Amount(false) == balance.rounded(0)) d[Kind.AmountField].setValue(balance);
    }
    if (Kind.Box != TCashBox::Cash) return;

    const int user = d["User_id"].asInteger(), date = d["Voucher_date"].asInteger();
    const int oldDate = inserting ? 0 : d["Voucher_date"].oldValue().toInt();
    const Money amount = Amount(false), old = inserting ? Money() : Amount(true);
    ValidateCashLedger(user, date, oldDate, amount, old, Kind.VoucherType, true);
    if (!inserting) {
        // Undo what the voucher posted when it was last saved, at its stored date and amount.
        const bool ok = Kind.MoneyIn ? UpdateCashLedger(oldDate, -old, Money()) : UpdateCashLedger(oldDate, Money(), -old);
        if (!ok) throw os::EAbort();
    }
}

void TCashBoxVoucher::AfterPost() {
    if (Kind.Box != TCashBox::Cash) return;
    const int date = (*db)["Voucher_date"].asInteger();
    const Money amount = Amount(false);
    const bool ok = Kind.MoneyIn ? UpdateCashLedger(date, amount, Money()) : UpdateCashLedger(date, Money(), amount);
    if (!ok) throw os::EAbort();
}

void TCashBoxVoucher::Save() {
    if (!db->active() || !db->inEditMode()) return;
    // An amount that would take a balance or a total beyond what any amount can hold is refused.
    PostVoucher(*db, [this] { MsgAndAbort(Msg(2), this); });
    VoucherId = (*db)["Voucher_id"].asInteger();
    UpdateActionButtons(*this);
    if (Kind.Box != TCashBox::Cash) {
        Print();
        Close();
        return;
    }
    OpenVoucher();  // the saved voucher with the box balance it leaves
}

void TCashBoxVoucher::CancelEdit() {
    if (db->active() && db->inEditMode()) db->cancel();
}

void TCashBoxVoucher::ShowRecord() {
    const TShowingScope showing(showing_);
    db::DataSet& d = *db;
    if (!d.active()) return;
    const bool empty = d.isEmpty();
    xVoucher_id->SetText(empty ? std::string() : d["Voucher_id"].asString());
    xVoucher_date->SetText(empty ? std::string() : VoucherDateText(d["Voucher_date"].value()));
    const db::Field& amount = d[Kind.AmountField];
    xAmount->SetText(empty || amount.isNull() ? std::string() : amount.asString());
    xRemarks->SetText(empty ? std::string() : d["Remarks"].asString());
    zVoucherTime->SetTimeInt(empty ? 0 : d["Voucher_time"].asInteger());
    xBalance->SetCaption(empty ? std::string() : d[Kind.BalanceField].displayText());
    xAmountInWord->SetCaption(empty ? std::string() : d["AmountInWord"].asString());
    xDeletedStatus->SetCaption(empty ? std::string() : d["DeletedStatus"].asString());
}

void TCashBoxVoucher::PickDate() {
    PickVoucherDate(*db, "Voucher_date", [this] { ShowRecord(); });
}

void TCashBoxVoucher::KeyDown(web::KeyEvent& Key) {
    // A cheque or card voucher closes once saved (and printed): nothing more to print then.
    HandleVoucherKey(Key, *db, {[this] { Save(); }, [this] { CancelEdit(); }, [this] { if (Showing()) Print(); },
                                [this] { Close(); }});
}

void TCashBoxVoucher::Print() {
    if (!db->active() || db->isEmpty() || db->inEditMode()) return;
    if (Kind.Box == TCashBox::Cash) {
        PrintVoucher(*db, Kind.Report);
        return;
    }
    // The cheque and card vouchers print right after their save: the voucher is stored whatever
    // the printing does, so a failure is told and the form goes on.
    const bool enabled = DataPanel->Enabled();
    DataPanel->SetEnabled(false);
    try {
        PrintVoucher(*db, Kind.Report);
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(e.what(), this);
    }
    DataPanel->SetEnabled(enabled);
}

// ---- openers ---------------------------------------------------------------------------

namespace {

// The session's window of the form when one is open, else a new one (freed when it closes).
template <class T>
void ShowCashBoxForm(const TCashBoxKind& Kind, int VoucherId) {
    if (!CheckPermission(Kind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    T* f = nullptr;
    for (web::Form* w : s->Windows())
        if (auto* t = dynamic_cast<T*>(w)) f = t;
    if (!f) f = &s->NewForm<T>();
    f->PrepareVoucherForm(VoucherId);
    try {
        f->OpenVoucher();
    } catch (const os::EAbort&) {
        // No right to add a voucher: there is nothing to show.
        if (f->Showing())
            f->Close();
        else
            s->FreeForm(f);
        throw;
    }
    if (f->Showing())
        f->BringToFront();
    else
        f->Show();
}

}  // namespace

void ShowCashDeposit(int VoucherId) { ShowCashBoxForm<TCashDeposit>(kCashDepositVoucher, VoucherId); }
void ShowCashDraw(int VoucherId) { ShowCashBoxForm<TCashDraw>(kCashDrawVoucher, VoucherId); }
void ShowChequeDraw(int VoucherId) { ShowCashBoxForm<TChequeDraw>(kChequeDrawVoucher, VoucherId); }
void ShowCreditCardDraw(int VoucherId) { ShowCashBoxForm<TCreditCardDraw>(kCreditCardDrawVoucher, VoucherId); }
