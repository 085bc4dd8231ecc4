#pragma once
// What the voucher forms share: TVoucherWindow, the one window of the collecting and outlay
// vouchers and of the cash box vouchers (dataset, message table, tool bar, keys, rights,
// defaults, the checks and the whole save), told apart by TVoucherWindowKind and by the
// controls and postings of each family; the integer date as the edits show and read it, the
// builders of their rows and date buttons, and the refusal of a transfer half.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "complib/MsgTables.h"
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Common_Controls.h"
#include "core/Form_Components.h"
#include "platform/db/Money.h"
#include "platform/db/Variant.h"
#include "platform/web/BiText.h"
#include "platform/web/Form.h"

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
class Panel;
class SpeedButton;
}  // namespace web
class TUniMainModule;

// The session a voucher form works in; runtime_error "No session." outside one.
TUniMainModule& VoucherSession();
// The logged-in user of the session; 0 when there is none.
int VoucherSessionUser();

// Integer dates are shown and typed as yyyy-mm-dd; "" for Null or 0.
std::string VoucherDateText(const db::Variant& Date);
// Voucher_date and Check_date: integer dates that the edits show as yyyy-mm-dd.
bool IsVoucherDateField(const std::string& Field);
// The digits of Text as an integer date; Null for no digits, 0 for more than a date can hold.
db::Variant VoucherDateValue(const std::string& Text);

// A label at Left and its edit 120 further on the row at Top; the label into Label.
web::Edit* NewVoucherRow(web::Control* Parent, web::Label*& Label, const char* LabelName, web::BiText Caption,
                         const char* EditName, int Left, int Top, int Width);
// Makes Edit an amount edit: digits and the decimal point (an Arabic keyboard's digits and
// decimal separator count as these). The amount is kept to the four decimals of money, a fifth
// rounded as in every other money edit; a text that is no amount is refused where it is bound.
void SetAmountChars(web::Edit* Edit);
// The "..." button beside a date edit; its hint names the date field.
web::Button* NewVoucherDateButton(web::Control* Parent, const char* Name, const std::string& Field, int Left, int Top);

// A voucher that is one half of a cash transfer is changed only with its transfer.
[[noreturn]] void RefuseTransferVoucher(web::Form* Form);

// Drops the record being edited (without the dataset's after-cancel handling) and closes the
// dataset. A plain close would post it, outside the save's checks and transaction.
void CloseDiscarding(db::DataSet& DataSet);
// The same for a form's destructor: nothing for Null, and an error is swallowed.
void CloseDiscardingQuietly(db::DataSet* DataSet) noexcept;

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
// writes the field (a date field reads the typed digits). Text that is no amount is refused
// with the text AmountRefusal gives (RefuseTypedText: it stays, and the window's actions wait
// for a sound one). Nothing happens while Showing is set (the form fills its edits).
void BindVoucherEdit(web::Edit* Edit, db::DataSet& DataSet, const char* Field, bool IsDate, const bool& Showing,
                     std::function<std::string()> AmountRefusal);

// The amount of the voucher in words in the session's language; "" when Credits equal Debits.
std::string VoucherAmountInWords(const db::DataSet& DataSet);

// Opens the calendar; on OK with a date, DataSet goes into edit, Field := the date, then Done.
void PickVoucherDate(db::DataSet& DataSet, const std::string& Field, std::function<void()> Done);

// The keys of every voucher form: F10 saves when editing and prints, F12 saves, Ctrl+Z cancels,
// Ctrl+X closes. Ctrl+Delete stays unmapped: a voucher is cancelled, never deleted as a row.
void HandleVoucherKey(web::KeyEvent& Key, const db::DataSet& DataSet, const TVoucherActions& Actions);
// Ctrl+Z and Ctrl+X, which discard what was typed: they work while a typed text is refused.
bool IsVoucherDiscardKey(const web::KeyEvent& Key);

// Prints the voucher of DataSet (offered to the template as "db") with the template Report.
void PrintVoucher(db::DataSet& DataSet, const std::string& Report);

