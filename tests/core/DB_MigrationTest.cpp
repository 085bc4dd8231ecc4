#include "core/DB_Migration.h"

#include <gtest/gtest.h>

#include "complib/T11_LetterCode.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/FakeConnectionHost.h"
#include "tests/core/SchemaFixture.h"
#include "tests/support/TempDir.h"

namespace {

// The users of a migrated database, rebuilt inside the copy's transaction.
class MigratedUsers : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        old = db::Connection::openSqlite(oldDir.str() + "/old.db");
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (1, 0, 'Copied', 1)");
    }
    std::string Users() {
        std::string out;
        for (auto& r :
             conn->query("SELECT User_id, Parent_id, User_name, User_pass FROM secUsers ORDER BY User_id").rows)
            out +=
                r[0].toString() + "," + r[1].toString() + "," + r[2].toString() + "," + Password(r[3].toString()) + ";";
        return out;
    }
    // A hashed password as "#" and the password it was made from (among those these tests
    // use); an older letter-coded one decoded.
    static std::string Password(const std::string& stored) {
        if (!os::IsPasswordHash(stored)) return DecodeLetterText(stored);
        for (const char* p : {"admin", "123", "x", "pw"})
            if (os::VerifyPassword(stored, p)) return std::string("#") + p;
        return "#?";
    }
    void Fix() {
        conn->begin(true);
        FixMigratedDB(*old, *conn);
        conn->commit();
    }
    testsupport::TempDir oldDir;
    std::unique_ptr<db::Connection> old;
};

TEST_P(MigratedUsers, AnOlderUserTableIsRebuiltUnderANewAdministratorGroup) {
    // Plain passwords, stored hashed; user 3 has the id the new administrator takes and is left
    // out. An empty old table still gives a group and an administrator in it, as a new database.
    struct Case {
        const char* oldRows;
        const char* users;
    } cases[] = {
        {"(-1, 'boss', '123'), (3, 'clash', 'x'), (7, 'sara', 'pw')",
         "-1,3,boss,#123;3,0,Administrator,;4,3,admin,#admin;7,3,sara,#pw;"},
        {"", "1,0,Administrator,;2,1,admin,#admin;"},
    };
    old->execute("CREATE TABLE sec_Users (User_id integer, User_name text, User_pass text)");
    for (const auto& c : cases) {
        old->execute("DELETE FROM sec_Users");
        if (*c.oldRows) old->execute(std::string("INSERT INTO sec_Users VALUES ") + c.oldRows);
        Fix();
        EXPECT_EQ(Users(), c.users) << c.oldRows;
    }
}

TEST_P(MigratedUsers, UsersOfTheProgramsOwnTableStayAndAnEmptyOneGetsTheFallbackAdministrator) {
    Fix();
    EXPECT_EQ(Users(), "1,0,Copied,;");
    conn->execute("DELETE FROM secUsers");
    Fix();
    EXPECT_EQ(Users(), "1,0,Administrator,;2,1,admin,#admin;");
}

TORVANE_BOTH_ENGINES(MigratedUsers);

// The wizard asks for the old file's administrator password, however the file keeps it: plain
// in an older user table, letter-coded by an older version, hashed by this one.
TEST(OldFileAdministrator, ThePasswordIsCheckedWhateverTheStoredForm) {
    testsupport::TempDir dir;
    schematest::FakeHost host(dir.str() + "/");
    TKRZAdoConnection controller(host);
    struct Case {
        const char* form;
        std::string table, stored, typed;
        bool found, ok;
    } cases[] = {
        {"plain", "sec_Users", "s3cret", " s3cret ", true, true},
        {"plain, wrong", "sec_Users", "s3cret", "S3cret", true, false},
        {"letter-coded", "secUsers", EncodeLetterText("s3cret"), "s3cret", true, true},
        {"letter-coded, wrong", "secUsers", EncodeLetterText("s3cret"), "other", true, false},
        {"hashed", "secUsers", os::HashPassword("s3cret"), "s3cret ", true, true},
        {"hashed, wrong", "secUsers", os::HashPassword("s3cret"), "s3cre", true, false},
        {"no administrator", "secUsers", "", "", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.str() + "/old" + std::to_string(++n) + ".db";
        {
            auto old = db::Connection::openSqlite(file);
            old->execute("CREATE TABLE " + c.table + " (User_id integer, User_name text, User_pass text)");
            if (c.found) old->execute("INSERT INTO " + c.table + " VALUES (-1, 'Admin', ?)", {c.stored});
        }
        bool found = false;
        EXPECT_EQ(AppAdminPasswordMatches(controller, file, "Admin", c.typed, found), c.ok) << c.form;
        EXPECT_EQ(found, c.found) << c.form;
    }
}

}  // namespace
