#include "core/User_Security.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "complib/T11_AdoDB.h"
#include "complib/T11_LetterCode.h"
#include "core/Screen_Registry.h"
#include "core/Sec_Types.h"
#include "platform/db/PgIdlePool.h"
#include "platform/db/PostScope.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/UserSecurityFixture.h"
#include "tests/support/Eventually.h"

namespace {

using schematest::UserSecurityTest;

TEST_P(UserSecurityTest, LoginTable) {
    struct Case {
        const char* name;
        const char* password;
        bool ok;
    } cases[] = {
        {"admin", "admin", true},
        {"ADMIN", "admin", true},  // names ignore letter case
        {"admin", "Admin", false},
        {"admin", "admin ", false},  // passwords are exact
        {"Sara", "Pa55", true},
        {"Sara", "", false},
        {"nobody", "admin", false},
        {"Cashiers", "", false},  // a group never logs in
        {"O'Neil", "", true},
        {"O'Neil", "x", false},  // stored empty: empty password
        {"x' Or '1'='1", "admin", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sec->IsAccountValid(c.name, c.password), c.ok) << c.name << " / " << c.password;
        EXPECT_EQ(sec->Login_User(ToTransportText(c.name), ToTransportText(c.password)), c.ok) << c.name;
    }
}

// The slow password check runs without a database server's connection: the check gives its
// connection back to the pool once the row is read, and the next statement takes one again.
TEST_P(UserSecurityTest, ThePasswordCheckHoldsNoSharedConnection) {
    const size_t before = db::pgpool::InUseCount();
    EXPECT_FALSE(sec->IsAccountValid("admin", "not the password"));
    EXPECT_EQ(db::pgpool::InUseCount(), isPg() ? before - 1 : before);
    EXPECT_TRUE(sec->IsAccountValid("Sara", "Pa55"));
    EXPECT_EQ(ado.Connection()->queryValue("SELECT count(*) FROM secUsers WHERE User_id = 3").toInt(), 1);
}

// A database of an older version keeps its passwords letter-coded, in a column that may be
// as narrow as the letter code needed. The upgrade widens the column; each password is
// accepted once more and stored hashed at its user's next successful login.
TEST_P(UserSecurityTest, ALetterCodedPasswordIsReplacedByItsHashAtTheNextLogin) {
    db::Connection& c = *ado.Connection();
    if (isPg()) c.execute("ALTER TABLE secUsers ALTER COLUMN User_pass TYPE varchar(30)");
    EXPECT_EQ(WidenNarrowTextColumns(c), std::vector<std::string>{});
    if (isPg())
        EXPECT_TRUE(
            c.queryValue("SELECT character_maximum_length FROM information_schema.columns WHERE "
                         "table_schema = current_schema() AND table_name = 'secusers' AND column_name = 'user_pass'")
                .isNull());
    auto stored = [&] { return c.queryValue("SELECT User_pass FROM secUsers WHERE User_id = 3").toString(); };
    const std::string coded = EncodeLetterText("Pa55");
    ASSERT_EQ(stored(), coded);
    EXPECT_FALSE(sec->IsAccountValid("Sara", "pa55"));
    EXPECT_FALSE(sec->IsAccountValid("Sara", coded));
    EXPECT_EQ(stored(), coded);  // a refused login writes nothing

    EXPECT_TRUE(sec->IsAccountValid("Sara", "Pa55"));
    const std::string hash = stored();
    EXPECT_TRUE(os::IsPasswordHash(hash)) << hash;
    EXPECT_TRUE(os::VerifyPassword(hash, "Pa55"));
    EXPECT_TRUE(sec->IsAccountValid("Sara", "Pa55"));
    EXPECT_FALSE(sec->IsAccountValid("Sara", "pa55"));
    EXPECT_EQ(stored(), hash);  // hashed once, not at every login
}

TEST_P(UserSecurityTest, AccountInfoGivesStoredFlagsAndRights) {
    std::string user, rights;
    sec->GetAccountInfo("sara", user, rights);
    EXPECT_EQ(user, "0|3|Sara|1|FALSE|FALSE|TRUE|FALSE|TRUE|FALSE");
    EXPECT_EQ(rights, "Cash_Book|TRUE|FALSE|FALSE|FALSE|Bills_List|TRUE|FALSE|TRUE|TRUE");

    sec->GetUserInfo(3, user, rights);  // by number: transport form, no group number
    EXPECT_EQ(FromTransportText(user), "0|3|Sara|0|FALSE|FALSE|TRUE|FALSE|TRUE|FALSE");
    EXPECT_EQ(FromTransportText(rights), "Cash_Book|TRUE|FALSE|FALSE|FALSE|Bills_List|TRUE|FALSE|TRUE|TRUE");

    sec->GetAccountInfo("nobody", user, rights);
    EXPECT_EQ(user, "");
    EXPECT_EQ(rights, "");
}

TEST_P(UserSecurityTest, UpdateAccountInfoReplacesRightsOrKeepsThem) {
    // A blank rights text changes only the user row.
    ASSERT_TRUE(sec->UpdateAccountInfo(3, ToTransportText("0|3|Sarah|1|TRUE|FALSE|FALSE|FALSE|FALSE|TRUE"), ""));
    EXPECT_EQ(ado.Connection()->queryValue("SELECT User_name FROM secUsers WHERE User_id = 3").toString(), "Sarah");
    EXPECT_EQ(Count("SELECT Features FROM secUsers WHERE User_id = 3"), 33);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 3"), 2);

    ASSERT_TRUE(
        sec->UpdateAccountInfo(3, ToTransportText("0|3|Sarah|1|TRUE|FALSE|FALSE|FALSE|FALSE|TRUE"),
                               ToTransportText("Rest_Invoice|TRUE|TRUE|FALSE|FALSE|Cash_Book|FALSE|FALSE|FALSE|TRUE")));
    auto rows = ado.Connection()->query(
        "SELECT Sec_ID, Sec_name, Features FROM secUsersList WHERE User_id = 3 ORDER BY Sec_ID");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].toInt(), 1);
    EXPECT_EQ(rows.rows[0][1].toString(), "Rest_Invoice");
    EXPECT_EQ(rows.rows[0][2].toInt(), 3);
    EXPECT_EQ(rows.rows[1][0].toInt(), 2);
    EXPECT_EQ(rows.rows[1][2].toInt(), 8);

    // Rights loaded back equal the rights stored.
    std::string user, rights;
    sec->GetAccountInfo("Sarah", user, rights);
    EXPECT_EQ(rights, "Rest_Invoice|TRUE|TRUE|FALSE|FALSE|Cash_Book|FALSE|FALSE|FALSE|TRUE");
}

