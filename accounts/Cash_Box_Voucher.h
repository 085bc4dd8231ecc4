#pragma once
// The cash box vouchers: money put into or taken out of the user's own boxes outside any bill
// or order. Four twin forms (cash deposit, cash draw, cheque draw, card draw) share one class,
// told apart by a table of differences (TCashBoxKind). Each browser session has at most one
// window of each; an opener switches it to the voucher asked for, and closing frees it.
//
// Saving runs the checks, the cash validation, the reversal of what an edited voucher posted
// before, the write of the row and the new posting in one transaction under the numbering
// lock: on any failure nothing is written.
#include <memory>
#include <span>
#include <string>

#include "complib/MsgTables.h"
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/db/Money.h"
#include "platform/web/Buttons.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

// The box a voucher moves money in (its pay method).
enum class TCashBox { Cash = 0, Cheque = 1, Card = 2 };

struct TCashBoxKind {
    int VoucherType;          // 3 deposit, 4 draw, 9 cheque draw, 10 card draw
    TCashBox Box;             // also the voucher's pay method
    bool MoneyIn;             // the amount comes into the box (Credits) or leaves it (Debits)
    const char* ScreenKey;    // for the "Open", "Add" and "Edit" rights
    const char* FormName;
    web::BiText Caption;
    const char* AmountField;  // "Credits" or "Debits"
    const char* AmountEdit;   // "xCredits" or "xDebits"
    const char* BalanceField; // calculated box balance shown beside the amount
    bool WholeBalanceRule;    // drawing the shown (whole) balance takes the exact balance
    int DateMessage;          // message item for a missing date, checked first; 0: none
    const char* Report;       // template name
    std::span<const MsgDef> Messages;
};

extern const TCashBoxKind kCashDepositVoucher;
extern const TCashBoxKind kCashDrawVoucher;
extern const TCashBoxKind kChequeDrawVoucher;
extern const TCashBoxKind kCreditCardDrawVoucher;

class TCashBoxVoucher : public web::Form, public TFormComponents {
public:
    explicit TCashBoxVoucher(const TCashBoxKind& Kind);
    ~TCashBoxVoucher() override;

    const TCashBoxKind& Kind;

    web::Panel* DataPanel;
    web::Label *lblVoucher_id, *lblDate, *lblTime, *lblAmount, *lblRemarks, *lblBalance;
    web::Edit *xVoucher_id, *xVoucher_date, *xAmount, *xRemarks;
    web::Button* btn_Voucher_date;
    web::DateTimePicker* zVoucherTime;
    web::Label *xBalance, *xAmountInWord, *xDeletedStatus;
    web::SpeedButton *btnSave_db, *btnCancel_db, *btnPrint_db, *btnClose;

    std::unique_ptr<Tx60ADODataSet> db;
    Tx60MsgHolder Fx;

    // The voucher shown: 0 for a new one, after a save the saved number.
    int VoucherId = 0;

    // Switches the form to VoucherId (0: a new voucher) and keeps it at its design size.
    void PrepareVoucherForm(int VoucherId);
    // Opens the voucher of the form; a new one in insert state with its defaults.
    void OpenVoucher();
    // Saves the record being edited as one whole unit of work.
    void Save();
    void CancelEdit();
    void Print();
    // The box balance of the voucher's day, exact (the form shows it rounded to a whole amount).
    db::Money BoxBalance() const;

private:
    void BuildControls();
    void BindEdit(web::Edit* Edit, const char* Field);
    void ShowRecord();
    void PickDate();
    void KeyDown(web::KeyEvent& Key);
    void RequireRight(const char* Action);
    void NewRecord();
    void BeforePost();
    void AfterPost();
    void CalcFields();
    std::string Msg(int Item) const;
    db::Money Amount(bool Stored) const;

    bool showing_ = false;  // controls are being filled from the record
};

class TCashDeposit : public TCashBoxVoucher {
public:
    TCashDeposit() : TCashBoxVoucher(kCashDepositVoucher) {}
};
class TCashDraw : public TCashBoxVoucher {
public:
    TCashDraw() : TCashBoxVoucher(kCashDrawVoucher) {}
};
class TChequeDraw : public TCashBoxVoucher {
public:
    TChequeDraw() : TCashBoxVoucher(kChequeDrawVoucher) {}
};
class TCreditCardDraw : public TCashBoxVoucher {
public:
    TCreditCardDraw() : TCashBoxVoucher(kCreditCardDrawVoucher) {}
};

// Opens the session's form of the kind on VoucherId (0: a new voucher), after the "Open"
// right; nothing when it is refused.
void ShowCashDeposit(int VoucherId);
void ShowCashDraw(int VoucherId);
void ShowChequeDraw(int VoucherId);
void ShowCreditCardDraw(int VoucherId);
