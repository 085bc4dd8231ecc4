/*
 * Reads and writes accounts and rights in secUsers and secUsersList, and deletes rows from secLog.
 * Text that crosses to the client is URL-encoded and then letter-coded; incoming text is decoded
 * in the reverse order. A login accepts only user rows, never group rows, and checks either a hash
 * or a letter-coded password, replacing the letter-coded one with a hash. ReadAccount packs a user
 * and its rights into two texts, and UpdateAccountInfo unpacks them and writes both tables in one
 * PostScope run. The administrator helpers treat the lowest positive group id as the
 * administrators group. KeepsAnAdministrator wraps a write and checks that this group still has a
 * member afterwards.
 */
#include "core/User_Security.h"

#include <stdexcept>

#include "complib/T11_AdoDB.h"
#include "complib/T11_LetterCode.h"
#include "complib/T11_Text.h"
#include "core/Sec_Types.h"
#include "platform/db/Dialect.h"
#include "platform/db/PostScope.h"
#include "platform/os/PasswordHash.h"

namespace {

// These are the unreserved characters of RFC 3986; they pass through encoding unchanged.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// The -1 lets UrlDecodeText keep a malformed escape as literal text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Num(int n) { return std::to_string(n); }

// The four rights are the bits 1, 2, 4 and 8. Operate and Edit together give 1+4 = 5. ReadAccount
// unpacks the same bits.
int RightFeatures(const TzSecUsersFormPreviliges& r) {
    return (r.CanOperate ? 1 : 0) + (r.CanAdd ? 2 : 0) + (r.CanEdit ? 4 : 0) + (r.CanDel ? 8 : 0);
}

}  // namespace