TEST_P(UserSecurityTest, FailedUpdateLeavesTheUserAsItWas) {
    // The name is taken by another row: the unique index refuses it, and the rights written
    // before that must not survive either.
    EXPECT_FALSE(sec->UpdateAccountInfo(3, ToTransportText("0|3|admin|1|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE"),
                                        ToTransportText("Rest_Invoice|TRUE|TRUE|TRUE|TRUE")));
    EXPECT_EQ(ado.Connection()->queryValue("SELECT User_name FROM secUsers WHERE User_id = 3").toString(), "Sara");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 3"), 2);
    // The row is written, then the second right fails: both are undone.
    EXPECT_FALSE(sec->UpdateAccountInfo(
        3, ToTransportText("0|3|Sarah|1|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE"),
        ToTransportText("Cash_Book|TRUE|TRUE|TRUE|TRUE|" + std::string(60, 'K') + "|TRUE|TRUE|TRUE|TRUE")));
    EXPECT_EQ(ado.Connection()->queryValue("SELECT User_name FROM secUsers WHERE User_id = 3").toString(), "Sara");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 3 AND Features = 13"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 3"), 2);
    // A user text that cannot be read is refused without touching anything.
    EXPECT_FALSE(sec->UpdateAccountInfo(3, ToTransportText("garbage"), ""));
    EXPECT_EQ(Count("SELECT Features FROM secUsers WHERE User_id = 3"), 20);
}

TEST_P(UserSecurityTest, UpdateOfAMissingRowMakesAUserOfItsGroup) {
    ASSERT_TRUE(sec->UpdateAccountInfo(9, ToTransportText("0|9|Omar|1|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE"), ""));
    EXPECT_EQ(Count("SELECT Parent_id FROM secUsers WHERE User_id = 9"), 1);
}

TEST_P(UserSecurityTest, NamesDeletionsLogAndGroupFlags) {
    EXPECT_FALSE(sec->IsUserNameValid(3, "ADMIN"));  // groups and users share one name space
    EXPECT_FALSE(sec->IsUserNameValid(3, "cashiers"));
    EXPECT_TRUE(sec->IsUserNameValid(3, "Sara"));  // its own name
    EXPECT_TRUE(sec->IsUserNameValid(0, "Nadia"));

    EXPECT_FALSE(sec->CanDeleteUser(1, true));  // the group still has users
    EXPECT_TRUE(sec->CanDeleteUser(3, false));
    ado.Connection()->execute("DELETE FROM secUsers WHERE User_id IN (3, 4)");
    EXPECT_FALSE(sec->CanDeleteUser(2, false));  // the last user

    auto& c = *ado.Connection();
    for (auto [date, user] : {std::pair{20240101, 2}, {20240115, 2}, {20240201, 2}, {20240115, 5}})
        c.execute("INSERT INTO secLog (Log_date, Log_time, User_id) VALUES (?, 900, ?)", {date, user});
    EXPECT_TRUE(sec->CLearUserLog(2, 20240101, 20240131));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secLog"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secLog WHERE User_id = 2 AND Log_date = 20240201"), 1);

    c.execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (5, 1, 'Nadia', 0)");
    EXPECT_TRUE(sec->OverrideChildrenPremissions(1, 0));  // the group's own value
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE Parent_id = 1 AND Features = 4095"), 2);
    EXPECT_TRUE(sec->OverrideChildrenPremissions(1, 17));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE Parent_id = 1 AND Features = 17"), 2);
}

