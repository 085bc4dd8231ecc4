/*
 * One window class, TCashBoxVoucher, serves four cash box voucher kinds. Each const kind fixes the
 * voucher type, the direction of money, the box, the balance field, the report, the message table
 * and the whole-balance rule. TVoucherWindow drives opening, editing and posting, and calls back
 * into the hooks here for defaults, calculated fields, checks before the post, ledger updates
 * after the post and printing. Only the cash kinds check and move the cash ledger around a save.
 * The cheque and card kinds print and close once saved. The openers reuse the session's window of
 * each form type.
 */
#include "accounts/Cash_Box_Voucher.h"

#include <exception>
#include <span>

#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Controls.h"
#include "complib/Control_Builders.h"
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

// Messages are looked up by number, so entries 1 and 2 must keep their numbers.
constexpr MsgDef kDepositMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted."},
    {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
};
// Message 5 is the one both cheque and card kinds name as their DateMessage.
constexpr MsgDef kChequeCardMessages[] = {
    {1, "هذا السجل ملغي", "This record is deleted."},
    {2, "الميلغ المسدد غير صحيح.", "Incorrect amount of money."},
    {3, "الرصيد المتاح بالصندوق لا يكفي.", "Not enough cash to draw."},
    {4, "رصيد المستحدم في الصندوق لا يكفي لسحب هذا المبلغ.", "Not enough cash to draw."},
    {5, "التاريخ غير صحيح.", "InValid date."},
};
// The cash draw has the first four of them.
constexpr std::span<const MsgDef> kDrawMessages = std::span(kChequeCardMessages).first<4>();
// The cash draw registers only the first four entries, because its DateMessage is 0 and it needs
// no message 5.
const bool kRegistered = RegisterMsgTable("TCashDeposit.Fx", kDepositMessages) &&
                         RegisterMsgTable("TCashDraw.Fx", kDrawMessages) &&
                         RegisterMsgTable("TChequeDraw.Fx", kChequeCardMessages) &&
                         RegisterMsgTable("TCreditCardDraw.Fx", kChequeCardMessages);

}  // namespace

// The deposit is money in and moves the cash ledger's credit side.
const TCashBoxKind kCashDepositVoucher{.Window = {.VoucherType = 3,
                                                  .MoneyIn = true,
                                                  .ScreenKey = "Cash_Deposit",
                                                  .FormName = "CashDeposit",
                                                  .Caption = {"Cash deposit", "إيداع نقدي بالصندوق"},
                                                  .DateMessage = 0,
                                                  .Report = "Rep403",
                                                  .Messages = kDepositMessages},
                                       .Box = TCashBox::Cash,
                                       .BalanceField = "CurCashAmount",
                                       .WholeBalanceRule = false};
// The cash draw is the only kind whose drawn amount can be widened to the exact box balance in
// BeforePostKind.
const TCashBoxKind kCashDrawVoucher{.Window = {.VoucherType = 4,
                                               .MoneyIn = false,
                                               .ScreenKey = "Cash_Draw",
                                               .FormName = "CashDraw",
                                               .Caption = {"Cash draw", "سحب نقدي من الصندوق"},
                                               .DateMessage = 0,
                                               .Report = "Rep404",
                                               .Messages = kDrawMessages},
                                    .Box = TCashBox::Cash,
                                    .BalanceField = "CurCashAmount",
                                    .WholeBalanceRule = true};
const TCashBoxKind kChequeDrawVoucher{.Window = {.VoucherType = 9,
                                                 .MoneyIn = false,
                                                 .ScreenKey = "Cheque_Draw",
                                                 .FormName = "ChequeDraw",
                                                 .Caption = {"Cheque draw", "سند سحب شيكات"},
                                                 .DateMessage = 5,
                                                 .Report = "Rep405",
                                                 .Messages = kChequeCardMessages},
                                      .Box = TCashBox::Cheque,
                                      .BalanceField = "CurChequeAmount",
                                      .WholeBalanceRule = false};
const TCashBoxKind kCreditCardDrawVoucher{.Window = {.VoucherType = 10,
                                                     .MoneyIn = false,
                                                     .ScreenKey = "CreditCard_Draw",
                                                     .FormName = "CreditCardDraw",
                                                     .Caption = {"Credit Card draw", "سند سحب كارت إئتمان"},
                                                     .DateMessage = 5,
                                                     .Report = "Rep406",
                                                     .Messages = kChequeCardMessages},
                                          .Box = TCashBox::Card,
                                          .BalanceField = "CurCreditcardAmount",
                                          .WholeBalanceRule = false};

