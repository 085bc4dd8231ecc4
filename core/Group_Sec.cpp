/*
 * Lists the groups and their users in a tree and keeps a read-only secUsers dataset on the row of
 * the selected node. LoadData reopens the rows, refills the tree with FillUsersTree and selects
 * the first node; SelectNode then locates that row, and UpdateButtons shows the actions that fit
 * it. Add and Edit open the group or user dialog and reload when it closes with OK. Delete asks
 * for confirmation, then DeleteCurrent removes the account and its rights rows in one PostScope
 * and reloads on every path. History calls a process-wide opener that SetUserLogOpener stores.
 */
#include "core/Group_Sec.h"

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/Group_Details.h"
#include "core/MainModule.h"
#include "core/User_Details.h"
#include "core/User_Security.h"
#include "core/Users_Admin.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace {
// Messages addressed by number in the checks below: 1 has children, 2 confirm text, 3 no right, 4
// related data, 5 nothing selected.
constexpr MsgDef kFxItems[] = {
    {1, "هذه المجموعة تحتوى على مجموعات أو مستخدمين", "This Group contain groups or users"},
    {2, "هذا السجل سيتم حذفه ", "This record will be deleted : "},
    {3, "ليس لديك الصلاحيات لاداء هذه الوظيفة", "You don't have permission to do this task"},
    {4, "لا يمكن حذف هذا السجل لوجود بيانات مرتبطة به", "You can't delete this record it has related data"},
    {5, "من فضلك اختر مجموعة او مستخدم أولا.", "Please select user or group first."},
};
const bool kFxRegistered = RegisterMsgTable("TGroupsUsersSec.Fx", kFxItems);

// A function-local static: one opener shared by every session in the process, empty until
// SetUserLogOpener sets it.
std::function<void(int)>& UserLogOpener() {
    static std::function<void(int)> opener;
    return opener;
}

// Gives null for a null node or for a node whose Data does not hold a TUserTreeNode, because the
// pointer form of any_cast returns null on a type mismatch.
const TUserTreeNode* NodeData(const web::TreeNode* n) { return n ? std::any_cast<TUserTreeNode>(&n->Data) : nullptr; }

// A linear scan of the nodes already added, so a parent is found only if it was added earlier.
web::TreeNode* FindNode(const web::TreeView& Tree, int UserId) {
    for (web::TreeNode* n : Tree.Nodes())
        if (const TUserTreeNode* d = NodeData(n); d && d->mUser_ID == UserId) return n;
    return nullptr;
}
}  // namespace

void SetUserLogOpener(std::function<void(int UserId)> Opener) { UserLogOpener() = std::move(Opener); }

void FillUsersTree(web::Form& Form, web::TreeView& Tree) {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // User_name is read a second time under the alias User_namee, so EnglishName and ArabicName
    // get the same text. Rows sort by Parent_id, so groups (Parent_id 0) are added before any
    // user.
    auto rows = OpenRecordset(m->Conn,
                              "Select User_ID, Parent_id, User_name,User_name as User_namee From secUsers  "
                              "where (User_ID>0) Order By Parent_id, User_ID",
                              true);
    if (!rows) return;
    Tree.BeginUpdate();
    Tree.Clear();
    for (rows->first(); !rows->eof(); rows->next()) {
        TUserTreeNode d;
        d.mUser_ID = rows->fieldByName("User_ID").asInteger();
        d.mParent_ID = rows->fieldByName("Parent_id").asInteger();
        d.ArabicName = rows->fieldByName("User_name").asString();
        d.EnglishName = rows->fieldByName("User_namee").asString();
        // For example, account 7 named Sales gets the caption "7:Sales" in both languages.
        const std::string id = std::to_string(d.mUser_ID) + ":";
        web::BiText caption(id + d.EnglishName, id + d.ArabicName);
        web::TreeNode* parent = nullptr;
        if (d.mParent_ID != 0) {
            parent = FindNode(Tree, d.mParent_ID);
            if (!parent) {
                // One message for each row whose parent node is not found; the row is skipped and
                // the loop goes on.
                ShowMsg(std::to_string(d.mParent_ID) + ": Not found", &Form);
                continue;
            }
        }
        // A null parent puts the node at the root; the row's data is stored in the node for
        // NodeData.
        Tree.Add(parent, std::move(caption), d);
    }
    Tree.FullExpand();
    Tree.EndUpdate();
}

