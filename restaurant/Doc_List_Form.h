#pragma once
// TDocListForm: what the bills list and the orders list share beyond their statements and
// their own buttons: the button bar, the filters by customer (number, name, search) and by
// day (picked in the calendar: Space picks, Delete or Backspace clears), Find and Clear, the
// footer with the total of the listed documents, printing the list and closing. Each list
// makes its controls in its own order with the builders below, then binds them with
// BindListEvents; its statements and loading stay its own (Reload).
#include <initializer_list>
#include <vector>

#include "platform/db/Money.h"
#include "platform/web/Form.h"

namespace db {
class DataSet;
}
namespace web {
class Edit;
class Label;
class Panel;
class SpeedButton;
}  // namespace web

// A button of a list's bar: its name, caption and width (the bar places them in order).
struct TListButton {
    const char* Name;
    web::BiText Caption;
    int Width;
};

class TDocListForm : public web::Form {
public:
    web::Edit *CustomerName, *xCust_ID;
    web::SpeedButton* xCust_ID_;
    web::Edit* DateEdit;  // the picked day, read-only
    web::SpeedButton *btnBillDate, *btnFind, *btnClearAll;
    web::Label* SumTotalCost;

    // The picked filter date (yyyymmdd), 0 when none.
    int PickedDate = 0;

    // Empties every filter and reloads.
    void ClearFilters();

protected:
    // Report: the list's template, printed with the listed rows as "dr".
    TDocListForm(const char* FormName, web::BiText Caption, const char* Report);

    // The bar of buttons on top, in order; the buttons in that order.
    std::vector<web::SpeedButton*> AddButtonBar(std::initializer_list<TListButton> Buttons);
    // The filters panel; the filters below are made on it.
    web::Panel* AddFilterPanel();
    // A filter edit with its label ("l" + Name) above it.
    web::Edit* AddFilter(const char* Name, web::BiText Label, int Left, int Width);
    // Customer name, number and the search button, from Left; answers where the next filter may
    // start (the button takes a finger's 44 px on a touch screen, wider than it is drawn here).
    int AddCustomerFilter(int Left);
    // The day filter (Name) with its calendar button, from Left.
    void AddDateFilter(const char* Name, web::BiText Label, int Left);
    // Find and Clear, from Left.
    void AddFindButtons(int Left);
    // The footer with the total.
    void AddFooter();
    // Shows the total of the listed documents in the footer: whole amounts with thousands
    // separators, a half rounded away from zero (22.50 shows 23), nothing for a total of 0.
    void ShowTotal(const db::Money& Sum);
    // Binds the shared filters and Print and Close (PrintButton, CloseButton) to their actions.
    void BindListEvents(web::SpeedButton* PrintButton, web::SpeedButton* CloseButton);

    // The list for the filters as they stand.
    virtual void Reload() = 0;
    // The listed rows (printed).
    virtual db::DataSet& ListData() = 0;
    // Empties the list's own filters.
    virtual void ClearOwnFilters() {}
    bool Arabic() const;

private:
    void PickDate();
    void PickCustomer();
    // The name of the typed customer number in the name filter ("" for none).
    void CustomerNumberChanged();
    void PrintList();

    const char* report_;
    web::Panel* filters_ = nullptr;
};