// The balance is a calculated currency field named after the kind, displayed as "#,#". ShowRecord
// shows it through its displayText.
TCashBoxVoucher::TCashBoxVoucher(const TCashBoxKind& K)
    : TVoucherWindow(K.Window, {.Width = 560, .Height = 300, .PanelHeight = 210}), Kind(K) {
    (void)kRegistered;
    db->addCalculatedField(Kind.BalanceField, db::FieldType::Currency).setDisplayFormat("#,#");
    BuildControls();
    // Back at the window: the voucher and the box balance may have changed meanwhile.
    OnActivate = [this](web::Form&) {
        // During an edit, only the display is refreshed, so typed changes are kept. Otherwise the
        // voucher is reread along with its current balance.
        if (!db->active()) return;
        if (db->inEditMode()) ShowRecord();
        else OpenVoucher();
    };
}

void TCashBoxVoucher::BuildControls() {
    web::Panel* p = DataPanel;
    AddVoucherIdRow(10, 10);
    AddDateRow(42);
    lblTime = NewLabelAt(p, "lblTime", {"Time :", "الوقت :"}, {300, 42, 120, 22});
    zVoucherTime = new web::DateTimePicker(p, "zVoucherTime");
    zVoucherTime->SetBounds(400, 42, 120, 24);
    SetupDatePicker(*zVoucherTime, false);
    AddAmountRow(74, "المبلغ :");
    lblBalance = NewLabelAt(p, "lblBalance", {"Cash :", "الرصيد :"}, {300, 74, 120, 22});
    xBalance = NewLabelAt(p, ("x" + std::string(Kind.BalanceField)).c_str(), "", {400, 74, 120, 22});
    xAmountInWord = NewLabelAt(p, "xAmountInWord", "", {130, 106, 120, 22});
    xAmountInWord->SetWidth(420);
    AddRemarksRow(138, 390);
    FinishLayout(260);

    zVoucherTime->OnChange = [this](web::Control&) {
        // While ShowRecord is filling the controls, showing_ is set, so setting the picker from
        // code does not put the record into edit mode.
        if (showing_ || !db->active()) return;
        if (!db->inEditMode()) db->edit();
        (*db)["Voucher_time"].setValue(zVoucherTime->TimeInt());
    };
}

void TCashBoxVoucher::PrepareVoucherForm(int Voucher) {
    SetMinSize(Width(), Height());
    SetFixed(true);
    VoucherId = Voucher;
    // A voucher id of 0 or below opens a new voucher.
    IsNew = Voucher <= 0;
}

// The box is stored as the voucher's Pay_method value. BeforePostKind sets it again before every
// post.
void TCashBoxVoucher::NewRecordDefaults(db::DataSet& d) { d["Pay_method"].setValue(static_cast<int>(Kind.Box)); }

Money TCashBoxVoucher::BoxBalance() const {
    const db::DataSet& d = *db;
    int date = d["Voucher_date"].asInteger();
    // A record with no date yet falls back to today.
    if (date == 0) date = NowAsDateTimeInts().Date;
    switch (Kind.Box) {
        // The cash balance belongs to the user stored on the voucher.
        case TCashBox::Cash: return CashBalanceAt(d["User_id"].asInteger(), date);
        // The cheque and card boxes shown are the logged-in user's.
        case TCashBox::Cheque: return ChequeBalanceAtForUser(date, VoucherSessionUser());
        case TCashBox::Card: return CardBalanceAtForUser(date, VoucherSessionUser());
    }
    return Money();
}

// The display shows the balance rounded to a whole amount; the exact value is what BeforePostKind
// compares against.
void TCashBoxVoucher::CalcKindFields(db::DataSet& d) { d[Kind.BalanceField].setValue(BoxBalance().rounded(0)); }

void TCashBoxVoucher::BeforePostKind(db::DataSet& d, bool inserting) {
    d["Pay_method"].setValue(static_cast<int>(Kind.Box));
    if (Kind.WholeBalanceRule) {
        // Drawing the balance the form shows (a whole amount) empties the box to the last fraction.
        const Money balance = BoxBalance();
        // For example, with a box balance of 250.40, the form shows 250. Drawing 250 saves 250.40,
        // so the box ends at zero rather than 0.40.
        if (Amount(false) == balance.rounded(0)) d[WindowKind.AmountField()].setValue(balance);
    }
    if (Kind.Box != TCashBox::Cash) return;

    const int user = d["User_id"].asInteger(), date = d["Voucher_date"].asInteger();
    // oldValue is the date as it was stored, so an edited voucher's old posting is found at its
    // old date.
    const int oldDate = inserting ? 0 : d["Voucher_date"].oldValue().toInt();
    const Money amount = Amount(false), old = inserting ? Money() : Amount(true);
    // The new amount and the old one both go to the check, so an edit is judged by its net effect
    // on the ledger.
    ValidateCashLedger(user, date, oldDate, amount, old, WindowKind.VoucherType, true);
    if (!inserting) {
        // Undo what the voucher posted when it was last saved, at its stored date and amount.
        const bool ok =
            WindowKind.MoneyIn ? UpdateCashLedger(oldDate, -old, Money()) : UpdateCashLedger(oldDate, Money(), -old);
        // A failed ledger update aborts the post.
        if (!ok) throw os::EAbort();
    }
}