// A space becomes '+' and every other byte outside the unreserved set becomes %XX in uppercase
// hex, so "a b/c" becomes "a+b%2Fc". Reserving three bytes per input byte covers the worst case.
std::string UrlEncodeText(std::string_view Text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Text.size() * 3);
    for (unsigned char c : Text) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first, so byte 0xE9 is written as "%E9".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string UrlDecodeText(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < Text.size() && HexValue(Text[i + 1]) >= 0 && HexValue(Text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Encoding runs URL-encoding and then letter-coding, and FromTransportText undoes them in the
// opposite order.
std::string ToTransportText(std::string_view Text) { return EncodeLetterText(UrlEncodeText(Text)); }
std::string FromTransportText(std::string_view Text) { return UrlDecodeText(DecodeLetterText(Text)); }

TUserSecurity::TUserSecurity(Tx11AdoConnection* Conn1)
    : UserSec(std::make_unique<TOperationSecurity>(Conn1)), Conn(Conn1) {}

bool TUserSecurity::Login_User(const std::string& pUserName, const std::string& pPassword) {
    // Both arguments arrive in transport form and are decoded before the check.
    return IsAccountValid(FromTransportText(pUserName), FromTransportText(pPassword));
}

bool TUserSecurity::IsAccountValid(const std::string& pUserName, const std::string& pPassword) {
    if (!Conn) return false;
    auto ds = Conn->OpenRecordSet("Select * From secUsers Where ( User_name = " + db::quote(pUserName) + ")", true);
    // An unknown name fails the login.
    if (!ds || ds->isEmpty()) return false;
    // Group rows hold the rights of their users; nobody logs in as a group.
    db::Field& parent = ds->fieldByName("Parent_id");
    // A null or zero parent marks a group row.
    if (parent.isNull() || parent.asInteger() == 0) return false;
    db::Field& pass = ds->fieldByName("User_pass");
    // A null password reads as empty, the same value the update below compares against through
    // Coalesce.
    const std::string stored = pass.isNull() ? std::string() : pass.asString();
    const int userId = ds->fieldByName("User_id").asInteger();
    // A slow hash, and a crowd of logins queueing for one: no shared connection waits with them.
    if (db::Connection* c = Conn->Connection()) c->pauseHandle();
    // A hashed password is only verified; it needs no replacement.
    if (os::IsPasswordHash(stored)) return os::VerifyPassword(stored, pPassword);
    // Any other stored value is taken as letter-coded, and its decoded form must equal the typed
    // password exactly.
    if (DecodeLetterText(stored) != pPassword) return false;
    ReplaceLetterCodedPassword(userId, stored, pPassword);
    return true;
}

// A password still stored letter-coded (readable by anyone with the file) is taken once and
// replaced by its hash. The login stands even when the replacement cannot be written; it is
// tried again at the next one.
void TUserSecurity::ReplaceLetterCodedPassword(int UserId, const std::string& Stored, const std::string& Password) {
    db::Connection* c = Conn->Connection();
    // Without an underlying connection the letter-coded password stays, and the next login tries
    // again.
    if (!c) return;
    try {
        const std::string hash = os::HashPassword(Password);
        db::PostScope::whole(*c, [&] {
            // Matching the old stored value means a password changed in the meantime is not
            // overwritten by this hash.
            c->execute("Update secUsers Set User_pass = ? Where (User_id = ?) And (Coalesce(User_pass, '') = ?)",
                       {hash, UserId, Stored});
        });
    } catch (const std::exception&) {
    }
}

void TUserSecurity::ReadAccount(const std::string& Where, bool WithParent, std::string& UserGrPerm,
                                std::string& UserScrPerm) {
    // The outputs are cleared first, so no connection or no matching row returns two empty texts.
    UserGrPerm.clear();
    UserScrPerm.clear();
    if (!Conn) return;
    auto ds = Conn->OpenRecordSet("Select * From secUsers Where " + Where, true);
    if (!ds || ds->isEmpty()) return;
    TzSecUserInfo info;
    info.User_id = ds->fieldByName("User_id").asInteger();
    info.User_name = ds->fieldByName("User_name").asString();
    // Without WithParent, Parent_ID keeps the default of TzSecUserInfo.
    if (WithParent) info.Parent_ID = ds->fieldByName("Parent_id").asInteger();
    FeaturesToPrivileges(ds->fieldByName("Features").asInteger(), info);

    TzSecUsersFormPreviligesArray rights;
    auto list = Conn->OpenRecordSet(
        "Select * From secUsersList Where (User_id = " + Num(info.User_id) + ") Order By Sec_ID", true);
    if (list) {
        for (list->first(); !list->eof(); list->next()) {
            TzSecUsersFormPreviliges r;
            r.ScreenKey = list->fieldByName("Sec_name").asString();
            int f = list->fieldByName("Features").asInteger();
            r.CanOperate = f & 1;
            r.CanAdd = f & 2;
            r.CanEdit = f & 4;
            r.CanDel = f & 8;
            rights.push_back(std::move(r));
        }
    }
    SecUserInfoToText(info, rights, UserGrPerm, UserScrPerm);
}

void TUserSecurity::GetAccountInfo(const std::string& pUserName, std::string& UserGrPerm, std::string& UserScrPerm) {
    ReadAccount("(User_name = " + db::quote(pUserName) + ")", true, UserGrPerm, UserScrPerm);
}

void TUserSecurity::GetUserInfo(int pUserID, std::string& UserGrPerm, std::string& UserScrPerm) {
    // Unlike GetAccountInfo, this omits the parent and returns both texts in transport form.
    ReadAccount("(User_Id = " + Num(pUserID) + ")", false, UserGrPerm, UserScrPerm);
    UserGrPerm = ToTransportText(UserGrPerm);
    UserScrPerm = ToTransportText(UserScrPerm);
}

bool TUserSecurity::UpdateAccountInfo(int pUser_Id, const std::string& pUserPrvillage, const std::string& UserScrPerm) {
    if (!Conn || !Conn->Connected()) return false;
    try {
        // With a blank rights text, only the user row is written and the stored rights rows are
        // kept.
        const bool withRights = !IsBlank(UserScrPerm);
        TzSecUserInfo info;
        TzSecUsersFormPreviligesArray rights;
        // A blank rights text would unpack into every screen; those rights are not used then.
        TextToSecUserInfo(FromTransportText(pUserPrvillage), withRights ? FromTransportText(UserScrPerm) : "", info,
                          rights);
        int features = 0;
        PrivilegesToFeatures(info, features);

        db::Connection& c = *Conn->Connection();
        // The user row and the rights are replaced together: a user left without rights
        // rows would be allowed everything.
        db::PostScope::run(c, [&] {
            db::DataSet user(&c);
            user.setCommandText("Select * From secUsers Where (User_ID = " + Num(pUser_Id) + ")");
            user.open();
            // No row with that id means a new user is inserted; otherwise the existing row is
            // edited.
            if (user.isEmpty()) {
                user.insert();
                // A row made here is a user of its group, never a group of its own.
                user.fieldByName("Parent_id").setAsInteger(info.Parent_ID);
            } else {
                user.edit();
            }
            user.fieldByName("User_id").setAsInteger(info.User_id);
            user.fieldByName("User_name").setAsString(info.User_name);
            user.fieldByName("Features").setAsInteger(features);
            user.post();

            // Returning here ends the run with only the user row written.
            if (!withRights) return;
            // Rights are replaced as a whole: every old row is deleted, and one row per right is
            // appended with Sec_ID numbered from 1.
            c.execute("Delete From secUsersList where (User_id=" + Num(pUser_Id) + ")");
            db::DataSet list(&c);
            list.setCommandText("Select * From secUsersList Where (User_id = " + Num(pUser_Id) + ")");
            list.open();
            int secId = 0;
            for (const auto& r : rights) {
                list.append();
                list.fieldByName("User_id").setAsInteger(pUser_Id);
                list.fieldByName("Sec_ID").setAsInteger(++secId);
                list.fieldByName("Sec_name").setAsString(r.ScreenKey);  // refused when longer than the column
                list.fieldByName("Features").setAsInteger(RightFeatures(r));
                list.post();
            }
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TUserSecurity::IsUserNameValid(int pUser_Id, const std::string& pUserName) {
    if (!Conn) return false;
    // The user's own row is left out, so saving an unchanged name passes. Any other row with the
    // name fails.
    return Conn->DCount("secUsers",
                        "(User_ID<>" + Num(pUser_Id) + " )and ( User_name = " + db::quote(pUserName) + ")") < 1;
}

bool TUserSecurity::CanDeleteUser(int User_Id, bool IsRoot) {
    if (!Conn) return false;
    // A group can be deleted only when no row has it as parent.
    if (IsRoot) return Conn->DCount("secUsers", "(Parent_ID=" + Num(User_Id) + ")") <= 0;
    // The check refuses when the user is the only user row across all groups.
    if (Conn->DCount("secUsers", "(Parent_ID>0)") == 1) return false;
    // Stored documents would keep a user; a database without their table has none.
    if (!Conn->TableExists("Doc_Store")) return true;
    return Conn->DCount("Doc_Store", "(User_id=" + Num(User_Id) + ")") <= 0;
}

bool TUserSecurity::CLearUserLog(int pUser_Id, int pDateStart, int pDateEnd) {
    if (!Conn) return false;
    // Dates are yyyymmdd numbers as in Log_date, and Between includes both ends.
    return Conn->Exec("Delete From secLog Where (User_id=" + Num(pUser_Id) + ") And (Log_date Between " +
                      Num(pDateStart) + " And " + Num(pDateEnd) + ")");
}

bool TUserSecurity::OverrideChildrenPremissions(int pParent_Id, int pFeatures) {
    if (!Conn) return false;
    try {
        // A zero pFeatures copies the parent's own Features to its children.
        if (pFeatures == 0) GetUserMainPerm(pParent_Id, pFeatures);
        // A failed Exec leaves its message in ErrorMsg while the call still returns true; only an
        // exception returns false.
        if (!Conn->Exec("update secUsers set Features=" + Num(pFeatures) + " where (parent_Id=" + Num(pParent_Id) +
                        " )"))
            ErrorMsg = Conn->ErrorMessage;
        return true;
    } catch (const std::exception& e) {
        ErrorMsg = e.what();
        return false;
    }
}

db::Connection& TUserSecurity::AccountsConnection() {
    db::Connection* c = Conn ? Conn->Connection() : nullptr;
    // When there is no connection, callers get an exception instead of a made-up count or id.
    if (!c) throw std::runtime_error("no database connection to read the accounts");
    return *c;
}

int TUserSecurity::StoredGroup(int pUser_Id) {
    const db::Variant parent =
        AccountsConnection().queryValue("Select Parent_id From secUsers Where (User_ID = " + Num(pUser_Id) + ")");
    // A null parent reads as 0, the value a group row has.
    return parent.isNull() ? 0 : parent.toInt();
}

std::optional<std::string> TUserSecurity::StoredPassword(int pUser_Id) {
    auto rows = AccountsConnection().query("Select User_pass From secUsers Where (User_ID = ?)", {pUser_Id}).rows;
    // nullopt tells a missing user apart from a null password, which comes back as an empty
    // string.
    if (rows.empty()) return std::nullopt;
    return rows[0][0].isNull() ? std::string() : rows[0][0].toString();
}

// Both served by the (Parent_id, User_id) key on both engines.
int TUserSecurity::AdministratorsGroup() {
    const db::Variant group =
        AccountsConnection().queryValue("Select Min(User_ID) From secUsers Where (Parent_id = 0) And (User_ID > 0)");
    // The result is 0 when there is no group with a positive id.
    return group.isNull() ? 0 : group.toInt();
}

int TUserSecurity::MembersOf(int Group) {
    return AccountsConnection()
        .queryValue("Select Count(*) From secUsers Where (Parent_id = " + Num(Group) + ") And (User_ID > 0)")
        .toInt();
}

bool TUserSecurity::IsLastAdministrator(int pUser_Id) {
    const int group = AdministratorsGroup();
    // For example, with group 1 as the administrators group: a user of group 1 that is its only
    // member gives true. A second member, or a user in another group, gives false.
    return group != 0 && StoredGroup(pUser_Id) == group && MembersOf(group) == 1;
}

// The row lock is taken before anything is counted, so the count before Write and the count after
// it belong to the same ordering.
bool TUserSecurity::KeepsAnAdministrator(const std::function<void()>& Write) {
    db::Connection& c = AccountsConnection();
    const int group = AdministratorsGroup();
    // On PostgreSQL each such write waits here for the one before to end, and its reads after see
    // that one's writes; on SQLite the write lock of the transaction already orders them.
    if (group != 0) db::PostScope::lockRow(c, "secUsers", "User_ID", group);
    // A database already without an administrator is not made worse by a write: it stays usable.
    const bool hadMember = group != 0 && MembersOf(group) > 0;
    Write();
    // Also false when Write changed which group is lowest. For example, group 1 with its one
    // member moved out gives 0 members and false.
    return !hadMember || (AdministratorsGroup() == group && MembersOf(group) > 0);
}

void TUserSecurity::GetUserMainPerm(int pUser_Id, int& pFeatures) {
    // The result is 0 when there is no connection or no row. ErrorMsg is then copied from UserSec
    // on every call.
    pFeatures = 0;
    if (Conn) {
        auto ds = Conn->OpenRecordSet("Select * From secUsers Where (User_ID = " + Num(pUser_Id) + ")", true);
        if (ds && !ds->isEmpty()) pFeatures = ds->fieldByName("Features").asInteger();
    }
    ErrorMsg = UserSec->ErrorMsg;
}
