#pragma once
// TItemsTypes: the editor of the menu categories (table Items_Cat) in one editable grid. A
// category that a menu item uses is locked: its names cannot be changed and it cannot be
// deleted. A new category takes the next free number and needs a name in either language.
#include <string>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class Panel;
class SpeedButton;
}  // namespace web

inline constexpr const char* kItemsTypesKey = "Items_Types";

class TItemsTypes : public web::Form, public TFormComponents {
public:
    TItemsTypes();

    web::Panel* CaptionPanel;
    web::DBGrid* G;
    web::SpeedButton *btnFind, *btnGoto, *btnRefresh, *btnSave, *btnCancel, *btnAdd, *btnDelete, *btnPrint, *btnClose;
    Tx60ADODataSet db;
    Tx60MsgHolder Fx;
    Tx60MsgHolder Msg1;
    int Mode = 0;  // kept from the opener; not used

    void LoadData();
    void UpdateButtons();
    // Locks the current category's fields while a menu item uses it.
    void CheckInUse();
    bool InUse() const;
    void btnDeleteClick();
    // The answers of the Goto and Find prompts.
    void GotoRecord(const std::string& Typed);
    void FindName(const std::string& Typed);
    void btnPrintClick();

private:
    void SetFieldsWritable(bool Writable);
    void LocateOrSay(int ItemId);
};

// Opens the session's editor when the user may open it; Mode is kept by the form.
void ShowItemsTypes(int Mode);
