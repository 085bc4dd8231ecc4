#pragma once
// What the web forms of the bill-like documents (table bill, walk-in bill, delivery order)
// share beyond the data logic of TBillForm: their buttons and labels, the keyboard scheme,
// the typed quantity and discount, the record buttons' state and the printed document.
#include <functional>
#include <string>

#include "platform/web/Form.h"
#include "restaurant/Bill_Form.h"

namespace web {
class CheckBox;
class DBGrid;
class Edit;
class Label;
class Panel;
class SpeedButton;
}
struct TRecieptInfo;

web::SpeedButton* NewBillButton(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top,
                                int Width);
web::Label* NewBillLabel(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top, int Width);
// The top of a bill-like form, made in this order on Form: the title panel (TitleName, no
// caption), the banner of a locked document (hidden), and the record button bar with the
// hidden print-preview box. AddName and CloseName name the bar's Add and Close buttons.
struct TBillTop {
    web::Panel *Title, *Banner;
    web::SpeedButton *Add, *Save, *Cancel, *Delete, *Pay, *Print, *Refresh, *Close;
    web::CheckBox* Preview;
};
TBillTop NewBillTop(web::Form* Form, const char* TitleName, web::BiText BannerCaption, const char* AddName,
                    const char* CloseName);

// The lines panel of a bill-like form (filling the rest of Form): the line buttons (AddName
// names Add), the quantity edit and the read-only grid of the lines.
struct TBillLines {
    web::Panel* Panel;
    web::SpeedButton *Add, *Save, *Cancel, *Delete;
    web::Edit* Qty;
    web::DBGrid* Grid;
};
TBillLines NewBillLines(web::Form* Form, const char* AddName, int GridHeight);

// The discount edit and the amounts of a bill-like form's header, made on Master: discount
// and tax on the row at DiscTop, credits and remainder on the row at CreditsTop, the net
// total in a box of NetWidth at NetLeft.
struct TBillAmounts {
    web::Edit* Disc;
    web::Label *Tax, *TaxPerc;
    web::Panel* Total;
    web::Label *Credits, *Remainder;
};
TBillAmounts NewBillAmounts(web::Panel* Master, int DiscTop, int CreditsTop, int NetLeft, int NetWidth);
// Shows the header's amounts (blank without a document: Has false).
void ShowBillAmounts(const TBillAmounts& Amounts, const db::DataSet& Header, bool Has);

// A money field's amount; 0 for Null or a missing field.
db::Money BillAmount(const db::DataSet& DataSet, const char* Field);
// A money field as the form shows it ("0" for Null).
std::string BillAmountText(const db::DataSet& DataSet, const char* Field);

// The general search picker over the customers by their name in the session's language (Arabic),
// its name column titled in that language; the callback reads ResultId and ResultName.
void ShowCustomerSearch(bool Arabic, web::ModalCallback Callback);

// Runs a form's action and shows the document afterwards, also when the action throws.
using TBillGuard = std::function<void(const std::function<void()>&)>;

// Opens the item picker; the chosen item goes into the current line through Guard, and the
// focus to Qty for its quantity.
void PickBillItem(TBillForm& Bill, const TBillGuard& Guard, web::Edit* Qty);

// The buttons that do the same on every bill-like form, each through Guard: the lines' Add
// (F7), Save, Cancel and Delete, Payment (F11), Print (F10: saves first) and Refresh.
struct TBillActionButtons {
    web::SpeedButton *LineAdd, *LineSave, *LineCancel, *LineDelete, *Pay, *Print, *Refresh;
};
void BindBillActionButtons(TBillForm& Bill, const TBillActionButtons& Buttons, const TBillGuard& Guard);

// The key of the shared keyboard scheme, Other for any other key.
TBillKey BillKeyOf(const web::KeyEvent& Key);

// The typed discount into the header (an error box and abort when it is no amount).
void TypeBillDiscount(TBillForm& Bill, const std::string& Text, web::Form* Form);
// The typed quantity into the current line (an error box and abort when it is no number or
// its line price no amount can hold); nothing without a line.
void TypeLineQuantity(TBillForm& Bill, const std::string& Text, web::Form* Form);

struct TBillRecordButtons {
    web::SpeedButton *Add, *Save, *Cancel, *Delete;          // the header
    web::SpeedButton *LineSave, *LineCancel, *LineDelete;    // the lines
};
// Enables the record buttons by the datasets' states; a locked document cannot be deleted.
void ShowBillRecordButtons(const TBillForm& Bill, const TBillRecordButtons& Buttons);

// Reloads the document shown and prints it: the kind's template on the default printer, or
// its receipt variant on the receipt printer; the receipt texts and the cashier as variables.
// False when nothing is shown or the template cannot be loaded.
bool PrintBillDocument(TBillForm& Bill, bool Receipt, int ReceiptPrinter, const TRecieptInfo& Texts,
                       const std::string& CashierName, bool Preview);
