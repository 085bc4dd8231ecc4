#pragma once
// What the users and groups screens share: the session's account store and its user's
// administrative flags, the refusal texts, the guard of the administrators' group, and the six
// flag check boxes a group and a user carry (Features bits 0 to 5).
#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "core/Sec_Types.h"

namespace db {
class DataSet;
}
namespace web {
class CheckBox;
class Control;
class Form;
}  // namespace web
class TUserSecurity;

// The session's account store (made on the session connection when the login did not make
// one); nullptr outside a session.
TUserSecurity* SessionUserSecurity();
// The administrative flags of the session's user (none outside a session).
TzSecUsersPreviliges SessionUserFlags();

// "You have no premission to do this task": a missing administrative flag.
[[noreturn]] void NoPremissionAbort();
// "You do not have permission to do this task": a missing screen right.
[[noreturn]] void NoPermissionAbort();
// Aborts with the first text unless the session's user may edit permissions.
void RequireEditPerm();

// Whether the session's user belongs to the administrators' group (TUserSecurity::
// AdministratorsGroup) as the rows are stored at this moment, not as they were at login (a user
// moved or removed meanwhile counts at once).
bool SessionUserIsAdministrator();
// The same for the stored account UserId (a login not yet marked). A failed read throws.
bool AccountIsAdministrator(int UserId);

// The key under which the server's sessions know the logged-in account UserId
// (web::SessionManager::SignIn).
std::string LoginAccountKey(int UserId);
// The account UserId was deleted, or its password changed: its logged-in pages on this server
// end at once, their places free, and reload into the login at their next request. KeepOwnPage:
// the session's own page stays (its user changed his own password), and keeps NewPassword as
// the stored one its login stands on. Written to the trace log with who did it.
void EndLoginsOfAccount(int UserId, const char* Why, bool KeepOwnPage = false, const std::string& NewPassword = {});
// Whether the session's login still stands: its account is stored, with the password its login
// found (or its own page last stored). Another server on the same database may have deleted the
// account or changed the password meanwhile. A session nobody logged into stands. A read that
// fails counts as standing, and the account is not read again for kLoginCheckPause, so that while
// the database is away or busy the events of the page do not each wait for it.
bool SessionLoginStands();
inline constexpr std::chrono::seconds kLoginCheckPause{30};
// The administrators' group and its members are changed only by a member of that group, whatever
// flags another user holds: aborts with a refusal that says so when Group (the group an account
// is in, or goes into) is the administrators' and the session's user is not one of them.
void RequireAdministratorFor(int Group);
// The same for the stored account UserId: its group as stored at this moment, or the group
// itself when UserId is a group.
void RequireAdministratorForAccount(int UserId);

// "This would leave the administrators' group without a member...": aborts.
[[noreturn]] void NoAdministratorLeftAbort(web::Form* Form);
// Runs Write (writes to the accounts, inside the caller's transaction of the session connection)
// and refuses, with that text, when it left the administrators' group without a member
// (TUserSecurity::KeepsAnAdministrator): the abort rolls the transaction back.
void KeepAnAdministrator(web::Form& Form, const std::function<void()>& Write);

// Posts Row and runs Work (the writes that go with the row) in one transaction of the session
// connection, kept from leaving the administrators' group without a member. On failure the row
// is put back as it was before, nothing is written, and the failure is shown ("Not saved: " +
// reason) and aborts the action; a validation abort passes on. A commit that may have stored the
// save (db::MayHaveCommitted) keeps the row as saved and is shown with its own text alone.
void PostWhole(web::Form& Form, db::DataSet& Row, const std::function<void()>& Work);

// A row being inserted takes the number after the highest account's, drawn while its save
// holds the transaction, so that two administrators adding at once get distinct numbers.
void DrawAccountNumber(db::DataSet& Row);

// The six flag boxes, in bit order, one under the other from Top.
class TFlagBoxes {
public:
    void Create(web::Control* Parent, int Left, int Top);
    void Show(int Features);
    int Features() const;
    // A user who may not edit permissions gets the box put back and the refusal.
    void GuardEdits();

    std::array<web::CheckBox*, 6> Boxes{};
};
