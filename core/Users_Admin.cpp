/*
 * Implements the shared guards of the users and groups screens on top of the session's main module
 * and its TUserSecurity, which is made on the session connection the first time it is asked for.
 * The administrator checks read the stored rows through that store, so a change made by another
 * session counts at once, and the refusals abort the current event through MsgAndAbort. PostWhole
 * nests the row's post and its extra writes inside KeepAnAdministrator, inside one PostScope
 * transaction, so a write that empties the administrators' group is undone with the rest.
 * TFlagBoxes maps check box i to Features bit i, in the order of kFlags.
 */
#include "core/Users_Admin.h"

#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "core/User_Security.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/SessionManager.h"

TUserSecurity* SessionUserSecurity() {
    TUniMainModule* m = GetMainModule();
    if (!m) return nullptr;
    // Made once per main module and kept in its shared pointer, so every later call returns the
    // same store on m->Conn.
    if (!m->UserSecurity) m->UserSecurity = std::make_shared<TUserSecurity>(&m->Conn);
    return m->UserSecurity.get();
}

TzSecUsersPreviliges SessionUserFlags() {
    const TUniMainModule* m = GetMainModule();
    // Outside a session this is a value-initialized TzSecUsersPreviliges.
    return m ? m->UserInfo.secUser : TzSecUsersPreviliges{};
}

void NoPremissionAbort() {
    MsgAndAbort(LangText("ليس لديك الصلاحية لتنفيذ هذا الامر", "You have no premission to do this task"));
}

