#pragma once
// TRestInvoice: the bill of one restaurant table. The floor plan opens it for a table; the
// shared bill-form logic keeps the header and the lines, this form shows them, takes the
// keyboard scheme and the buttons, blinks the closed banner, prints and takes payments.
// The walk-in bill form (Rest_Invoice_Cash) is this form with the walk-in kind.
#include <memory>
#include <string>

#include "platform/web/Form.h"
#include "restaurant/Bill_Form.h"

namespace web {
class Button;
class DBGrid;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class Panel;
class SpeedButton;
class Timer;
}

class TRestInvoice : public web::Form {
public:
    TRestInvoice();

    web::Panel* TableName;
    web::Panel* pBllClosed;
    web::Panel* PMaster;
    web::Panel* pDetails;
    web::Label* xBill_id;
    web::Label* UniDBEdit2;  // date
    web::Label* sBillTime;
    web::Edit* xCust_id;
    web::Label* CustomerName;
    web::SpeedButton* btnNewCust;
    web::ComboBox* dlBillNotes;  // order notes (list 4)
    web::Edit* xDisc;
    web::Label* xAdded_Tax_amount;
    web::Label* xAdded_Tax_Perc;
    web::Panel* pTotalPrice;
    web::Label* xCredits;
    web::Label* xRemainder;
    web::DBGrid* G;  // the lines; its current row is the current line
    web::Edit* xQty;     // quantity of the current line
    web::SpeedButton *btn_add_db, *btn_save_db, *btnCancel_db, *btn_del_db;
    web::SpeedButton *btn_Add_db2, *btnSave_db2, *btnCancel_db2, *btnDel_db2;
    web::SpeedButton *btnPay, *btnPrint_db, *btnRefresh, *x11dbSpeedButton6;
    web::CheckBox* cbPrintPreview;
    web::Timer* Timer1;

    TBillForm& Bill() { return *bill_; }
    // Binds the form to a table and loads its bill (a new one in memory for a free table).
    void SetTable(int UnitId);
    virtual void FxBeforeOpen();
    void PrintBill();
    void Payment(TPaymentKind Kind);
    // Shows the datasets' current values in the controls.
    void ShowBill();

protected:
    // The forms of the other bill kinds share this layout and behaviour (Kind tells the
    // document, its rights and its templates).
    TRestInvoice(const TBillFormKind& Kind, const char* FormName);
    // After every committed change: the table's tile shows the bill as stored.
    virtual void Committed();
    // Fills the order notes list (list 4).
    void FillNotes();
    void Guard(const std::function<void()>& action);
    void OpenPicker();
    // Saves pending edits (the header alone, or header and line); the first save of a new
    // bill then starts its first line with the item picker.
    void SaveAndFollow(bool HeaderOnly);
    bool Arabic() const;

private:
    void BindEdits();

    std::unique_ptr<TBillForm> bill_;
    int unitId_ = 0;
    bool showing_ = false;
};

// The floor plan's opener: the Open right, then the session's form bound to the table.
void ShowRestInvoice(int UnitId);
// The session's connection, user and settings for a bill form of Kind.
TBillFormEnv BillSessionEnv(const TBillFormKind& Kind);
// The report of the bill shown (template, data and variables), prepared; false when the
// template cannot be loaded.
bool PrepareBillReport(TRestInvoice& Form, std::string& PdfName);