void TCashBoxVoucher::AfterPost() {
    if (Kind.Box != TCashBox::Cash) return;
    const int date = (*db)["Voucher_date"].asInteger();
    const Money amount = Amount(false);
    const bool ok =
        WindowKind.MoneyIn ? UpdateCashLedger(date, amount, Money()) : UpdateCashLedger(date, Money(), amount);
    // A failed update here throws after the voucher has been posted.
    if (!ok) throw os::EAbort();
}

void TCashBoxVoucher::Saved() {
    // The cheque and card vouchers print and close as soon as they are saved.
    if (Kind.Box != TCashBox::Cash) {
        Print();
        Close();
        return;
    }
    OpenVoucher();  // the saved voucher with the box balance it leaves
}

void TCashBoxVoucher::ShowRecord() {
    // The scope keeps showing_ set until the method returns, so the control change events below
    // are ignored.
    const TShowingScope showing(showing_);
    db::DataSet& d = *db;
    if (!d.active()) return;
    const bool empty = d.isEmpty();
    xVoucher_id->SetText(empty ? std::string() : d["Voucher_id"].asString());
    xVoucher_date->SetText(empty ? std::string() : VoucherDateText(d["Voucher_date"].value()));
    const db::Field& amount = d[WindowKind.AmountField()];
    // A null amount shows as an empty box rather than a zero.
    xAmount->SetText(empty || amount.isNull() ? std::string() : amount.asString());
    xRemarks->SetText(empty ? std::string() : d["Remarks"].asString());
    zVoucherTime->SetTimeInt(empty ? 0 : d["Voucher_time"].asInteger());
    xBalance->SetCaption(empty ? std::string() : d[Kind.BalanceField].displayText());
    xAmountInWord->SetCaption(empty ? std::string() : d["AmountInWord"].asString());
    xDeletedStatus->SetCaption(empty ? std::string() : d["DeletedStatus"].asString());
}

void TCashBoxVoucher::Print() {
    if (!CanPrint()) return;
    if (Kind.Box == TCashBox::Cash) {
        // For cash vouchers, printing errors reach the caller.
        PrintVoucher(*db, WindowKind.Report);
        return;
    }
    // The cheque and card vouchers print right after their save: the voucher is stored whatever
    // the printing does, so a failure is told and the form goes on.
    const bool enabled = DataPanel->Enabled();
    // The panel is locked only while printing. It is then put back to its earlier state, not
    // simply re-enabled.
    DataPanel->SetEnabled(false);
    try {
        PrintVoucher(*db, WindowKind.Report);
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
    DataPanel->SetEnabled(enabled);
}

// ---- openers ---------------------------------------------------------------------------

namespace {

// The session's window of the form when one is open, else a new one (freed when it closes).
template <class T>
void ShowCashBoxForm(const TCashBoxKind& Kind, int VoucherId) {
    // Without the Open right on the kind's screen key, or without a session, nothing opens.
    if (!CheckPermission(Kind.Window.ScreenKey, "Open")) return;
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
        if (f->Showing()) f->Close();
        else s->FreeForm(f);
        throw;
    }
    if (f->Showing()) f->BringToFront();
    else f->Show();
}

}  // namespace

// Each opener pairs a form class with its kind. VoucherId 0 opens a new voucher.
void ShowCashDeposit(int VoucherId) { ShowCashBoxForm<TCashDeposit>(kCashDepositVoucher, VoucherId); }
void ShowCashDraw(int VoucherId) { ShowCashBoxForm<TCashDraw>(kCashDrawVoucher, VoucherId); }
void ShowChequeDraw(int VoucherId) { ShowCashBoxForm<TChequeDraw>(kChequeDrawVoucher, VoucherId); }
void ShowCreditCardDraw(int VoucherId) { ShowCashBoxForm<TCreditCardDraw>(kCreditCardDrawVoucher, VoucherId); }