// A stray group row of an old database numbered 0 or below is not shown in the groups window, so
// it is not the administrators' group, and a stray member is not counted. The statements that
// find the group and count its members are served by the (Parent_id, User_id) key.
TEST_P(UserSecurityTest, TheAdministratorsGroupIsTheLowestGroupTheWindowShows) {
    db::Connection& c = *ado.Connection();
    c.execute("DELETE FROM secUsers WHERE User_id IN (3, 4)");
    c.execute(
        "INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (0, 0, 'Old'), (-3, 0, 'Older'), "
        "(-4, 1, 'Stray')");
    std::vector<std::string> sent;
    c.setStatementRecorder([&](const std::string& sql) { sent.push_back(sql); });
    EXPECT_EQ(sec->AdministratorsGroup(), 1);
    EXPECT_TRUE(sec->IsLastAdministrator(2));
    c.setStatementRecorder({});
    c.execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (5, 1, 'Nadia')");
    EXPECT_FALSE(sec->IsLastAdministrator(2));

    ASSERT_FALSE(sent.empty());
    c.begin();
    // The server engine's planner reads a tiny table whole unless told to use an index.
    if (isPg()) c.execute("SET LOCAL enable_seqscan = off");
    int byGroup = 0;
    for (const std::string& sql : sent) {
        if (sql.find("(Parent_id =") == std::string::npos) continue;  // a row by its own number
        ++byGroup;
        std::string plan;
        auto rs = c.query((isPg() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql);
        const std::size_t column = isPg() ? 0 : std::size_t(rs.columnIndex("detail"));
        for (auto& row : rs.rows) plan += row[column].toString() + "\n";
        std::transform(plan.begin(), plan.end(), plan.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(plan.find("secusers_k2"), std::string::npos) << sql << "\n" << plan;
    }
    c.rollback();
    EXPECT_GE(byGroup, 2);
}

// The group's last two members delete each other at the same moment, each in its own connection:
// the delete that comes second waits for the first, finds the group without another member, and
// is rolled back.
TEST_P(UserSecurityTest, TwoAdministratorsDeletingEachOtherAtOnceLeaveOne) {
    ado.Connection()->execute("DELETE FROM secUsers WHERE User_id = 4");
    Tx11AdoConnection otherAdo;
    otherAdo.Adopt(open());
    TUserSecurity other(&otherAdo);
    auto watcher = open();
    auto deleting = [](TUserSecurity& s, int id) {
        return s.KeepsAnAdministrator(
            [&] { s.Conn->Connection()->execute("DELETE FROM secUsers WHERE User_id = " + std::to_string(id)); });
    };
    std::promise<void> firstWrote, release;
    std::atomic<bool> secondDone{false};
    bool first = false, second = true;
    std::thread a([&] {
        db::PostScope::whole(*ado.Connection(), [&] {
            first = deleting(*sec, 2);
            firstWrote.set_value();
            release.get_future().wait();
        });
    });
    firstWrote.get_future().wait();
    std::thread b([&] {
        try {
            db::PostScope::whole(*otherAdo.Connection(), [&] {
                second = deleting(other, 3);
                if (!second) throw std::runtime_error("refused");
            });
        } catch (const std::runtime_error&) {
        }
        secondDone = true;
    });
    // On the server engine the second waits on a lock until the first ends; the embedded one
    // queues its writers in any case.
    if (isPg())
        EXPECT_TRUE(testsupport::Eventually([&] {
            return secondDone ||
                   watcher->queryValue("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'").toInt() >
                       0;
        }));
    release.set_value();
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE Parent_id = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_id = 3"), 1);
}

TORVANE_BOTH_ENGINES(UserSecurityTest);

TEST(TransportText, RoundTripsAnyText) {
    for (std::string t : {"", "a b|c", "0|3|O'Neil|1|TRUE", "نادية | 100%", "+%2x%"}) {
        EXPECT_EQ(FromTransportText(ToTransportText(t)), t);
    }
    EXPECT_EQ(UrlEncodeText("a b/ü"), "a+b%2F%C3%BC");
    EXPECT_EQ(UrlDecodeText("a%20b+c%zz"), "a b c%zz");
}

}  // namespace
