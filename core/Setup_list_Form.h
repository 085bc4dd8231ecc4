#pragma once
// TSetupList: the editor of the lookup lists that the bill, order and voucher forms offer in
// their pickers (item notes, order notes, card types ...). The left grid lists the lists that
// are not the system's own; the right grid edits the entries of the list under the cursor.
// An entry is numbered within its list; it needs a name in at least one language. Entries of
// list 1 are never deleted here.
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class Panel;
class SpeedButton;
}  // namespace web

inline constexpr const char* kSetupListKey = "Setup_list_Form";

class TSetupList : public web::Form, public TFormComponents {
public:
    TSetupList();

    web::Panel* CaptionPanel;
    web::DBGrid* G;   // lists (read-only)
    web::DBGrid* G2;  // entries of the current list
    web::SpeedButton *btnSave, *btnCancel, *btnAdd, *btnDel, *btnPrint, *btnClose;
    Tx60ADODataSet db;   // List_Names
    Tx60ADODataSet DB2;  // Lists
    Tx60MsgHolder Fx;

    // Opens the lists again (the entries follow the first list).
    void LoadLists();
    void UpdateButtons();
    void btnDelClick();
    void btnPrintClick();

private:
    void LoadEntries();
    void RequireEntryRights();
};

// Opens the session's editor (not modal) when the user may open it.
void ShowSetupList();
