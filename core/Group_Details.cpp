/*
 * Edits one group row of secUsers in a modal dialog. Load opens the row by number, or inserts a
 * new row for number 0, and copies its name and Features into the edit box and the flag boxes.
 * btnSaveClick writes them back and posts through PostWhole; for a group row the same call also
 * runs OverrideChildrenPremissions, and any failure there throws inside it. The dataset hooks set
 * a new row's defaults and check rights, administrator rules and the name before each post.
 * ShowGroupDetails checks the Open right, loads the session's single form and reports to the
 * callback whether the dialog closed with OK.
 */
#include "core/Group_Details.h"

#include <stdexcept>

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/User_Security.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {
// Messages used by beforePost: item 1 when the name check fails, item 2 when the trimmed name is
// blank.
constexpr MsgDef kFxItems[] = {
    {1, "اسم المجموعة موجود مسبقا", "Group name already Exist"},
    {2, "اسم المجموعة غير صحيح", "Invalid group name"},
};
// Registered during static initialization; the (void) use in the constructor keeps the variable
// referenced.
const bool kFxRegistered = RegisterMsgTable("TGroupDetails.Fx", kFxItems);
// Features given to every new group by onNewRecord, so Load(0) shows the flag boxes with this
// value.
constexpr int kNewGroupFeatures = 4095;
}  // namespace

