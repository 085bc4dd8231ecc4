#pragma once
// TOrdersList: the dispatcher's search screen over the delivery orders. It lists the orders
// narrowed by number, day, customer, phone and paid state with the sum of their totals, opens
// an order or a new one, takes or refunds payment, marks an order delivered, marks fully paid
// orders as paid when they become current, and prints the list.
#include <functional>
#include <memory>
#include <string>

#include "complib/T60_Ado.h"
#include "restaurant/Doc_List_Form.h"

namespace web {
class ComboBox;
class DBGrid;
class Edit;
class SpeedButton;
}  // namespace web

class TOrdersList : public TDocListForm {
public:
    TOrdersList();

    web::Edit *CustPhone, *OrderID;
    web::Edit*& OrderDate = DateEdit;
    web::ComboBox* cbPaid;
    web::SpeedButton *btnAddNewOrder, *btnPay, *btnDivered, *btnPrintAll, *btnClose;
    web::DBGrid* G;
    Tx60ADODataSet db;

    // Fills the paid choices and shows every order.
    void Open();
    void ClearOrdersFilters() { ClearFilters(); }
    void LoadOrdersList();
    int CurrentOrderId() const;

protected:
    void Reload() override { LoadOrdersList(); }
    db::DataSet& ListData() override { return db; }
    void ClearOwnFilters() override;

private:
    void BindEvents();
    void AfterScroll();
    void Pay();
    void MarkDelivered();
    // Reloads the list and makes the order current again when it is still listed.
    void ReloadAt(int OrderId);

    // A reload at the given order for when another form closes (nothing once this list is gone).
    std::function<void()> ReloadLater(int OrderId);

    int& pickedDate_ = PickedDate;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The main menu's opener: the Open right, then a new list shown modally.
void ShowOrdersList();