TGroupsUsersSec::TGroupsUsersSec() : web::Form("GroupsUsersSec"), Fx("GroupsUsersSec", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    AddDataSet(dbGr);
    SetCaption(web::BiText("Groups & Users", "المجموعات والمستخدمين"));
    // Its one write is a delete, after which the tree is read again.
    SetMaybeStoredText(
        {"The connection to the database was lost while the user or group was being deleted; it may have been "
         "deleted. The tree now shows the users and groups as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حذف المستخدم أو المجموعة، وقد يكون حُذف. تعرض الشجرة الآن المستخدمين "
         "والمجموعات كما حُفظت."});
    SetBounds(0, 0, 620, 520);
    SetMinSize(480, 360);
    SetCloseOnEscape(true);
    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(40);
    int left = 4;
    // Lays out the buttons left to right, 84 wide at steps of 87: the first at 4, the second at
    // 91, the third at 178.
    auto button = [&](const char* name, const char* english, const char* arabic) {
        auto* b = new web::Button(bar, name);
        b->SetCaption(web::BiText(english, arabic));
        b->SetBounds(left, 4, 84, 32);
        left += 87;
        return b;
    };
    btnAddGroup = button("btnAddGroup", "Add group", "إضافة مجموعة");
    btnAddUser = button("btnAddUser", "Add User", "إضافة مستخدم");
    btnEdit = button("btnEdit", "Edit", "تعديل");
    btnDelete = button("btnDelete", "Delete", "حذف");
    btnLog = button("btnLog", "History", "السجل");
    btnRefresh = button("btnRefresh", "Refresh", "تحديث");
    btn_close = button("btn_close", "Close", "إغلاق");
    Tree = new web::TreeView(this, "Tree");
    Tree->SetAlign(web::Align::Client);

    dbGr.setName("dbGr");
    // Read-only: groups and users are written by the detail dialogs, and deleted by
    // DeleteCurrent's direct statements.
    dbGr.setReadOnly(true);
    // Every move of the dataset's current row refreshes which buttons are shown.
    dbGr.afterScroll = [this](db::DataSet&) { UpdateButtons(); };
    Tree->OnChange = [this](web::Control&) { SelectNode(); };
    btnAddGroup->OnClick = [this](web::Control&) { btnAddGroupClick(); };
    btnAddUser->OnClick = [this](web::Control&) { btnAddUserClick(); };
    btnEdit->OnClick = [this](web::Control&) { btnEditClick(); };
    btnDelete->OnClick = [this](web::Control&) { btnDeleteClick(); };
    btnLog->OnClick = [this](web::Control&) { btnLogClick(); };
    btnRefresh->OnClick = [this](web::Control&) { LoadData(); };
    btn_close->OnClick = [this](web::Control&) {
        dbGr.close();
        Close();
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

void TGroupsUsersSec::LoadData() {
    // The rows are opened before the tree is filled, so SelectNode locates in the fresh rows.
    OpenClientQuery(dbGr, "Select * from secUsers where User_ID>0", true);
    FillUsersTree(*this, *Tree);
    const auto nodes = Tree->Nodes();
    // An empty tree selects nothing, and SelectNode then leaves the dataset where it is.
    Tree->Select(nodes.empty() ? nullptr : nodes.front());
    SelectNode();
}

void TGroupsUsersSec::SelectNode() {
    // A failed locate, whether a false return or an exception, leaves the dataset on its previous
    // row.
    if (const TUserTreeNode* d = NodeData(Tree->Selected()); d && dbGr.active()) {
        try {
            dbGr.locate("User_id", db::Variant(d->mUser_ID));
        } catch (const std::exception&) {
        }
    }
    UpdateButtons();
}

// Parent_id 0 marks a group, the same rule that Group_Details uses for new rows.
bool TGroupsUsersSec::OnGroupRow() const { return dbGr["Parent_id"].asInteger() == 0; }

void TGroupsUsersSec::RequireRow() const {
    if (!dbGr.active() || dbGr.isEmpty() || !Tree->Selected())
        MsgAndAbort(Fx.GetItem(5), const_cast<TGroupsUsersSec*>(this));
}

void TGroupsUsersSec::UpdateButtons() {
    const bool row = dbGr.active() && !dbGr.isEmpty();
    // With no row, the window counts as being on a group, so Add group and Add user stay visible
    // on an empty tree; Add user then stops at RequireRow.
    const bool group = !row || OnGroupRow();
    btnAddGroup->SetVisible(group);
    btnAddUser->SetVisible(group);
    btnDelete->SetVisible(row);
    btnEdit->SetVisible(row);
    // History needs a user row, the CanViewUserLog flag and a set opener.
    btnLog->SetVisible(!group && SessionUserFlags().CanViewUserLog && UserLogOpener());
}

// The callback reloads only on OK; Cancel leaves the tree and the dataset as they were.
std::function<void(bool)> TGroupsUsersSec::ReloadWhenOk() {
    return [this](bool ok) {
        if (ok) LoadData();
    };
}

void TGroupsUsersSec::btnAddGroupClick() {
    if (!SessionUserFlags().CanAddGroup) MsgAndAbort(Fx.GetItem(3), this);
    // Number 0 asks the group dialog for a new group.
    ShowGroupDetails(0, ReloadWhenOk());
}

void TGroupsUsersSec::btnAddUserClick() {
    RequireRow();
    // On a user row the click does nothing.
    if (!OnGroupRow()) return;
    if (!SessionUserFlags().CanAddUser) MsgAndAbort(Fx.GetItem(3), this);
    RequireAdministratorFor(dbGr["User_id"].asInteger());
    // The selected group's id becomes the new user's parent, and the group's Features are passed
    // along with it.
    ShowUserDetails(0, dbGr["User_id"].asInteger(), dbGr["Features"].asInteger(), ReloadWhenOk());
}

void TGroupsUsersSec::btnEditClick() {
    RequireRow();
    RequireEditPerm();
    const int id = dbGr["User_id"].asInteger();
    RequireAdministratorForAccount(id);
    const int parent = dbGr["Parent_id"].asInteger();
    // A positive Parent_id means a user row, which opens the user dialog; every other row opens
    // the group dialog.
    if (parent > 0) ShowUserDetails(id, parent, 0, ReloadWhenOk());
    else ShowGroupDetails(id, ReloadWhenOk());
}

void TGroupsUsersSec::btnDeleteClick() {
    RequireRow();
    const bool group = OnGroupRow();
    const TzSecUsersPreviliges flags = SessionUserFlags();
    // Group rows need CanDelGroup and user rows need CanDelUser.
    if (group ? !flags.CanDelGroup : !flags.CanDelUser) MsgAndAbort(Fx.GetItem(3), this);
    const int id = dbGr["User_id"].asInteger();
    RequireAdministratorForAccount(id);
    // An account that still has child rows is refused before any question is asked.
    if (DbCount("secUsers", "Parent_id=" + std::to_string(id)) > 0) MsgAndAbort(Fx.GetItem(1), this);
    TUserSecurity* sec = SessionUserSecurity();
    if (!sec || !sec->CanDeleteUser(id, group)) {
        // Shown as a plain message and the click ends; unlike the checks above, this one does not
        // abort.
        ShowMsg(Fx.GetItem(4), this);
        return;
    }
    // Only user rows go through the last-administrator check here.
    if (!group && sec->IsLastAdministrator(id)) NoAdministratorLeftAbort(this);
    // The answer arrives later, so the id is captured and the row is located again; if the row is
    // gone by then, nothing is deleted.
    web::ConfirmDlg(Fx.GetItem(2) + "\r\n" + dbGr["User_name"].asString() + "\r\n", [this, id](int result) {
        if (result != web::mrYes) return;
        if (dbGr.active() && dbGr.locate("User_id", db::Variant(id))) DeleteCurrent();
    });
}

// The row goes with its rights rows, so that no later account inherits them. What the question
// was asked on may have changed before the answer: the account moved, its group gained a user, or
// the administrators' group lost its other members; each is checked again with the delete.
void TGroupsUsersSec::DeleteCurrent() {
    TUniMainModule* m = GetMainModule();
    if (!m || !m->Conn.Connected()) return;
    // Checked again against the row as it is when the answer arrives.
    RequireAdministratorForAccount(dbGr["User_id"].asInteger());
    const int account = dbGr["User_id"].asInteger();
    // Taken before the delete, while the row can still be read.
    const bool user = dbGr["Parent_id"].asInteger() > 0;  // a group row has no logins
    const std::string id = std::to_string(account);
    db::Connection& c = *m->Conn.Connection();
    try {
        db::PostScope::run(c, [&] {
            KeepAnAdministrator(*this, [&] {
                // The rights rows go first, then the account row, both in the same PostScope.
                c.execute("Delete From secUsersList Where User_id=" + id);
                c.execute("Delete From secUsers Where User_id=" + id);
                // Counted after the delete inside the scope, so a child added meanwhile aborts and
                // both deletes are undone.
                if (c.queryValue("Select Count(*) From secUsers Where Parent_id=" + id).toInt() > 0)
                    MsgAndAbort(Fx.GetItem(1), this);
            });
        });
        // A deleted account's logged-in pages end at once.
        if (user) EndLoginsOfAccount(account, "was deleted");
    } catch (const os::EAbort&) {
        // refused and rolled back; its box is shown
    } catch (const std::exception& e) {
        // Any other error is shown after the "Not deleted" prefix.
        ShowMsg(web::NotDoneErrorText(LangText("لم يتم الحذف: ", "Not deleted: "), e), this);
    }
    // Runs after success, refusal and error alike, so the tree always shows what is stored.
    LoadData();
}

void TGroupsUsersSec::btnLogClick() {
    RequireRow();
    // The opener is tested again because another caller can replace or clear it after the button
    // was shown.
    if (UserLogOpener()) UserLogOpener()(dbGr["User_id"].asInteger());
}

void ShowGroupsUsersSec() {
    if (!CheckPermission("Group_Sec", "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TGroupsUsersSec>();
    try {
        // A load failure is shown as a message, and the window still opens.
        f.LoadData();
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), &f);
    }
    f.Show();
}
