#pragma once
// TGroupDetails: the dialog of one group (a secUsers row with Parent_id 0): its name and the
// six administrative flags its users start from. Saving a group gives every user of the group
// the group's flags, in the same transaction as the group's row.
#include <functional>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "core/Users_Admin.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class Edit;
class Label;
}  // namespace web

class TGroupDetails : public web::Form, public TFormComponents {
public:
    TGroupDetails();

    web::Label* lbUser_name;
    web::Edit* xUser_name;
    TFlagBoxes Flags;
    web::Button *btnSave, *btnCancel;
    Tx60ADODataSet dbGr;
    Tx60MsgHolder Fx;

    // Group number 0: a new group, all flags set (Features 4095).
    void Load(int GroupId);
    void btnSaveClick();
    void btnCancelClick();
};

// Asks the right "Group_Details"/"Open", then shows the session's dialog modally; Closed is
// told whether it closed with OK.
void ShowGroupDetails(int GroupId, std::function<void(bool Ok)> Closed = {});
