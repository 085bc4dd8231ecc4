#pragma once
// TGroupsUsersSec: the window of the groups (at the root) and their users (under their group),
// from which the administrator adds, edits and deletes groups and users and opens a user's log.
// Each action asks the session user's administrative flag first.
#include <functional>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class TreeView;
}  // namespace web

// The data of one tree node.
struct TUserTreeNode {
    int mUser_ID = 0;
    int mParent_ID = 0;
    std::string ArabicName, EnglishName;
};

// Fills Tree with the groups and their users ("User_id:User_name", users in number order
// under their group). A user whose group is missing is reported and left out. When the rows
// cannot be read the tree stays as it was.
void FillUsersTree(web::Form& Form, web::TreeView& Tree);

class TGroupsUsersSec : public web::Form, public TFormComponents {
public:
    TGroupsUsersSec();

    web::TreeView* Tree;
    web::Button *btnAddGroup, *btnAddUser, *btnEdit, *btnDelete, *btnLog, *btnRefresh, *btn_close;
    Tx60ADODataSet dbGr;
    Tx60MsgHolder Fx;

    // Reads the rows and the tree again and selects the first node.
    void LoadData();
    void btnAddGroupClick();
    void btnAddUserClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnLogClick();

private:
    void SelectNode();
    void UpdateButtons();
    bool OnGroupRow() const;
    void RequireRow() const;
    void DeleteCurrent();
    std::function<void(bool)> ReloadWhenOk();
};

// Asks the right "Group_Sec"/"Open", then shows the session's window (not modal).
void ShowGroupsUsersSec();

// The user log's opener, given a user number; the History button shows only once one is set.
void SetUserLogOpener(std::function<void(int UserId)> Opener);
