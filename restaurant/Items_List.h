#pragma once
// TItemsList: the editor of the menu items, category by category. The category grid on the
// left is read-only; the items of the category under its cursor are typed into the item grid
// (names and price; the number is drawn). Its rights are those of the screen key
// Setup_list_Form (shared with the lookup-lists editor). A new item takes the number after the
// highest of all categories; an item needs a name in at least one language (the other takes
// the same text); an item used by bill lines cannot be deleted.
#include "complib/T60_Ado.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class SpeedButton;
}  // namespace web

class TItemsList : public web::Form, public TFormComponents {
public:
    TItemsList();

    web::DBGrid* G;   // categories (read-only)
    web::DBGrid* G2;  // items of the current category, edited in place
    web::SpeedButton *btnAdd, *btnSave, *btnCancel, *btnDelete, *btnPrint;
    Tx60ADODataSet db;   // categories
    Tx60ADODataSet DB2;  // items

    void LoadCategories();
    void LoadItems();
    void UpdateItemsButtons();
    void Save();
    void Delete();  // after the question
    void btnPrintClick();

private:
    void RequireItemRights() const;
};

// Opens the session's editor when the user may open Setup_list_Form; Mode is not used.
void ShowItemsList(int Mode);
