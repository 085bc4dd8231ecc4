#pragma once
// TOrderInvoice: the delivery order of a customer. The shared bill window (TBillWindow) lays
// it out and runs it with the delivery-order kind: the date picked in the calendar, the
// customer search, the delivered banner; this form adds the customer's phone and delivery
// address, which the search copies from the customer. A delivered order is read-only here but
// can still be printed and paid.
#include <functional>

#include "restaurant/Bill_View.h"

namespace web {
class Memo;
}

class TOrderInvoice : public TBillWindow {
public:
    TOrderInvoice();

    // The form's own names of the shared controls.
    web::Panel*& TitlePanel = Title;
    web::Label*& xOrder_id = IdText;
    web::SpeedButton*& xOrder_date = DateButton;  // opens the calendar
    web::Label*& ass = DateText;                  // the order date as its yyyymmdd number
    web::SpeedButton*& xCust_id_ = CustomerSearchButton;
    web::SpeedButton*& btn_Add_db = AddButton;
    web::SpeedButton*& btn_add_db2 = LineAddButton;
    web::SpeedButton*& x11dbSpeedButton2 = CloseButton;
    web::Edit* xPhone;
    web::Memo* xShip_addr;

    TBillForm& Order() { return Bill(); }
    // Binds the form to an order (0 or below: a new one) and the session.
    void SetOrderId(int OrderId);

protected:
    void LoadDocument() override;
    void ShowExtras(bool Has) override;
    // The customer's phone and address as they are now; later changes of the customer do not
    // reach the order.
    void CustomerPicked(int Id) override;

private:
    int currentOrderId_ = 0;
};

// The opener of the orders list and the main menu: the Open right, then the session's form
// bound to the order (0 = a new order). OnClosed runs when the form closes.
void ShowOrderInvoice(int OrderId, std::function<void()> OnClosed = {});
