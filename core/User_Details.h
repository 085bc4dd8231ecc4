#pragma once
// TUserDetails: the dialog of one user: name, password (typed twice), phone, e-mail, account
// expiry, the six administrative flags and one right per screen (Open, Add, Edit, Delete).
// It keeps the edited user and rights of its own, never the session's: a user's new rights
// take effect at that user's next login. The user's row and rights are saved together or not
// at all.
#include <functional>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "core/Sec_Types.h"
#include "core/Users_Admin.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class CheckBox;
class DBGrid;
class Edit;
class Label;
}  // namespace web

class TUserDetails : public web::Form, public TFormComponents {
public:
    TUserDetails();

    web::Edit *xUser_name, *xUser_pass, *xpass, *xPhone, *xEmail, *xExpire_date;
    web::CheckBox* xUserExpires;
    web::Button* btnPickDate;
    web::Label* lbgroupName;
    TFlagBoxes Flags;
    web::CheckBox *xOperateAll, *xAddAll, *xEditAll, *xDeleteAll;
    web::DBGrid* G;
    web::Button *btnSave, *btnCancel;
    Tx60ADODataSet dbUser;
    db::DataSet dbScrPerm;  // one row per screen right, in memory
    Tx60MsgHolder Fx;

    TzSecUserInfo EditedUser;
    TzSecUsersFormPreviligesArray Rights;

    // User number 0: a new user of the group, starting from DefaultFeatures and every
    // registered screen fully allowed.
    void Load(int UserId, int GroupId, int DefaultFeatures);
    // Flips one right of the current grid row (Column: "CanOperate" ... "CanDelete").
    void FlipRight(const std::string& Column);
    // Sets one right on every row.
    void SetRightOnAll(const std::string& Column, bool Value);
    void btnSaveClick();
    void btnCancelClick();

private:
    void FillScreenRights();
    void ShowExpiry();
};

// Asks the right "User_Details"/"Open", then shows the session's dialog modally; Closed is
// told whether it closed with OK.
void ShowUserDetails(int UserId, int GroupId, int DefaultFeatures, std::function<void(bool Ok)> Closed = {});
