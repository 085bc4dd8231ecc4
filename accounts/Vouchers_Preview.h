#pragma once
// The vouchers list: a read-only search over every voucher that is not cancelled, of every
// type and pay method, by user, customer name, bill number, voucher type and a date range,
// newest first, with a print of the listed vouchers. One window per browser session.
#include <string>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/StdControls.h"

class TVouchersPreview : public web::Form, public TFormComponents {
public:
    TVouchersPreview();
    ~TVouchersPreview() override;

    // Filters. The dates are picked in the calendar only (the edits show them).
    web::Edit *CustomerName, *BillID, *FromDate, *ToDate;
    web::ComboBox* VoucherTypesList;
    web::Button *FromDate_, *ToDate_, *btnFind, *btnEmpty;
    web::SpeedButton *btnUser, *btnPrintAll, *btnClose;
    web::PopupMenu* Menu;
    web::DBGrid* G;

    Tx60ADODataSet db;
    Tx60MsgHolder Fx;

    int UserId = 0;       // the user whose vouchers are listed; 0: all users
    int FromDateInt = 0;  // picked dates (yyyymmdd); 0: none
    int ToDateInt = 0;

    // The statement of the current filters.
    std::string VouchersSql() const;
    void LoadVouchersPreview();
    void FillUsersMenu();
    void ClearFilters();
    void Print();

private:
    void PickDate(bool From);
};

// Opens the list (after the "Open" right of Vouchers_Preview), or brings the open one forward.
void ShowVouchersPreview();
