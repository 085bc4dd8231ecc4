#pragma once
// TOrderInvoice: the delivery order of a customer. The shared bill-form logic keeps the order
// and its lines (numbering, totals, delete rules); this form shows them with the customer's
// phone and delivery address, picks the customer and the order date, takes the keyboard
// scheme, blinks the delivered banner, prints and takes payments. A delivered order is
// read-only here but can still be printed and paid.
#include <functional>
#include <memory>
#include <string>

#include "platform/web/Form.h"
#include "restaurant/Bill_Form.h"

namespace web {
class CheckBox;
class DBGrid;
class Edit;
class Label;
class Memo;
class Panel;
class SpeedButton;
class Timer;
}

class TOrderInvoice : public web::Form {
public:
    TOrderInvoice();

    web::Panel* TitlePanel;
    web::Panel* pBllClosed;  // the "Order Delivered" banner
    web::Panel* PMaster;
    web::Panel* pDetails;
    web::Label* xOrder_id;
    web::SpeedButton* xOrder_date;  // opens the calendar
    web::Label* ass;                // the order date as its yyyymmdd number
    web::Label* sBillTime;
    web::Edit* xCust_id;
    web::SpeedButton* xCust_id_;  // customer search
    web::Label* CustomerName;
    web::SpeedButton* btnNewCust;
    web::Edit* xPhone;
    web::Memo* xShip_addr;
    web::Edit* xDisc;
    web::Label* xAdded_Tax_amount;
    web::Label* xAdded_Tax_Perc;
    web::Panel* pTotalPrice;
    web::Label* xCredits;
    web::Label* xRemainder;
    web::DBGrid* G;
    web::Edit* xQty;
    web::SpeedButton *btn_Add_db, *btn_save_db, *btnCancel_db, *btn_del_db;
    web::SpeedButton *btn_add_db2, *btnSave_db2, *btnCancel_db2, *btnDel_db2;
    web::SpeedButton *btnPay, *btnPrint_db, *btnRefresh, *x11dbSpeedButton2;
    web::CheckBox* cbPrintPreview;
    web::Timer* Timer1;

    TBillForm& Order() { return *order_; }
    // Binds the form to an order (0 or below: a new one) and the session.
    void SetOrderId(int OrderId);
    // Runs once when the form next closes (the orders list reloads then).
    std::function<void()> OnOrderClosed;
    void FxBeforeOpen();
    void PrintOrder();
    void Payment(TPaymentKind Kind);
    // Shows the datasets' current values in the controls.
    void ShowOrder();

private:
    void Guard(const std::function<void()>& action);
    void BindEvents();
    void BindHeaderEdits();
    void OpenPicker();
    void PickCustomer();
    void PickDate();
    // Saves pending edits; a saved header without lines starts its first line.
    void SaveOrder();
    // Cancels pending edits; cancelling the header closes the form.
    void CancelOrder();
    // Puts the header in edit state for a typed value.
    void EditHeader();
    bool Arabic() const;

    std::unique_ptr<TBillForm> order_;
    int currentOrderId_ = 0;
    bool showing_ = false;
};

// The opener of the orders list and the main menu: the Open right, then the session's form
// bound to the order (0 = a new order). OnClosed runs when the form closes.
void ShowOrderInvoice(int OrderId, std::function<void()> OnClosed = {});
// Prepares and outputs the report of the order shown; false when there is none or the
// template cannot be loaded.
bool PrepareOrderReport(TOrderInvoice& Form);