void NoPermissionAbort() {
    MsgAndAbort(LangText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
}

void RequireEditPerm() {
    // Checks the flags held in the main module's UserInfo, not a fresh read of the stored rows.
    if (!SessionUserFlags().CanEditPerm) NoPremissionAbort();
}

namespace {

// Whether the session's user is stored in Group (not 0) at this moment.
bool SessionUserStoredIn(TUserSecurity& Sec, int Group) {
    const TUniMainModule* m = GetMainModule();
    // User_id 0 (no login) and Group 0 both answer false before any read; a failed StoredGroup
    // read throws and passes on.
    return m && m->UserInfo.User_id != 0 && Group != 0 && Sec.StoredGroup(m->UserInfo.User_id) == Group;
}

}  // namespace

bool SessionUserIsAdministrator() {
    const TUniMainModule* m = GetMainModule();
    return m && m->UserInfo.User_id != 0 && AccountIsAdministrator(m->UserInfo.User_id);
}

bool AccountIsAdministrator(int UserId) {
    TUserSecurity* sec = SessionUserSecurity();
    if (!sec || UserId == 0) return false;
    // When there is no group at all (0), no account counts; without this test a group row, whose
    // StoredGroup is also 0, would match.
    const int administrators = sec->AdministratorsGroup();
    return administrators != 0 && sec->StoredGroup(UserId) == administrators;
}

std::string LoginAccountKey(int UserId) { return std::to_string(UserId); }

void EndLoginsOfAccount(int UserId, const char* Why, bool KeepOwnPage, const std::string& NewPassword) {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    web::Session& own = m->Session();
    // Set before the other pages are ended, so this page's next SessionLoginStands compares
    // against the new password, not the old one.
    if (KeepOwnPage) m->StoredPassword = NewPassword;
    // The write is stored: a failure here must not tell it otherwise (the pages' own next event
    // reads the account again and ends them).
    try {
        // With KeepOwnPage the own session is passed as the one to spare; with nullptr every page
        // of the account ends, this one included.
        const size_t ended = own.Manager().EndLoginsOf(LoginAccountKey(UserId), KeepOwnPage ? &own : nullptr);
        WriteLog("Account " + std::to_string(UserId) + " " + Why + " by " + m->UserInfo.User_name + ": " +
                 std::to_string(ended) + " of its logged-in pages ended");
    } catch (const std::exception& e) {
        WriteLog("Account " + std::to_string(UserId) + " " + Why + ": its pages are ended at their next event (" +
                 e.what() + ")");
    }
}

bool SessionLoginStands() {
    TUniMainModule* m = GetMainModule();
    // No module, no logged-in user, or a session that is not signed in counts as standing without
    // any read.
    if (!m || m->UserInfo.User_id == 0 || !m->Session().SignedIn()) return true;
    TUserSecurity* sec = SessionUserSecurity();
    const auto now = std::chrono::steady_clock::now();
    // During the pause after a failed read, no read is made.
    if (!sec || now < m->LoginCheckAfter) return true;
    try {
        // StoredPassword gives nothing for a deleted account, which never equals the kept
        // password, so that login ends; a changed hash ends it too.
        return sec->StoredPassword(m->UserInfo.User_id) == m->StoredPassword;
    } catch (const std::exception&) {
        // The event's own statements meet the same failure and tell it once.
        m->LoginCheckAfter = now + kLoginCheckPause;
        return true;
    }
}

void RequireAdministratorFor(int Group) {
    if (Group == 0) return;  // a group row itself: it has no group
    // The administrators' group is read once for the check and the session user's membership.
    if (TUserSecurity* sec = SessionUserSecurity()) {
        const int administrators = sec->AdministratorsGroup();
        // Passes when Group is not the administrators' group or the session user is stored in it;
        // when there is no administrators' group (0), every nonzero Group passes.
        if (Group != administrators || SessionUserStoredIn(*sec, administrators)) return;
    }
    // Also reached when there is no account store.
    MsgAndAbort(LangText("الإضافة إلى مجموعة المديرين وتعديلها وتعديل مستخدميها وحذفهم مسموحة لأعضائها فقط",
                         "Only a member of the administrators' group may add users to it, change it, or change or "
                         "delete its users"));
}

void RequireAdministratorForAccount(int UserId) {
    TUserSecurity* sec = SessionUserSecurity();
    if (!sec) NoPremissionAbort();
    const int group = sec->StoredGroup(UserId);
    // A group row's stored group is 0, so the group's own number is checked instead: changing the
    // administrators' group row needs membership too.
    RequireAdministratorFor(group == 0 ? UserId : group);
}

void NoAdministratorLeftAbort(web::Form* Form) {
    MsgAndAbort(LangText("هذا سيترك مجموعة المديرين بدون أي عضو، فلا يستطيع أحد إدارة البرنامج بعده. لم يتم تغيير شيء",
                         "This would leave the administrators' group without a member, and nobody could administer "
                         "the program after it. Nothing was changed"),
                Form);
}

void KeepAnAdministrator(web::Form& Form, const std::function<void()>& Write) {
    TUserSecurity* sec = SessionUserSecurity();
    // Without a store, Write is never run.
    if (!sec) NoPremissionAbort();
    // This abort is what rolls back the caller's transaction.
    if (!sec->KeepsAnAdministrator(Write)) NoAdministratorLeftAbort(&Form);
}

void PostWhole(web::Form& Form, db::DataSet& Row, const std::function<void()>& Work) {
    TUniMainModule* m = GetMainModule();
    // Without a connection nothing is posted and the row keeps its state.
    if (!m || !m->Conn.Connection()) MsgAndAbort(LangText("لم يتم الحفظ", "Not saved"), &Form);
    // The row's state before the post, put back on failure so the form shows the unsaved edit
    // again.
    auto before = Row.saveState();
    try {
        // Row.post and Work run inside KeepAnAdministrator inside the transaction, so the check
        // sees the posted row and a refusal undoes both.
        db::PostScope::run(*m->Conn.Connection(), [&] {
            KeepAnAdministrator(Form, [&] {
                Row.post();
                Work();
            });
        });
    } catch (const os::EAbort&) {
        // A validation or refusal abort: the row goes back and the abort passes on unchanged.
        Row.restoreState(*before);
        throw;
    } catch (const std::exception& e) {
        // A commit that may have stored the row keeps it as saved, as a dataset's own save does:
        // put back as unsaved, the next save would add the account again.
        const auto* failure = dynamic_cast<const db::DbError*>(&e);
        // Only a DbError whose SQL state says the commit may have gone through keeps the saved
        // state; any other exception restores the row.
        if (!failure || !db::MayHaveCommitted(failure->sqlState())) Row.restoreState(*before);
        MsgAndAbort(web::NotDoneErrorText(LangText("لم يتم الحفظ: ", "Not saved: "), e), &Form);
    }
}

void DrawAccountNumber(db::DataSet& Row) {
    // Only on insert; an edited row keeps its number. DbNextID draws the next User_ID of secUsers.
    if (Row.state() == db::DataSetState::Insert) Row["User_id"].setValue(DbNextID("secUsers", "User_ID", ""));
}

namespace {
struct FlagCaption {
    const char* name;
    const char* english;
    const char* arabic;
};
// The order of this table is the bit order: entry i stands for Features bit 1 << i, and its name
// becomes the check box's name.
constexpr FlagCaption kFlags[] = {
    {"xCanAddGroup", "Add/edit group", "إضافة / تعديل مجموعة"},
    {"xCanDelGroup", "Delete group", "حذف مجموعة"},
    {"xCanAddUser", "Add/edit user", "إضافة / تعديل مستخدم"},
    {"xCanDelUser", "Delete user", "حذف مستخدم"},
    {"xCanEditPerm", "Edit permissions", "تعديل الصلاحيات"},
    {"xCanViewUserLog", "View user log", "عرض سجل المستخدم"},
};
}  // namespace

void TFlagBoxes::Create(web::Control* Parent, int Left, int Top) {
    for (size_t i = 0; i < Boxes.size(); ++i) {
        auto* b = new web::CheckBox(Parent, kFlags[i].name);
        b->SetCaption(web::BiText(kFlags[i].english, kFlags[i].arabic));
        // Box i sits 26 below box i-1, each 24 high and 200 wide.
        b->SetBounds(Left, Top + int(i) * 26, 200, 24);
        Boxes[i] = b;
    }
}

void TFlagBoxes::Show(int Features) {
    // Bit i of Features checks box i; bits above 5 are ignored.
    for (size_t i = 0; i < Boxes.size(); ++i) Boxes[i]->SetChecked(Features & (1 << i));
}

int TFlagBoxes::Features() const {
    int f = 0;
    for (size_t i = 0; i < Boxes.size(); ++i)
        if (Boxes[i]->Checked()) f |= 1 << i;
    return f;
}

void TFlagBoxes::GuardEdits() {
    for (auto* b : Boxes)
        b->OnClick = [b](web::Control&) {
            if (SessionUserFlags().CanEditPerm) return;
            b->SetChecked(!b->Checked());
            NoPremissionAbort();
        };
}
