#pragma once
// TCustList: the customers list. It sorts by number or by name, finds a customer by name or
// by number, prints the list and opens the details form to add or edit one; the list is read
// again, on the customer, when the details form closes. A customer that bills, orders,
// vouchers, transfers or the ledger refer to is never deleted.
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class MenuItem;
class PopupMenu;
class SpeedButton;
}  // namespace web

class TCustList : public web::Form, public TFormComponents {
public:
    TCustList();

    web::DBGrid* G;
    web::SpeedButton *btnAdd, *btnEdit, *btnDelete, *btnFind, *btnGoto, *btnPrint, *btnSort, *btnRefresh, *btnClose;
    web::PopupMenu* pmSort;
    web::MenuItem *mSortByNo, *mSortByName;
    Tx60ADODataSet db1;
    Tx60MsgHolder Fx;

    int SortMode = 0;  // 0 by number, 1 by name

    void LoadCustomers();
    // Reads the list again and moves to the customer (the list stays where it was without it).
    void ReloadAt(int CustomerId);
    void EditCurrent();
    void FindByName(const std::string& Text);
    void GoToNumber(const std::string& Text);
    void Print();

private:
    void UpdateButtons();
    void DeleteCurrent();
    void OpenDetails(int CustomerId);
};

// Opens the list when the user may open Cust_List; an open list is brought to the front.
void ShowCustList();
