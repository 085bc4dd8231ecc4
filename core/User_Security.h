#pragma once
// The account store of a session: checks a user name and password against secUsers, reads
// and writes a user's administrative flags and per-screen rights as packed texts (see
// Sec_Types.h), tests names and deletions, copies a group's flags to its users and clears
// the user log. Passwords are stored as salted slow hashes (platform/os/PasswordHash.h); a
// password still stored letter-coded by an older version is accepted once and replaced by
// its hash at that user's next successful login.
//
// Some operations take or give their texts in transport form: URL-encoded, then
// letter-coded (ToTransportText); the receiving side reverses both (FromTransportText).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Operation_Security.h"

class Tx11AdoConnection;
namespace db {
class Connection;
}

// The platform's URL encoding of a string: unreserved characters stay, a blank becomes "+",
// every other byte "%XX". Decoding accepts both "+" and "%20"; a broken escape stays as it is.
std::string UrlEncodeText(std::string_view Text);
std::string UrlDecodeText(std::string_view Text);
std::string ToTransportText(std::string_view Text);
std::string FromTransportText(std::string_view Text);

class TUserSecurity {
public:
    // CreateUser: keeps the connection (not owned) and makes UserSec on it.
    explicit TUserSecurity(Tx11AdoConnection* Conn1);

    // Name and password in transport form. Nothing is written to the user log.
    bool Login_User(const std::string& pUserName, const std::string& pPassword);
    // Clear texts. True only for a user row (a group, Parent_id 0, never logs in) whose
    // stored password is pPassword exactly. Names compare without regard to case.
    bool IsAccountValid(const std::string& pUserName, const std::string& pPassword);
    // Clear name in; clear packed user and rights texts out (both empty without a row).
    void GetAccountInfo(const std::string& pUserName, std::string& UserGrPerm, std::string& UserScrPerm);
    // User number in; packed texts out in transport form.
    void GetUserInfo(int pUserID, std::string& UserGrPerm, std::string& UserScrPerm);
    // Packed user text and rights text in transport form. Writes the secUsers row and, when
    // the rights text is not blank, replaces the user's secUsersList rows (numbered from 1),
    // all in one transaction: a failure leaves the user as before and answers false.
    bool UpdateAccountInfo(int pUser_Id, const std::string& pUserPrvillage, const std::string& UserScrPerm);
    // True when no other row (group or user) has the name.
    bool IsUserNameValid(int pUser_Id, const std::string& pUserName);
    // A group without users; a user who is not the last user and has no stored documents.
    bool CanDeleteUser(int User_Id, bool IsRoot);
    // Deletes the user's secLog rows dated pDateStart..pDateEnd (yyyymmdd, both included).
    bool CLearUserLog(int pUser_Id, int pDateStart, int pDateEnd);
    // Sets Features of every user of the group: pFeatures, or the group's own when 0.
    bool OverrideChildrenPremissions(int pParent_Id, int pFeatures);
    void GetUserMainPerm(int pUser_Id, int& pFeatures);
    // The group of the account as stored at this moment: 0 for a group row or when there is
    // no such row. A failed read throws: no caller may take it for "no group".
    int StoredGroup(int pUser_Id);
    // The account's password as stored at this moment (a hash; empty when none), or nothing when
    // there is no such account. One read by the key. A failed read throws.
    std::optional<std::string> StoredPassword(int pUser_Id);
    // The administrators' group as stored at this moment: the lowest-numbered group among the rows
    // the groups window shows (numbers above 0), so that a stray row of an old database numbered 0
    // or below never becomes it. That is the group the database was made with (1 in a new
    // database, the number of the old file's users in a migrated one), since every group added
    // later takes a higher number, and it is never deleted: only its members may, and a group with
    // users is not. 0 when there is no group. A failed read throws.
    int AdministratorsGroup();
    // Whether the account is the only member of the administrators' group. A failed read throws.
    bool IsLastAdministrator(int pUser_Id);
    // Runs Write, the caller's writes to the accounts, inside the caller's transaction on this
    // connection, and answers false when Write left the administrators' group without a member it
    // had (a member deleted or moved, the group deleted or moved): the caller then rolls back. Such
    // writes queue on the group's row, so that the count after a write sees every write before it:
    // two administrators removing each other at once cannot both succeed.
    bool KeepsAnAdministrator(const std::function<void()>& Write);
    const std::string& ErrorMessage() const { return ErrorMsg; }

    std::string ErrorMsg;
    std::unique_ptr<TOperationSecurity> UserSec;
    Tx11AdoConnection* Conn;  // the session connection, not owned

private:
    // The connection for a read that must not fail silently: throws when there is none.
    db::Connection& AccountsConnection();
    void ReplaceLetterCodedPassword(int UserId, const std::string& Stored, const std::string& Password);
    void ReadAccount(const std::string& Where, bool WithParent, std::string& UserGrPerm, std::string& UserScrPerm);
    // The members of Group the groups window shows (numbers above 0).
    int MembersOf(int Group);
};
