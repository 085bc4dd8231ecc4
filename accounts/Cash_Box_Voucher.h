#pragma once
// The cash box vouchers: money put into or taken out of the user's own boxes outside any bill
// or order. Four twin forms (cash deposit, cash draw, cheque draw, card draw) share one class,
// told apart by a table of differences (TCashBoxKind), on the window every voucher shares
// (TVoucherWindow). Each browser session has at most one window of each; an opener switches
// it to the voucher asked for, and closing frees it.
//
// Saving runs the checks, the cash validation, the reversal of what an edited voucher posted
// before, the write of the row and the new posting in one transaction under the numbering
// lock: on any failure nothing is written.
#include "accounts/Voucher_Controls.h"
#include "platform/web/Buttons.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

// The box a voucher moves money in (its pay method).
enum class TCashBox { Cash = 0, Cheque = 1, Card = 2 };

struct TCashBoxKind {
    TVoucherWindowKind Window;
    TCashBox Box;              // also the voucher's pay method
    const char* BalanceField;  // calculated box balance shown beside the amount
    bool WholeBalanceRule;     // drawing the shown (whole) balance takes the exact balance
};

extern const TCashBoxKind kCashDepositVoucher;
extern const TCashBoxKind kCashDrawVoucher;
extern const TCashBoxKind kChequeDrawVoucher;
extern const TCashBoxKind kCreditCardDrawVoucher;

class TCashBoxVoucher : public TVoucherWindow {
public:
    explicit TCashBoxVoucher(const TCashBoxKind& Kind);

    const TCashBoxKind& Kind;

    web::Label *lblTime, *lblBalance;
    web::DateTimePicker* zVoucherTime;
    web::Label* xBalance;

    // Switches the form to VoucherId (0: a new voucher) and keeps it at its design size.
    void PrepareVoucherForm(int VoucherId);
    void Print() override;
    // The box balance of the voucher's day, exact (the form shows it rounded to a whole amount).
    db::Money BoxBalance() const;

protected:
    void ShowRecord() override;
    void NewRecordDefaults(db::DataSet& DataSet) override;
    void BeforePostKind(db::DataSet& DataSet, bool Inserting) override;
    void AfterPost() override;
    void CalcKindFields(db::DataSet& DataSet) override;
    void Saved() override;

private:
    void BuildControls();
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
