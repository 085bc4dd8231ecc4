#pragma once
// TBillWindow: the one web form of the bill-like documents (table bill, walk-in bill, delivery
// order) beyond the data logic of TBillForm. It lays out the title, the banner of a locked
// document, the record buttons, the header with the customer and the amounts, and the lines;
// it takes the keyboard scheme, the typed quantity, discount and customer, the item picker,
// the customer search and the new customer, the record buttons' state, payment and printing.
// What tells the kinds apart is the table TBillWindowKind; the forms of the kinds only add
// their own header controls and how they are opened.
#include <functional>
#include <memory>
#include <string>

#include "core/Common_Types.h"
#include "core/Top_General.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"
#include "restaurant/Bill_Form.h"

namespace web {
class CheckBox;
class DBGrid;
class Edit;
class Label;
class Panel;
class SpeedButton;
class Timer;
}  // namespace web

// A money field's amount; 0 for Null or a missing field.
db::Money BillAmount(const db::DataSet& DataSet, const char* Field);
// A money field as the form shows it ("0" for Null).
std::string BillAmountText(const db::DataSet& DataSet, const char* Field);

// The key of the shared keyboard scheme, Other for any other key.
TBillKey BillKeyOf(const web::KeyEvent& Key);

// The session's connection, user and settings for a bill form of Kind.
TBillFormEnv BillSessionEnv(const TBillFormKind& Kind);

// How the window of one kind differs from the others (names and captions are the forms' own).
struct TBillWindowKind {
    const TBillFormKind* Data;
    const char* FormName;
    web::BiText Caption;
    const char* TitleName;    // the title panel
    web::BiText Title;        // its caption ("" for a title set at each opening)
    web::BiText Banner;       // the banner of a locked document
    const char* AddName;      // the header's Add button
    const char* CloseName;    // the Close button
    const char* LineAddName;  // the lines' Add button
    const char* IdLabelName;  // the caption beside the number
    web::BiText IdCaption;
    const char* IdName;           // the number
    const char* DateCaptionName;  // the caption beside the date
    const char* DateName;         // the date
    bool DatePicked;              // the date caption is a button that opens the calendar
    bool DateAsNumber;            // the date shows as its yyyymmdd number (else yyyy-mm-dd)
    bool CustomerSearch;          // a search button (xCust_id_) picks the customer
    // Where the parts that differ by kind sit, in pixels.
    struct TLayout {
        int Height;               // the window
        int MasterHeight;         // the header panel
        int DiscTop, CreditsTop;  // the discount and the credits rows of the header
        int NetLeft, NetWidth;    // the net cost box of the header
        int GridHeight;           // the lines
    } Layout;
    bool SaveButtonSavesLine;               // the header's Save saves the line being edited too (as F12 does)
    bool StartLineAfterEverySave;           // every header save of a document without lines starts its first
                                            // line with the picker (else only the first save of a new one)
    bool CancelClosesAfterEdit;             // cancelling edits of the header closes the window
    bool DeleteWhenLocked;                  // Delete stays enabled on a locked document (refused with its text)
    bool TAppSetupDataRec::*UseReceipt;     // the setting choosing the receipt template
    TRecieptInfo TAppSetupDataRec::*Texts;  // the receipt's header and footer texts
};

extern const TBillWindowKind kTableBillWindow;
extern const TBillWindowKind kWalkInBillWindow;
extern const TBillWindowKind kDeliveryOrderWindow;

class TBillWindow : public web::Form {
public:
    explicit TBillWindow(const TBillWindowKind& Kind);

    const TBillWindowKind& WindowKind() const { return wkind_; }
    TBillForm& Bill() { return *bill_; }

    web::Panel* Title;
    web::Panel* pBllClosed;
    web::Panel* PMaster;
    web::Panel* pDetails;
    web::Label* IdText;
    web::SpeedButton* DateButton;  // only where the date is picked
    web::Label* DateText;
    web::Label* sBillTime;
    web::Edit* xCust_id;
    web::SpeedButton* CustomerSearchButton;  // only where the kind has the customer search
    web::Label* CustomerName;
    web::SpeedButton* btnNewCust;
    web::Edit* xDisc;
    web::Label* xAdded_Tax_amount;
    web::Label* xAdded_Tax_Perc;
    web::Panel* pTotalPrice;
    web::Label* xCredits;
    web::Label* xRemainder;
    web::DBGrid* G;   // the lines; its current row is the current line
    web::Edit* xQty;  // quantity of the current line
    web::SpeedButton *AddButton, *btn_save_db, *btnCancel_db, *btn_del_db;
    web::SpeedButton *LineAddButton, *btnSave_db2, *btnCancel_db2, *btnDel_db2;
    web::SpeedButton *btnPay, *btnPrint_db, *btnRefresh, *CloseButton;
    web::CheckBox* cbPrintPreview;
    web::Timer* Timer1;

    // Runs once when the window next closes (the opener's list reloads then).
    std::function<void()> OnClosedOnce;

    // Loads the document the window is bound to after the "Open" right; an error is shown.
    // Answers whether the document was loaded (the window holds none otherwise).
    bool FxBeforeOpen();
    // Shows the datasets' current values in the controls.
    void ShowDocument();
    // Prints the document shown: the kind's template, or its receipt variant when the setting
    // says so; false when nothing is shown or the template cannot be loaded.
    bool PrintDocument();
    void Payment(TPaymentKind Kind);
    // The customer Id (made by "New" or typed) becomes the document's customer, as if typed
    // into xCust_id; nothing while the customer cannot be changed.
    void TakeCustomer(int Id);

protected:
    // The header's own controls of a kind come between the customer row and the amounts: the
    // form makes them after this constructor, then calls FinishLayout.
    void FinishLayout();
    // Opens the document of the binding (the "Open" right is checked already).
    virtual void LoadDocument() = 0;
    // Shows the kind's own header controls.
    virtual void ShowExtras(bool /*Has*/) {}
    // After every committed change of the document.
    virtual void Committed() {}
    // The customer chosen in the search: the kind may copy more of the customer.
    virtual void CustomerPicked(int /*Id*/) {}
    // The header's Add: a new document in memory (what was typed is saved first).
    virtual void NewDocument();
    void Guard(const std::function<void()>& action);
    // Puts the header in edit state for a typed value.
    void EditHeader();
    bool Arabic() const;
    bool showing_ = false;

private:
    void BindEvents();
    void OpenPicker();
    void PickCustomer();
    void PickDate();
    // The customer number in xCust_id into the header (refused when it is no number).
    void TypeCustomer();
    // Saves pending edits (the header alone, or header and line); a saved document without
    // lines then starts its first line with the item picker (after every save or only after the
    // first of a new one, by kind).
    void SaveAndFollow(bool HeaderOnly);
    // Cancels pending edits; the window closes when no document is left (or by kind after
    // cancelling the header's edits).
    void CancelDocument();

    const TBillWindowKind& wkind_;
    std::unique_ptr<TBillForm> bill_;
};

// The opener of a bill window: the "Open" right of its screen, then the session's window of
// class T bound by Bind, loaded and shown.
template <class T>
void ShowBillWindow(const TBillWindowKind& Kind, const std::function<void(T&)>& Bind) {
    if (!CheckPermission(Kind.Data->ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<T>();
    // What was typed into the window shown is saved before it shows another document.
    if (f.Showing()) f.Bill().SaveTyped();
    Bind(f);
    // A document that cannot be loaded opens no window: the user stays where he was.
    if (f.FxBeforeOpen()) f.Show();
    else if (f.Showing()) f.Close();
}
