#pragma once
// TCusTuniEdit: one customer's details, opened for a number (a new customer for 0 or less)
// as a modal window that is freed when it closes. The balance columns belong to the ledgers
// and are not edited here. A new customer takes the number after the highest when it is
// saved (under the numbering lock); a customer needs a name in at least one language (the
// other takes the same text).
#include "complib/T60_Ado.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBCheckBox;
class DBEdit;
class DBFormCaption;
class DBMemo;
class SpeedButton;
}  // namespace web

class TCusTuniEdit : public web::Form, public TFormComponents {
public:
    TCusTuniEdit();

    web::DBFormCaption* TitleName;
    web::DBEdit *xCust_id, *xName_a, *xName_e, *xPhone, *xCredit_limit, *xBill_name;
    web::DBMemo *xShip_addr, *xBill_company, *xBill_mail, *xRemarks;
    web::DBCheckBox* xActive;
    web::SpeedButton *btnSave_db1, *btnCancel_db1, *btnPrint, *btnClose;
    Tx60ADODataSet db1;

    // The customer to open (0 or less: a new one); after Close, the customer shown.
    int CustomerId = 0;

    void LoadCustomer();
    void Save();
    void CloseWithCustomer();
    void Print();
};

// Open the details modally when the user may open Cust_Edit (and add, for a new customer);
// an open details window is brought to the front instead. Without the rights nothing opens.
// The callback (on OK) reads CustomerId from the form.
void ShowCustEdit(int CustomerId);
void ShowCustEditCallback(web::ModalCallback Callback, int CustomerId);
