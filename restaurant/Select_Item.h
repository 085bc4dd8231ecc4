#pragma once
// TUniFormSelectItem: the modal item picker of the bill and order forms. It lists the menu
// by category and by the beginning of the name in the session's language; OK hands back the
// chosen item's number and price (OK on an empty list answers Cancel).
#include <string>

#include "complib/T60_Ado.h"
#include "platform/db/Money.h"
#include "platform/web/Form.h"

namespace web {
class ComboBox;
class DBGrid;
class Edit;
class SpeedButton;
class PopupMenu;
class MenuItem;
}  // namespace web

class TUniFormSelectItem : public web::Form {
public:
    TUniFormSelectItem();

    web::ComboBox* cmbCat;
    web::Edit* xItemName;
    web::DBGrid* G;  // the items (read-only); the chosen item is the current row
    web::SpeedButton* btnOk;
    web::SpeedButton* btnCancel;
    web::SpeedButton* btnSort;
    web::PopupMenu* Menu;
    web::MenuItem* mID;
    web::MenuItem* mName;
    Tx60ADODataSet db_;

    int ResultItemId = 0;
    db::Money ResultPrice;

    // Both false when the menu could not be read (the failure is shown).
    bool FxOpen();
    bool LoadItems(const std::string& Where, const std::string& Order);
    int CategoryKey() const;
    void xItemNameChange();
    void Choose();  // OK

private:
    bool Arabic() const;
};

// Opens the session's picker modally; Callback gets the picker and 1 (OK) or 2 (Cancel).
// False when the menu could not be read: the failure is shown, and the picker does not open
// (an empty picker would read as a menu without items).
bool ShowSelectItem(web::ModalCallback Callback, const std::string& Condition = "");