TGroupDetails::TGroupDetails() : web::Form("GroupDetails"), Fx("GroupDetails", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    AddDataSet(dbGr);
    SetCaption(web::BiText("Group  details", "بيانات مجموعة"));
    SetBounds(0, 0, 380, 330);
    SetFixed(true);
    SetCloseOnEscape(true);
    lbUser_name = new web::Label(this, "lbUser_name");
    lbUser_name->SetCaption(web::BiText("Group name:", "اسم المجموعة:"));
    lbUser_name->SetBounds(16, 18, 100, 22);
    xUser_name = new web::Edit(this, "xUser_name");
    xUser_name->SetBounds(120, 14, 230, 26);
    xUser_name->SetMaxLength(50);
    Flags.Create(this, 120, 56);
    Flags.GuardEdits();
    btnSave = new web::Button(this, "btnSave");
    btnSave->SetCaption(web::BiText("Save", "حفظ"));
    // A save that may have been stored keeps the group as saved (PostWhole): Save again stores it once.
    SetMaybeStoredText(
        {"The connection to the database was lost while the group was being saved; it may have been saved. Press "
         "Save again to be sure: the group is not saved twice.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ المجموعة، وقد تكون حُفظت. اضغط حفظ مرة أخرى للتأكد؛ لن تُحفظ "
         "المجموعة مرتين."});
    btnSave->SetBounds(120, 230, 110, 32);
    btnSave->SetDefault(true);
    btnCancel = new web::Button(this, "btnCancel");
    btnCancel->SetCaption(web::BiText("Cancel", "إلغاء"));
    btnCancel->SetBounds(240, 230, 110, 32);
    btnSave->OnClick = [this](web::Control&) { btnSaveClick(); };
    btnCancel->OnClick = [this](web::Control&) { btnCancelClick(); };

    dbGr.setName("dbGr");
    // A new row gets the next User_ID, and Parent_id 0, which marks it as a group (Group_Sec's
    // OnGroupRow tests the same rule).
    dbGr.onNewRecord = [](db::DataSet& ds) {
        ds["User_id"].setValue(DbNextID("secUsers", "User_ID", ""));
        ds["Parent_id"].setAsInteger(0);
        ds["Features"].setAsInteger(kNewGroupFeatures);
    };
    // Editing is refused unless the Edit right is held; btnSaveClick checks it before it calls
    // edit().
    dbGr.beforeEdit = [](db::DataSet&) {
        if (!CheckPermission("Group_Details", "Edit")) NoPermissionAbort();
    };
    dbGr.beforePost = [this](db::DataSet& ds) {
        // Saving the administrators' group sets its flags and its members' flags.
        RequireAdministratorFor(ds["Parent_id"].asInteger());
        // An existing row is checked by the id it had before this edit, so a changed id in the
        // buffer cannot move the check to another account.
        if (ds.state() != db::DataSetState::Insert) RequireAdministratorForAccount(ds["User_id"].oldValue().toInt());
        const std::string name = ds["User_name"].asString();
        // For example, "   " trims to an empty name and the post aborts with message 2.
        if (os::Trim(name).empty()) MsgAndAbort(Fx.GetItem(2), this);
        TUserSecurity* sec = SessionUserSecurity();
        // When the session has no security object, the post is refused with the duplicate-name
        // message too.
        if (!sec || !sec->IsUserNameValid(ds["User_id"].asInteger(), name)) MsgAndAbort(Fx.GetItem(1), this);
        // Reached only after every check above has passed.
        DrawAccountNumber(ds);
    };
    OnClose = [this](web::Form&, web::CloseAction&) {
        // Closing while a row is in edit discards the unsaved buffer.
        if (dbGr.active() && dbGr.inEditMode()) dbGr.cancel();
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        // Closes at once when there is no main module or nobody is logged in (User_id 0).
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

void TGroupDetails::Load(int GroupId) {
    // The number is put into the SQL as an integer, so only digits enter the query text.
    OpenClientQuery(dbGr, "select * from secUsers  Where User_ID=" + std::to_string(GroupId), false);
    // Number 0 appends a row whose defaults come from onNewRecord, and the name box gets the
    // focus.
    if (GroupId == 0 && dbGr.active()) {
        dbGr.insert();
        xUser_name->SetFocus();
    }
    // When no row was found, the name is cleared and the flag boxes show 0.
    const bool has = dbGr.active() && !dbGr.isEmpty();
    xUser_name->SetText(has ? dbGr["User_name"].asString() : "");
    Flags.Show(has ? dbGr["Features"].asInteger() : 0);
}

void TGroupDetails::btnSaveClick() {
    RequireEditPerm();
    TUserSecurity* sec = SessionUserSecurity();
    // Returns quietly when no row is loaded or the session has no security object.
    if (!sec || !dbGr.active() || dbGr.isEmpty()) return;
    if (!dbGr.inEditMode()) dbGr.edit();
    // The name is stored trimmed: "  Cashiers " is saved as "Cashiers".
    dbGr["User_name"].setAsString(os::Trim(xUser_name->Text()));
    dbGr["Features"].setAsInteger(Flags.Features());
    // Read before the post; only rows with Parent_id 0 push their flags to their users.
    const bool group = dbGr["Parent_id"].asInteger() == 0;
    // The group and the flags of its users change together or not at all.
    PostWhole(*this, dbGr, [&] {
        // Cleared first so that a message left by an earlier call is not taken as this call's
        // failure; a false return or any new message throws.
        sec->ErrorMsg.clear();
        if (group && (!sec->OverrideChildrenPremissions(dbGr["User_id"].asInteger(), 0) || !sec->ErrorMsg.empty()))
            throw std::runtime_error(sec->ErrorMsg);
    });
    // Reached only when PostWhole returns without throwing.
    SetModalResult(web::mrOk);
}

void TGroupDetails::btnCancelClick() {
    if (dbGr.active() && dbGr.inEditMode()) dbGr.cancel();
    SetModalResult(web::mrCancel);
}

void ShowGroupDetails(int GroupId, std::function<void(bool Ok)> Closed) {
    if (!CheckPermission("Group_Details", "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    // The session keeps one instance of the form, so Load runs on every opening to show GroupId's
    // row.
    auto& f = s->GetForm<TGroupDetails>();
    f.Load(GroupId);
    f.ShowModal([Closed](web::Form&, int result) {
        // An empty callback is skipped.
        if (Closed) Closed(result == web::mrOk);
    });
}
