#pragma once
// What the voucher forms share: the integer date as the edits show and read it, the builders
// of their labels, edits, date buttons and tool buttons, and the refusal of a transfer half.
#include <functional>
#include <string>

#include "platform/db/Money.h"
#include "platform/db/Variant.h"
#include "platform/web/BiText.h"

namespace db {
class DataSet;
}
namespace web {
struct KeyEvent;
class Button;
class Control;
class Edit;
class Form;
class Label;
class SpeedButton;
}  // namespace web
class TUniMainModule;

// The session a voucher form works in; runtime_error "No session." outside one.
TUniMainModule& VoucherSession();
// The logged-in user of the session; 0 when there is none.
int VoucherSessionUser();

// Integer dates are shown and typed as yyyy-mm-dd; "" for Null or 0.
std::string VoucherDateText(const db::Variant& Date);
// The digits of Text as an integer date; Null for no digits, 0 for more than a date can hold.
db::Variant VoucherDateValue(const std::string& Text);

web::Label* NewVoucherLabel(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top);
web::Edit* NewVoucherEdit(web::Control* Parent, const char* Name, int Left, int Top, int Width);
// The "..." button beside a date edit; its hint names the date field.
web::Button* NewVoucherDateButton(web::Control* Parent, const char* Name, const std::string& Field, int Left, int Top);
web::SpeedButton* NewVoucherTool(web::Control* Parent, const char* Name, web::BiText Caption, int Left);

// A voucher that is one half of a cash transfer is changed only with its transfer.
[[noreturn]] void RefuseTransferVoucher(web::Form* Form);

// Drops the record being edited (without the dataset's after-cancel handling) and closes the
// dataset. A plain close would post it, outside the save's checks and transaction.
void CloseDiscarding(db::DataSet& DataSet);
// The same for a form's destructor: nothing for Null, and an error is swallowed.
void CloseDiscardingQuietly(db::DataSet* DataSet) noexcept;

// Sets Flag while it lives: a form fills its controls from the record meanwhile, and its
// edits' change handlers write nothing back.
class TShowingScope {
public:
    explicit TShowingScope(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~TShowingScope() { flag_ = false; }
    TShowingScope(const TShowingScope&) = delete;
    TShowingScope& operator=(const TShowingScope&) = delete;

private:
    bool& flag_;
};

// Posts the voucher being edited in its own transaction. An amount that would take a balance or
// a total beyond what any amount can hold calls RefuseAmount (which aborts).
void PostVoucher(db::DataSet& DataSet, const std::function<void()>& RefuseAmount);

// The amount in Field as typed (Stored: as last saved); 0 for Null.
db::Money VoucherAmount(const db::DataSet& DataSet, const char* Field, bool Stored);

// What a voucher form does on its tool buttons and keys.
struct TVoucherActions {
    std::function<void()> Save, Cancel, Print, Close;
};

// The tool bar of a voucher form: the record buttons of "db", print and close, each running
// its action of Clicks.
struct TVoucherToolBar {
    web::SpeedButton *Save, *Cancel, *Print, *Close;
};
TVoucherToolBar NewVoucherToolBar(web::Form* Form, int Width, const TVoucherActions& Clicks);

// Binds Edit (its hint := Field) to Field of DataSet: a change puts the dataset into edit and
// writes the field (a date field reads the typed digits). Text that is no amount calls
// RefuseAmount instead. Nothing happens while Showing is set (the form fills its edits).
void BindVoucherEdit(web::Edit* Edit, db::DataSet& DataSet, const char* Field, bool IsDate, const bool& Showing,
                     std::function<void()> RefuseAmount);

// The amount of the voucher in words in the session's language; "" when Credits equal Debits.
std::string VoucherAmountInWords(const db::DataSet& DataSet);

// Opens the calendar; on OK with a date, DataSet goes into edit, Field := the date, then Done.
void PickVoucherDate(db::DataSet& DataSet, const std::string& Field, std::function<void()> Done);

// The keys of every voucher form: F10 saves when editing and prints, F12 saves, Ctrl+Z cancels,
// Ctrl+X closes. Ctrl+Delete stays unmapped: a voucher is cancelled, never deleted as a row.
void HandleVoucherKey(web::KeyEvent& Key, const db::DataSet& DataSet, const TVoucherActions& Actions);

// Prints the voucher of DataSet (offered to the template as "db") with the template Report.
void PrintVoucher(db::DataSet& DataSet, const std::string& Report);