// What every voucher window is told by its kind.
struct TVoucherWindowKind {
    int VoucherType;
    bool MoneyIn;           // the amount comes in (Credits) or goes out (Debits)
    const char* ScreenKey;  // rights: "Open", "Add" for a new voucher, "Edit" for a change
    const char* FormName;
    web::BiText Caption;
    int DateMessage;     // message item for a missing date, checked before the amount; 0: none
    const char* Report;  // template name
    std::span<const MsgDef> Messages;

    const char* AmountField() const { return MoneyIn ? "Credits" : "Debits"; }
    const char* AmountEdit() const { return MoneyIn ? "xCredits" : "xDebits"; }
};

class TVoucherWindow : public web::Form, public TFormComponents {
public:
    ~TVoucherWindow() override;

    const TVoucherWindowKind& WindowKind;

    web::Panel* DataPanel;
    web::Label *lblVoucher_id, *lblDate, *lblAmount, *lblRemarks;
    web::Edit *xVoucher_id, *xVoucher_date, *xAmount, *xRemarks;  // placed by each family
    web::Button* btn_Voucher_date;
    web::Label *xAmountInWord, *xDeletedStatus;
    web::SpeedButton *btnSave_db, *btnCancel_db, *btnPrint_db, *btnClose;

    std::unique_ptr<Tx60ADODataSet> db;
    Tx60MsgHolder Fx;

    // The voucher shown: <= 0 for a new one (-1 after a new one was abandoned), after a save
    // the saved number.
    int VoucherId = 0;
    bool IsNew = true;

    // Opens the voucher of the form; a new one in insert state with its defaults (which needs
    // the "Add" right).
    void OpenVoucher();
    // Saves the record being edited as one whole unit of work: the rights, the checks, the
    // postings and the row, or nothing. Then Saved() shows what follows.
    void Save();
    void CancelEdit();
    virtual void Print();

protected:
    // The window's size and the height of its data panel, in pixels.
    struct TLayout {
        int Width, Height, PanelHeight;
    };
    // Makes the dataset, the message table, the tool bar and the data panel; the family then
    // makes its controls on DataPanel and calls FinishLayout.
    TVoucherWindow(const TVoucherWindowKind& Kind, TLayout Layout);
    // The rows every voucher has, on DataPanel where the family places them: a label at Left
    // and its edit 120 further.
    void AddVoucherIdRow(int Left, int Top);
    void AddDateRow(int Top);  // with the calendar button
    void AddAmountRow(int Top, const char* ArabicCaption);
    void AddRemarksRow(int Top, int Width);
    // The deleted text at DeletedTop, and the edits every voucher has bound to their fields.
    void FinishLayout(int DeletedTop);
    // Binds Edit to Field (its hint := Field); a typed text that is no amount is refused.
    void BindEdit(web::Edit* Edit, const char* Field);
    // The right Action of the kind's screen, else the permission message and abort.
    void RequireRight(const char* Action);
    std::string Msg(int Item) const;
    // The amount as typed (Stored: as last saved).
    db::Money Amount(bool Stored) const;
    bool CanPrint() const;
    void PickDate(const char* Field);

    // What each family adds.
    virtual void ShowRecord() = 0;
    virtual void BeforeOpen() {}
    virtual void NewRecordDefaults(db::DataSet& DataSet) = 0;
    // After the common checks and the numbering of a new voucher, inside the save.
    virtual void BeforePostKind(db::DataSet& DataSet, bool Inserting) = 0;
    virtual void AfterPost() = 0;
    virtual void CalcKindFields(db::DataSet& /*DataSet*/) {}
    // After a committed save: what the window shows next.
    virtual void Saved() { OpenVoucher(); }
    // Ends the window (the modal ones with the result Cancel).
    virtual void CloseWindow() { Close(); }

    bool showing_ = false;  // controls are being filled from the record

private:
    void NewRecord();
    void BeforePost();
    void CalcFields();
};
