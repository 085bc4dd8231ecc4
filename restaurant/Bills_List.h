#pragma once
// TBillsList: the cashier's search screen over the bills that are not deleted, narrowed by
// customer, table, bill number, date and "cash customers only", with the total cost of the
// listed bills. From here a walk-in bill is added or reopened, a bill is paid or refunded, a
// bill is deleted (marked deleted, its total reversed on its customer's ledger, its table
// freed) and the list is printed.
#include <string>

#include "complib/T60_Ado.h"
#include "restaurant/Doc_List_Form.h"

namespace web {
class CheckBox;
class DBGrid;
class Edit;
class SpeedButton;
}  // namespace web

class TBillsList : public TDocListForm {
public:
    TBillsList();

    web::Edit *TableID, *BillID;
    web::Edit*& BillDate = DateEdit;
    web::CheckBox* chCashCustomer;
    web::SpeedButton *btnAddNewCashInvoice, *btnEdit, *btnDel, *btnPay, *btnPrintAll, *btnClose;
    web::DBGrid* G;
    Tx60ADODataSet db;

    // The statement of the list for the filters as they stand.
    std::string BillsListSql() const;
    void ClearBillsFilters() { ClearFilters(); }
    void LoadBillsList();
    // Deletes a bill after the checks and the question; false when it was not deleted.
    bool DeleteBill(int BillId);
    // The Bill_id of the current row, 0 when none.
    int CurrentBillId() const;

protected:
    void Reload() override { LoadBillsList(); }
    db::DataSet& ListData() override { return db; }
    void ClearOwnFilters() override;

private:
    void Button_Click(web::Control& Sender);
    void UpdateRowButtons();
};

// Opens the session's bills list when the user may open Bills_List.
void ShowBillsList();
