/*
 * Drives the users and groups windows in a browser harness against a schema database on both
 * engines, checking what each button shows, refuses and writes. The fixture builds on the account
 * store's fixture, adds group 5 with user 6, and logs a session in as admin (2) with every
 * administrative flag. SetFlags later withdraws flags from that session. Results are read straight
 * from secUsers and secUsersList through Count and Dump, so each check is on what is stored, not
 * on what a window shows. Several tests repeat every case in English and Arabic and for two users,
 * rebuilding the tables before each case.
 */
#include "core/Users_Admin.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "complib/T11_LetterCode.h"
#include "core/DB_Migration.h"
#include "core/Embedded_Default.h"
#include "core/Group_Details.h"
#include "core/Group_Sec.h"
#include "core/MainModule.h"
#include "core/Screen_Registry.h"
#include "core/User_Details.h"
#include "platform/os/PasswordHash.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"
#include "tests/core/FakeConnectionHost.h"
#include "tests/core/UserSecurityFixture.h"
#include "tests/restaurant/DbFaults.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/TempDir.h"

namespace {

// Six flag bits, 1 through 32, summing to 63. Tests clear 8, 16 or 32 to withdraw one flag from
// the session.
constexpr int kAllFlags = 63;

// The accounts of the store's fixture (group 1 with users 2, 3, 4) and a second group 5 with
// user 6, administered in a session whose user is "admin" (2) with the given flags.
class UsersAdminTest : public schematest::UserSecurityTest, protected testsupport::SessionHarness {
protected:
    void SetUp() override {
        UserSecurityTest::SetUp();
        if (IsSkipped()) return;
        RegisterSystemScreens();
        conn = open();  // the store's fixture hands its own connection to the store
        // Group 5 has Parent_id 0 like group 1. Ali's password is stored letter-coded, so it is
        // not a hash.
        conn->execute(
            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES "
            "(5, 0, 'Waiters', NULL, 20), (6, 5, 'Ali', '" +
            EncodeLetterText("x1") + "', 20)");
        // The session logs in as admin (2), and its privileges are set from all six flags, so
        // every button starts out allowed.
        InstallModule([&](TUniMainModule& m) {
            testsupport::LogIn(m, open(), {.Id = 2, .Name = "admin"});
            FeaturesToPrivileges(kAllFlags, m.UserInfo);
        });
    }
    // Gives a placeholder when no message was shown, so a failed expectation prints something
    // readable instead of reading an empty list.
    std::string Last() const {
        auto m = harness.Messages();
        return m.empty() ? std::string("(no message)") : m.back();
    }
    void SetFlags(int features) { FeaturesToPrivileges(features, module->UserInfo); }

    TGroupsUsersSec& OpenTree() {
        harness.Run([] { ShowGroupsUsersSec(); });
        auto* f = harness.Window<TGroupsUsersSec>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    void SelectUser(TGroupsUsersSec& f, int id) {
        // Sets the tree's value to each node whose number matches, whether it is a group or a
        // user, then fires change once so the window updates its buttons for that row.
        for (web::TreeNode* n : f.Tree->Nodes())
            if (std::any_cast<TUserTreeNode>(n->Data).mUser_ID == id) harness.SetValue(*f.Tree, n->Id());
        harness.Fire(*f.Tree, "change");
    }
    // For an existing user the tests pass 0 as features. For a new user they pass the group's
    // flags, such as 20 for group 5.
    TUserDetails& OpenUser(int user, int group, int features) {
        harness.Run([&] { ShowUserDetails(user, group, features); });
        auto* f = harness.Window<TUserDetails>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    int Features(int id) { return Count("SELECT Features FROM secUsers WHERE User_id = " + std::to_string(id)); }
    static std::vector<std::string> Captions(const web::TreeView& t) {
        std::vector<std::string> out;
        // Each node's level becomes that many leading '>' marks, so a user under its group reads
        // ">3:Sara".
        for (const web::TreeNode* n : t.Nodes()) out.push_back(std::string(n->Level(), '>') + n->Text().Pick(false));
        return out;
    }
    // Registered screens, a key registered twice counted once.
    static size_t ScreenKeys() {
        // A set, so that a key registered by two screens counts once, matching the one rights row
        // the user window gives each key.
        std::set<std::string> keys;
        for (const auto& e : ScreenRegistry().Entries()) keys.insert(e.Key);
        return keys.size();
    }
};

TEST_P(UsersAdminTest, TheTreeShowsGroupsWithTheirUsersAndTheButtonsFollowTheRow) {
    // Parent 9 does not exist: the tree leaves this user out and reports "9: Not found" once.
    conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (7, 9, 'Lost')");
    int logOf = 0;
    // Records which user the History button would open, in place of the real log window.
    SetUserLogOpener([&](int user) { logOf = user; });
    auto& f = OpenTree();
    EXPECT_EQ(Captions(*f.Tree),
              (std::vector<std::string>{"1:Cashiers", ">2:admin", ">3:Sara", ">4:O'Neil", "5:Waiters", ">6:Ali"}));
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"9: Not found"});

    // A user row hides both add buttons and shows Edit, Delete and History. A group row shows the
    // add buttons but not History.
    SelectUser(f, 3);
    EXPECT_FALSE(f.btnAddGroup->Visible());
    EXPECT_FALSE(f.btnAddUser->Visible());
    EXPECT_TRUE(f.btnEdit->Visible() && f.btnDelete->Visible() && f.btnLog->Visible());
    harness.Click(*f.btnLog);
    EXPECT_EQ(logOf, 3);
    SelectUser(f, 5);
    EXPECT_TRUE(f.btnAddGroup->Visible() && f.btnAddUser->Visible() && f.btnEdit->Visible());
    EXPECT_FALSE(f.btnLog->Visible());
    SetFlags(kAllFlags & ~32);  // no user log: History stays hidden on a user
    SelectUser(f, 6);
    EXPECT_FALSE(f.btnLog->Visible());
    SetFlags(kAllFlags);
    // With no opener set, History stays hidden even though every flag is held.
    SetUserLogOpener({});  // no user log to open: no History
    SelectUser(f, 3);
    EXPECT_FALSE(f.btnLog->Visible());
}

TEST_P(UsersAdminTest, DeletingKeepsGroupsWithUsersAndTheLastUser) {
    auto& f = OpenTree();
    SelectUser(f, 1);
    // Group 1 still has users, so deletion is refused before any question is asked.
    harness.Click(*f.btnDelete);
    EXPECT_EQ(Last(), "This Group contain groups or users");

    SelectUser(f, 6);
    harness.Click(*f.btnDelete);
    ASSERT_EQ(harness.PendingDialogs().size(), 1u);
    // The \r\n line ends are part of the question's text as it reaches the browser.
    EXPECT_EQ(harness.PendingDialogs()[0]["text"], "This record will be deleted : \r\nAli\r\n");
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_id = 6"), 0);
    // Six rows before, five after: the tree reloads without Ali once the delete is stored.
    EXPECT_EQ(Captions(*f.Tree).size(), 5u);

    // User 3 goes with the rights rows stored for it.
    SelectUser(f, 3);
    harness.Click(*f.btnDelete);
    harness.AnswerDialog(web::mrYes);
    // Deleting user 3 also removes the two rights rows stored for it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 3"), 0);
    conn->execute("DELETE FROM secUsers WHERE User_id = 4");

    // A group that gains a user between the question and the answer is kept with it.
    conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (7, 0, 'Kitchen')");
    harness.Click(*f.btnRefresh);
    SelectUser(f, 7);
    harness.Click(*f.btnDelete);
    conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (8, 7, 'Cook')");
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(Last(), "This Group contain groups or users");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_id IN (7, 8)"), 2);
    conn->execute("DELETE FROM secUsers WHERE User_id IN (7, 8)");

    SelectUser(f, 2);  // the only user left
    harness.Click(*f.btnDelete);
    // Admin is now the only user, so the delete is refused at the button and no question is left
    // pending.
    EXPECT_EQ(Last(), "You can't delete this record it has related data");
    EXPECT_TRUE(harness.PendingDialogs().empty());

    SetFlags(kAllFlags & ~8);  // may not delete users
    harness.Click(*f.btnDelete);
    // The missing flag is reported instead of the last-user message, so the flag is checked first.
    EXPECT_EQ(Last(), "You don't have permission to do this task");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_id = 2"), 1);
}

TEST_P(UsersAdminTest, AGroupSavesItsNameRulesAndGivesItsFlagsToItsUsers) {
    // Group number 0 opens the window for a new group.
    harness.Run([] { ShowGroupDetails(0); });
    auto* g = harness.Window<TGroupDetails>();
    ASSERT_NE(g, nullptr);
    for (auto* b : g->Flags.Boxes) EXPECT_TRUE(b->Checked());  // a new group starts from 4095
    struct Case {
        const char* name;
        const char* message;
    } refused[] = {{"  ", "Invalid group name"}, {"sara", "Group name already Exist"}};
    // A name of spaces only, and a name that matches user Sara in another letter case, are each
    // refused. The window stays open.
    for (const auto& c : refused) {
        harness.Type(*g->xUser_name, c.name);
        harness.Click(*g->btnSave);
        EXPECT_EQ(Last(), c.message) << c.name;
        EXPECT_TRUE(g->Showing());
    }
    harness.Type(*g->xUser_name, "Kitchen");
    // Boxes 1 and 3 are bits 2 and 8. Only the six boxes are stored, so the new group gets 63 - 2
    // - 8 = 53.
    harness.Check(*g->Flags.Boxes[1], false);
    harness.Check(*g->Flags.Boxes[3], false);
    harness.Click(*g->btnSave);
    EXPECT_FALSE(g->Showing());
    EXPECT_EQ(Count("SELECT Features FROM secUsers WHERE User_name = 'Kitchen' AND Parent_id = 0"), 63 - 2 - 8);
    // The new group takes number 7, one past the highest stored number, 6.
    EXPECT_EQ(Count("SELECT User_id FROM secUsers WHERE User_name = 'Kitchen'"), 7);

    // An existing group's flags reach every user of that group, and only those.
    harness.Run([] { ShowGroupDetails(5); });
    // Box 0 is bit 1: group 5 and its user Ali both go from 20 to 21, while Sara of group 1 keeps
    // 20.
    harness.Check(*g->Flags.Boxes[0], true);
    harness.Click(*g->btnSave);
    EXPECT_EQ(Features(5), 21);
    EXPECT_EQ(Features(6), 21);
    EXPECT_EQ(Features(3), 20);
}

TEST_P(UsersAdminTest, FlagsAndRightsNeedTheirAdministrativeFlag) {
    SetFlags(kAllFlags & ~16);  // may not edit permissions
    auto& f = OpenTree();
    SelectUser(f, 3);
    harness.Click(*f.btnEdit);
    // Edit on a user is refused at the button, and no user window opens.
    EXPECT_EQ(Last(), "You have no premission to do this task");
    EXPECT_EQ(harness.Window<TUserDetails>(), nullptr);

    harness.Run([] { ShowGroupDetails(5); });
    auto* g = harness.Window<TGroupDetails>();
    ASSERT_NE(g, nullptr);
    // Ticking a box without the permissions flag is refused at once, and the box goes back to
    // unticked.
    harness.Check(*g->Flags.Boxes[0], true);
    EXPECT_FALSE(g->Flags.Boxes[0]->Checked());
    EXPECT_EQ(Last(), "You have no premission to do this task");
    harness.Click(*g->btnSave);
    EXPECT_EQ(Last(), "You have no premission to do this task");
    EXPECT_EQ(Features(5), 20);

    // With no flags at all, both add buttons are refused on a group row.
    SetFlags(0);
    harness.Click(*g->btnCancel);
    SelectUser(f, 1);
    for (auto* b : {f.btnAddGroup, f.btnAddUser}) {
        harness.Click(*b);
        EXPECT_EQ(Last(), "You don't have permission to do this task");
    }
}

TEST_P(UsersAdminTest, ANewUserStartsFromTheGroupAndEveryScreenAndSavesTheRightsTicked) {
    auto& f = OpenTree();
    SelectUser(f, 5);
    // Adding from group 5's row opens the user window with that group's name and its flags, 20.
    harness.Click(*f.btnAddUser);
    auto* u = harness.Window<TUserDetails>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->lbgroupName->Caption().Pick(false), "Waiters");
    EXPECT_EQ(u->Flags.Features(), 20);
    // A new user gets one rights row per registered screen key, with all four rights ticked.
    ASSERT_EQ(size_t(u->dbScrPerm.recordCount()), ScreenKeys());
    for (int r = 0; r < u->dbScrPerm.recordCount(); ++r)
        for (const char* c : {"CanOperate", "CanAdd", "CanEdit", "CanDelete"})
            EXPECT_TRUE(u->dbScrPerm.valueAt(r, c).toBool()) << r << c;

    // The name and password rules, in their order.
    struct Case {
        const char *name, *pass, *confirm, *message;
    } refused[] = {
        {"", "a1", "a1", "Invalid user name"},
        {"Nour", "", "", "Password is empty"},
        {"Nour", "a1", "a2", "Password not the same"},
        {"WAITERS", "a1", "a1", "User name already exist"},
        {"Trend", "a1", "a1", "The user name or password holds a word that cannot be used to log in"},
    };
    // Each case expects the message of the first rule it breaks. "WAITERS" is the group name
    // Waiters in another case, and "Trend" is refused by the rule on words that cannot be used to
    // log in.
    for (const auto& c : refused) {
        harness.Type(*u->xUser_name, c.name);
        harness.Type(*u->xUser_pass, c.pass);
        harness.Type(*u->xpass, c.confirm);
        harness.Click(*u->btnSave);
        EXPECT_EQ(Last(), c.message) << c.name;
    }
    // None of the refused saves wrote a row: number 7 is still free.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_id = 7"), 0);

    harness.Type(*u->xUser_name, "Nour");
    harness.Type(*u->xUser_pass, "s3cret");
    harness.Type(*u->xpass, "s3cret");
    harness.Fire(*u->G, "dblclick", {{"row", 2}, {"col", 4}});  // the third screen may not delete
    // The key is read from the window, so the check below does not depend on which screen sorts
    // third.
    const std::string key = u->dbScrPerm.valueAt(2, "Sec_name").toString();
    harness.Click(*u->btnSave);
    EXPECT_FALSE(u->Showing());
    EXPECT_EQ(Count("SELECT Parent_id FROM secUsers WHERE User_id = 7"), 5);
    EXPECT_EQ(Features(7), 20);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 7"), int(ScreenKeys()));
    // Double-clicking column 4 clears that screen's delete bit, leaving 15 - 8 = 7. Every other
    // screen keeps all four rights, 15.
    EXPECT_EQ(Count("SELECT Features FROM secUsersList WHERE User_id = 7 AND Sec_name = '" + key + "'"), 7);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 7 AND Features = 15"), int(ScreenKeys()) - 1);
    // The typed password logs in, so it was stored in a form the login accepts.
    EXPECT_TRUE(sec->IsAccountValid("Nour", "s3cret"));
    EXPECT_EQ(Captions(*f.Tree).back(), ">7:Nour");  // the window reloads after OK
}

TEST_P(UsersAdminTest, AnExistingUserShowsItsStoredRightsAndKeepsItsPassword) {
    // A dump of the whole user table, compared after the save to show the row did not change.
    const std::string before = Dump("secUsers", "User_id");
    auto& u = OpenUser(3, 1, 0);
    // Only the two stored rights rows are listed, not one row per registered screen.
    ASSERT_EQ(u.dbScrPerm.recordCount(), 2);
    EXPECT_EQ(u.dbScrPerm.valueAt(1, "Sec_name").toString(), "Bills_List");
    // FormNameE holds the title registered for the key, "Bills List" for Bills_List.
    EXPECT_EQ(u.dbScrPerm.valueAt(1, "FormNameE").toString(), "Bills List");
    EXPECT_TRUE(u.dbScrPerm.valueAt(1, "CanOperate").toBool());
    EXPECT_FALSE(u.dbScrPerm.valueAt(1, "CanAdd").toBool());
    // The stored password never reaches the browser: both password edits come empty.
    EXPECT_EQ(u.xUser_pass->Text(), "");
    EXPECT_EQ(u.xpass->Text(), "");
    // The last reply sent to the browser contains neither the plain password nor its letter-coded
    // form.
    const std::string shown = harness.LastReply().dump();
    EXPECT_EQ(shown.find("Pa55"), std::string::npos);
    EXPECT_EQ(shown.find(EncodeLetterText("Pa55")), std::string::npos);

    // "Add All" on every screen, then a save without touching the password.
    harness.Check(*u.xAddAll, true);
    // Add All sets bit 2 on every row: Cash_Book goes from 1 to 3, and Bills_List from 13 to 15.
    harness.Click(*u.btnSave);
    EXPECT_FALSE(u.Showing());
    // Empty password edits leave the user row exactly as it was.
    EXPECT_EQ(Dump("secUsers", "User_id"), before);
    EXPECT_EQ(Count("SELECT Features FROM secUsersList WHERE User_id = 3 AND Sec_name = 'Cash_Book'"), 3);
    EXPECT_EQ(Count("SELECT Features FROM secUsersList WHERE User_id = 3 AND Sec_name = 'Bills_List'"), 15);
    EXPECT_TRUE(sec->IsAccountValid("Sara", "Pa55"));

    // A password typed into both edits replaces the stored one, hashed; in one only, it is refused.
    auto& again = OpenUser(3, 1, 0);
    // Only the confirming edit is filled, so the save is refused as not the same.
    harness.Type(*again.xpass, "N3w-pass");
    harness.Click(*again.btnSave);
    EXPECT_EQ(Last(), "Password not the same");
    harness.Type(*again.xUser_pass, "N3w-pass");
    harness.Click(*again.btnSave);
    EXPECT_FALSE(again.Showing());
    const std::string stored = conn->queryValue("SELECT User_pass FROM secUsers WHERE User_id = 3").toString();
    EXPECT_TRUE(os::VerifyPassword(stored, "N3w-pass")) << stored;
    // Once the new password is hashed and stored, the old one no longer logs in.
    EXPECT_FALSE(sec->IsAccountValid("Sara", "Pa55"));

    // The administrator's own session keeps the rights it logged in with.
    OpenUser(2, 1, 0);
    // User 2 has no stored rights rows, so the window lists every screen. Unticking Operate All
    // clears bit 1 on each, and each is saved as 15 - 1 = 14.
    harness.Check(*harness.Window<TUserDetails>()->xOperateAll, false);
    harness.Click(*harness.Window<TUserDetails>()->btnSave);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 2 AND Features = 14"), int(ScreenKeys()));
    // Saving rights for the session's own user leaves the running session's rights array as it
    // was, and Group_Sec still opens.
    EXPECT_TRUE(module->UserRightsArray.empty());
    EXPECT_TRUE(CheckPermission(module->UserRightsArray, "Group_Sec", "Open"));
}

TEST_P(UsersAdminTest, TheExpiryDateIsCheckedAndStored) {
    auto& u = OpenUser(6, 5, 0);
    // Ticking Expires enables the date edit, which is then checked on save.
    harness.Check(*u.xUserExpires, true);
    EXPECT_TRUE(u.xExpire_date->Enabled());
    // An empty date, 30 February, day-first order and the year 1445 are each refused with the same
    // message.
    for (const char* bad : {"", "2027-02-30", "31-12-2027", "1445-01-01"}) {
        harness.Type(*u.xExpire_date, bad);
        harness.Click(*u.btnSave);
        EXPECT_EQ(Last(), "Invalid expire date") << bad;
    }
    harness.Type(*u.xExpire_date, "2027-12-31");
    harness.Click(*u.btnSave);
    // The date is stored as the whole number 20271231, and Expires as 1.
    EXPECT_EQ(Count("SELECT Expire_date FROM secUsers WHERE User_id = 6"), 20271231);
    EXPECT_EQ(Count("SELECT Expires FROM secUsers WHERE User_id = 6"), 1);
}

TEST_P(UsersAdminTest, AFailedRightsWriteSavesNothingAndSaysSo) {
    // User number 0 in group 5 with flags 20 opens the window for a new user.
    auto& u = OpenUser(0, 5, 20);
    harness.Type(*u.xUser_name, "Nour");
    harness.Type(*u.xUser_pass, "s3cret");
    harness.Type(*u.xpass, "s3cret");
    // With the rights table gone, the rights write fails after the user row was sent, and no Nour
    // row may remain.
    conn->execute("DROP TABLE secUsersList");
    harness.Click(*u.btnSave);
    ASSERT_FALSE(harness.Messages().empty());
    // The message starts with "Not saved: " followed by the failure, and the window stays open for
    // another try.
    EXPECT_EQ(Last().rfind("Not saved: ", 0), 0u) << Last();
    EXPECT_TRUE(u.Showing());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsers WHERE User_name = 'Nour'"), 0);
}

// A save or delete whose COMMIT was stored although it failed (its flush to disk, or the
// connection as the COMMIT was answered) is told with that failure's own text alone, never after
// "Not saved"; one that may have been stored in the words of its window. A saved account or group
// stays saved in its window: Save pressed again stores it once and closes the window.
TEST_P(UsersAdminTest, AnActionStoredAtAFailedCommitIsToldSoAndNotMadeTwice) {
    // Each fault with the text it should produce. An empty text means the window's own "may have
    // been saved" words are expected instead.
    const struct Told {
        billtest::TFault fault;
        std::string text[2];  // English, Arabic; empty: the window's own
    } told[] = {
        {billtest::TFault::CommitNotFlushed,
         {"The save is stored, but the server's disk reported an error while writing it. Please tell the "
          "administrator to check the disk.",
          "تم حفظ البيانات، ولكن قرص الخادم أبلغ عن خطأ أثناء كتابتها. يرجى إبلاغ مدير النظام لفحص القرص."}},
        {billtest::TFault::CommitStoredConnectionDies, {}},
    };
    // The user window's words, English then Arabic, indexed by the language flag.
    const std::string savedUser[2] = {
        "The connection to the database was lost while the user was being saved; it may have been saved. Press Save "
        "again to be sure: the user is not saved twice.",
        "انقطع الاتصال بقاعدة البيانات أثناء حفظ المستخدم، وقد يكون حُفظ. اضغط حفظ مرة أخرى للتأكد؛ لن يُحفظ المستخدم "
        "مرتين."};
    const std::string savedGroup[2] = {
        "The connection to the database was lost while the group was being saved; it may have been saved. Press Save "
        "again to be sure: the group is not saved twice.",
        "انقطع الاتصال بقاعدة البيانات أثناء حفظ المجموعة، وقد تكون حُفظت. اضغط حفظ مرة أخرى للتأكد؛ لن تُحفظ المجموعة "
        "مرتين."};
    const std::string deleted[2] = {
        "The connection to the database was lost while the user or group was being deleted; it may have been "
        "deleted. The tree now shows the users and groups as stored.",
        "انقطع الاتصال بقاعدة البيانات أثناء حذف المستخدم أو المجموعة، وقد يكون حُذف. تعرض الشجرة الآن المستخدمين "
        "والمجموعات كما حُفظت."};
    struct Case {
        const char* what;
        // Opens the window and fills it: answers it and its save button.
        std::function<std::pair<web::Form*, web::Control*>()> open;
        // Counts the rows the action should leave once it is done, whether it ran once or twice.
        const char* stored;  // counts the rows the action leaves, once done
        int expected;
        const std::string* maybeStored;  // the window's words, English and Arabic
    };
    const Case cases[] = {
        {"a new user",
         [&]() -> std::pair<web::Form*, web::Control*> {
             auto& u = OpenUser(0, 5, 20);
             harness.Type(*u.xUser_name, "Nour");
             harness.Type(*u.xUser_pass, "s3cret");
             harness.Type(*u.xpass, "s3cret");
             return {&u, u.btnSave};
         },
         // once, with its rights
         "SELECT COUNT(*) FROM secUsers U JOIN secUsersList L ON L.User_id = U.User_id WHERE U.User_name = 'Nour'",
         int(ScreenKeys()), savedUser},
        {"a new group",
         [&]() -> std::pair<web::Form*, web::Control*> {
             harness.Run([] { ShowGroupDetails(0); });
             auto* g = harness.Window<TGroupDetails>();
             harness.Type(*g->xUser_name, "Kitchen");
             return {g, g->btnSave};
         },
         "SELECT COUNT(*) FROM secUsers WHERE User_name = 'Kitchen'", 1, savedGroup},
        {"a user's deletion",
         [&]() -> std::pair<web::Form*, web::Control*> {
             auto& f = OpenTree();
             SelectUser(f, 6);
             return {&f, f.btnDelete};
         },
         "SELECT COUNT(*) FROM secUsers WHERE User_id = 6", 0, deleted},
    };
    // The fault is given both the module's connection, which the windows write through, and the
    // fixture's own connection.
    billtest::TDbFault fault(*module->Conn.Connection(), *conn);
    for (const Told& t : told) {
        // An embedded file's connection does not die at its commit.
        if (t.fault == billtest::TFault::CommitStoredConnectionDies && !isPg()) continue;
        for (const bool arabic : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (arabic ? " in Arabic, " : " in English, ") +
                             (t.text[0].empty() ? "maybe stored" : t.text[0]));
                // Each round starts from the fixture's rows: it removes anything a previous round
                // added and puts Ali back if his deletion was stored.
                conn->execute(
                    "DELETE FROM secUsersList WHERE User_id > 6; DELETE FROM secUsers WHERE User_id > 6;"
                    "INSERT INTO secUsers (User_id, Parent_id, User_name, Features) SELECT 6, 5, 'Ali', 20 WHERE NOT "
                    "EXISTS (SELECT 1 FROM secUsers WHERE User_id = 6)");
                // The language is set before the window opens, so its words are chosen in that
                // language.
                harness.Run([&] { module->SetRTL(arabic); });
                auto [window, button] = c.open();
                ASSERT_NE(window, nullptr);
                // The fault is armed only after the window is filled, so only the action's COMMIT
                // fails.
                fault.Arm(t.fault, "COMMIT");
                harness.Click(*button);
                // A deletion asks first, and Yes lets it reach the COMMIT.
                if (!harness.PendingDialogs().empty()) harness.AnswerDialog(web::mrYes);
                ASSERT_TRUE(fault.Fired());
                // Exactly one message is shown: the fault's own text when it has one, otherwise
                // the window's words in the session's language, and no "Not saved".
                EXPECT_EQ(harness.Messages(),
                          std::vector<std::string>{t.text[0].empty() ? c.maybeStored[arabic] : t.text[arabic]});
                // The action is stored despite the failed COMMIT.
                EXPECT_EQ(Count(c.stored), c.expected);

                // The tree reloads to five rows, showing Ali's stored deletion, and is closed
                // instead of pressing Delete again.
                if (auto* tree = dynamic_cast<TGroupsUsersSec*>(window)) {
                    EXPECT_EQ(Captions(*tree->Tree).size(), 5u);  // the tree shows what is stored
                    harness.Click(*tree->btn_close);
                    continue;
                }
                // Still open on what it saved: Save again stores it once, with no word, and closes.
                EXPECT_TRUE(window->Showing());
                // The second Save shows no message, and the count stays the same, so the account
                // was not written twice.
                harness.Click(*button);
                EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
                EXPECT_FALSE(window->Showing());
                EXPECT_EQ(Count(c.stored), c.expected);
            }
        }
    }
}

// Another administrator adds an account while this one's dialog is open: both are kept.
TEST_P(UsersAdminTest, AccountsAddedAtTheSameTimeGetTheirOwnNumbers) {
    // Both windows are open for new accounts before another administrator's row 7 is inserted.
    auto& u = OpenUser(0, 5, 20);
    harness.Run([] { ShowGroupDetails(0); });
    auto* g = harness.Window<TGroupDetails>();
    ASSERT_NE(g, nullptr);
    conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (7, 5, 'Other', 20)");
    harness.Type(*g->xUser_name, "Kitchen");
    harness.Click(*g->btnSave);
    // The group takes 8, the number after the row added meanwhile, not the 7 that was free when
    // its window opened.
    EXPECT_EQ(Count("SELECT User_id FROM secUsers WHERE User_name = 'Kitchen'"), 8);
    harness.Type(*u.xUser_name, "Nour");
    harness.Type(*u.xUser_pass, "s3cret");
    harness.Type(*u.xpass, "s3cret");
    harness.Click(*u.btnSave);
    // The user window, which opened earlier still, takes 9. Its rights rows go under 9, and none
    // go under the other administrator's 7.
    EXPECT_EQ(Count("SELECT User_id FROM secUsers WHERE User_name = 'Nour'"), 9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 9"), int(ScreenKeys()));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM secUsersList WHERE User_id = 7"), 0);
}

// Every new group and user starts with all six administrative flags, so those flags alone
// cannot keep the administrators' group: only its members add to it, change it, or change or
// delete its users. Each way is refused for a user of another group holding every flag, both
// at the window's button and where the change is written, and allowed for an administrator;
// the group counts as stored at that moment, not as at login. What other groups' users do
// stays allowed.
TEST_P(UsersAdminTest, OnlyTheAdministratorsGroupChangesThatGroupAndItsUsers) {
    const std::string refusal[2] = {
        "Only a member of the administrators' group may add users to it, change it, or change or delete its users",
        "الإضافة إلى مجموعة المديرين وتعديلها وتعديل مستخدميها وحذفهم مسموحة لأعضائها فقط"};
    // Opens a new-user window for the group with every flag, fills in a name and matching
    // passwords, and saves.
    auto newUser = [&](int group, const char* name) {
        harness.Run([group] { ShowUserDetails(0, group, kAllFlags); });
        auto* u = harness.Window<TUserDetails>();
        harness.Type(*u->xUser_name, name);
        harness.Type(*u->xUser_pass, "s3cret");
        harness.Type(*u->xpass, "s3cret");
        harness.Click(*u->btnSave);
    };
    auto group = [&](int id) { return Count("SELECT Parent_id FROM secUsers WHERE User_id = " + std::to_string(id)); };
    struct Case {
        const char* what;
        bool onlyAdministrators;
        std::function<void(TGroupsUsersSec&)> button;  // the window's way to it (none: no such button)
        // Runs before the "before" dump, so the steps it takes are not counted as the case's
        // write.
        std::function<void(TGroupsUsersSec&)> prepare;
        std::function<void()> write;
        // Reports whether the change is now stored. It must equal the negation of refused.
        std::function<bool()> written;
    } cases[] = {
        {"add a user to the group",
         true,
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 1);
             harness.Click(*f.btnAddUser);
         },
         {},
         [&] { newUser(1, "Nour"); },
         [&] { return Count("SELECT COUNT(*) FROM secUsers WHERE User_name = 'Nour' AND Parent_id = 1") == 1; }},
        {"move a user into the group",
         true,
         {},
         {},
         [&] {
             // Omar (7, group 5) gets Parent_id 1 directly in the window's dataset, since no
             // button offers a move.
             auto& u = OpenUser(7, 5, 0);
             harness.Run([&] {
                 u.dbUser.edit();
                 u.dbUser["Parent_id"].setAsInteger(1);
             });
             harness.Click(*u.btnSave);
         },
         [&] { return group(7) == 1; }},
        {"edit a member's password and rights",
         true,
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 2);
             harness.Click(*f.btnEdit);
         },
         {},
         [&] {
             auto& u = OpenUser(2, 1, 0);
             harness.Type(*u.xUser_pass, "N3w-pass");
             harness.Type(*u.xpass, "N3w-pass");
             harness.Click(*u.btnSave);
         },
         [&] {
             return os::VerifyPassword(conn->queryValue("SELECT User_pass FROM secUsers WHERE User_id = 2").toString(),
                                       "N3w-pass");
         }},
        // Asked while Hana was a waiter; another administrator moves her before the answer.
        {"delete a member", true,
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 3);
             harness.Click(*f.btnDelete);
         },
         [&](TGroupsUsersSec& f) {
             // The question comes while Hana (8) is in group 5. Moving her into group 1 before the
             // answer means the write, not the button, must refuse it.
             SelectUser(f, 8);
             harness.Click(*f.btnDelete);
             ASSERT_EQ(harness.PendingDialogs().size(), 1u);
             conn->execute("UPDATE secUsers SET Parent_id = 1 WHERE User_id = 8");
         },
         [&] { harness.AnswerDialog(web::mrYes); },
         [&] { return Count("SELECT COUNT(*) FROM secUsers WHERE User_id = 8") == 0; }},
        {"change the group's flags",
         true,
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 1);
             harness.Click(*f.btnEdit);
         },
         {},
         [&] {
             harness.Run([] { ShowGroupDetails(1); });
             auto* g = harness.Window<TGroupDetails>();
             // Box 3 is bit 8, so the group and its member admin both go to 63 - 8 = 55.
             harness.Check(*g->Flags.Boxes[3], false);
             harness.Click(*g->btnSave);
         },
         [&] { return Features(1) == kAllFlags - 8 && Features(2) == kAllFlags - 8; }},
        {"add a user to another group",
         false,
         {},
         {},
         [&] { newUser(5, "Lina"); },
         [&] { return Count("SELECT COUNT(*) FROM secUsers WHERE User_name = 'Lina' AND Parent_id = 5") == 1; }},
    };
    struct Who {
        int id;
        const char* name;
        int groupAtLogin;  // the opposite of what is stored: the stored group decides
        bool administrator;
    } users[] = {{6, "Ali", 1, false}, {2, "admin", 5, true}};
    for (bool arabic : {false, true}) {
        for (const Who& who : users) {
            // Rebuilt for each user and language with every row at all six flags, plus one rights
            // row so the rights table is part of each dump.
            conn->execute(
                "DELETE FROM secUsersList; DELETE FROM secUsers;"
                "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES "
                "(1, 0, 'Managers', NULL, 63), (2, 1, 'admin', 'kept', 63), (3, 1, 'Sara', 'kept', 63), "
                "(5, 0, 'Waiters', NULL, 63), (6, 5, 'Ali', 'kept', 63), (7, 5, 'Omar', 'kept', 63), "
                "(8, 5, 'Hana', 'kept', 63);"
                "INSERT INTO secUsersList (User_id, Sec_ID, Sec_name, Features) VALUES (2, 1, 'Cash_Book', 15)");
            harness.Run([&] {
                module->SetRTL(arabic);
                module->UserInfo.User_id = who.id;
                module->UserInfo.User_name = who.name;
                module->UserInfo.Parent_ID = who.groupAtLogin;
            });
            // Both users hold every flag, so only membership of the administrators' group
            // separates them.
            SetFlags(kAllFlags);
            auto& f = OpenTree();
            for (const auto& c : cases) {
                // Only cases marked onlyAdministrators are refused, and only for the user who is
                // no administrator.
                const bool refused = c.onlyAdministrators && !who.administrator;
                SCOPED_TRACE(std::string(c.what) + " as " + who.name + (arabic ? " in Arabic" : " in English"));
                // The button comes first. A refusal opens no window and asks nothing, while an
                // allowed click is backed out with No or Cancel so nothing is written there.
                if (c.button) {
                    c.button(f);
                    if (refused) {
                        EXPECT_EQ(Last(), refusal[arabic]);
                        EXPECT_EQ(harness.Window<TUserDetails>(), nullptr);
                        EXPECT_EQ(harness.Window<TGroupDetails>(), nullptr);
                        EXPECT_TRUE(harness.PendingDialogs().empty());
                    } else {
                        EXPECT_TRUE(harness.Messages().empty()) << Last();
                        if (!harness.PendingDialogs().empty()) harness.AnswerDialog(web::mrNo);
                        if (auto* u = harness.Window<TUserDetails>()) harness.Click(*u->btnCancel);
                        if (auto* g = harness.Window<TGroupDetails>()) harness.Click(*g->btnCancel);
                    }
                }
                if (c.prepare) c.prepare(f);
                // Both tables are dumped before the write, to show that a refusal leaves them
                // unchanged.
                const std::string before = Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID");
                c.write();
                if (refused) {
                    EXPECT_EQ(Last(), refusal[arabic]);
                    EXPECT_EQ(Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID"), before);
                    if (auto* u = harness.Window<TUserDetails>()) harness.Click(*u->btnCancel);
                    if (auto* g = harness.Window<TGroupDetails>()) harness.Click(*g->btnCancel);
                } else {
                    EXPECT_TRUE(harness.Messages().empty()) << Last();
                }
                // A change is stored exactly when it is not refused. Cases run in order on the
                // same rows, so an allowed write stays in place for the cases after it.
                EXPECT_EQ(c.written(), !refused);
            }
        }
    }
}

// The administrators' group is the one the database was made with: group 1 in a new database;
// in one migrated from an older user table, the group the migration puts every old user in,
// numbered after how many there were (here 2, with the administrator 3 and the old user 1 below
// it). A waiter of a group added later with the default flags may neither add a user to it nor
// type a new password for its administrator, and is no administrator; the administrator may,
// and is.
TEST_P(UsersAdminTest, TheAdministratorsGroupIsTheOneTheDatabaseWasMadeWith) {
    const std::string refusal =
        "Only a member of the administrators' group may add users to it, change it, or change or delete its users";
    testsupport::TempDir dir;
    // An older user table, sec_Users, with users 1 and 7 for the migration to bring in.
    auto old = db::Connection::openSqlite(dir.str() + "/old.db");
    old->execute("CREATE TABLE sec_Users (User_id integer, User_name text, User_pass text)");
    old->execute("INSERT INTO sec_Users VALUES (1, 'boss', '123'), (7, 'sara', 'pw')");
    schematest::FakeHost host(dir.str() + "/");
    // A controller on a fake host in the temporary folder, used to make a new database's first
    // group and administrator.
    TKRZAdoConnection controller(host);
    struct Database {
        const char* made;
        bool migrated;
        int group, admin;
    } databases[] = {{"new", false, 1, 2}, {"migrated", true, 2, 3}};
    struct Who {
        const char* name;
        bool administrator;
    } users[] = {{"waiter", false}, {"admin", true}};
    for (const Database& d : databases) {
        for (const Who& who : users) {
            conn->execute("DELETE FROM secUsersList; DELETE FROM secUsers");
            // Either way of making the accounts runs between begin and commit on the fixture's
            // connection.
            conn->begin(true);
            if (d.migrated) FixMigratedDB(*old, *conn);
            else controller.InitAppData(*conn, kFirstAdministrator.GroupName, "admin", "admin");
            conn->commit();
            // The waiters group takes the number after the highest, and its waiter the next one,
            // so neither collides with what either way made.
            const int waiters = Count("SELECT MAX(User_id) + 1 FROM secUsers");
            conn->execute(
                "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (?, 0, "
                "'Waiters', NULL, 4095), (?, ?, 'waiter', 'kept', 4095)",
                {waiters, waiters + 1, waiters});
            // The session's user and group are read back from the stored rows by name, so they
            // match what each way actually made.
            harness.Run([&] {
                module->UserInfo.User_id =
                    Count("SELECT User_id FROM secUsers WHERE User_name = '" + std::string(who.name) + "'");
                module->UserInfo.Parent_ID =
                    Count("SELECT Parent_id FROM secUsers WHERE User_name = '" + std::string(who.name) + "'");
            });
            SetFlags(kAllFlags);
            SCOPED_TRACE(std::string(who.name) + " in a " + d.made + " database");
            bool administrator = false;
            // Asked inside the harness, with the session's user and group as set just above.
            harness.Run([&] { administrator = SessionUserIsAdministrator(); });
            EXPECT_EQ(administrator, who.administrator);

            struct Way {
                const char* what;
                std::function<void()> write;
                std::function<bool()> written;
            } ways[] = {
                {"add a user to the group",
                 [&] {
                     auto& u = OpenUser(0, d.group, kAllFlags);
                     harness.Type(*u.xUser_name, "Nour");
                     harness.Type(*u.xUser_pass, "s3cret");
                     harness.Type(*u.xpass, "s3cret");
                     harness.Click(*u.btnSave);
                 },
                 [&] {
                     return Count("SELECT COUNT(*) FROM secUsers WHERE User_name = 'Nour' AND Parent_id = " +
                                  std::to_string(d.group)) == 1;
                 }},
                {"type a new password for the administrator",
                 [&] {
                     auto& u = OpenUser(d.admin, d.group, 0);
                     harness.Type(*u.xUser_pass, "N3w-pass");
                     harness.Type(*u.xpass, "N3w-pass");
                     harness.Click(*u.btnSave);
                 },
                 [&] {
                     return os::VerifyPassword(
                         conn->queryValue("SELECT User_pass FROM secUsers WHERE User_id = " + std::to_string(d.admin))
                             .toString(),
                         "N3w-pass");
                 }},
            };
            // The waiter is refused with nothing written and the window cancelled. The
            // administrator's write shows no message and is stored.
            for (const Way& w : ways) {
                SCOPED_TRACE(w.what);
                const std::string before = Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID");
                w.write();
                if (who.administrator) {
                    EXPECT_TRUE(harness.Messages().empty()) << Last();
                } else {
                    EXPECT_EQ(Last(), refusal);
                    EXPECT_EQ(Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID"), before);
                    if (auto* u = harness.Window<TUserDetails>()) harness.Click(*u->btnCancel);
                }
                EXPECT_EQ(w.written(), who.administrator);
            }
        }
    }
}

// Nothing leaves the administrators' group without a member: the delete of its last member is
// refused at the button, before the question; a delete asked while another member was left, that
// member gone before the answer, and a save moving the last member or the group itself elsewhere,
// are refused where they are written. Each is one box in the session's language, and nothing is
// written. A member who is not the last still goes, and a database already without an
// administrator is not locked by it.
TEST_P(UsersAdminTest, NothingLeavesTheAdministratorsGroupWithoutAMember) {
    const std::string refusal[2] = {
        "This would leave the administrators' group without a member, and nobody could administer the program after "
        "it. Nothing was changed",
        "هذا سيترك مجموعة المديرين بدون أي عضو، فلا يستطيع أحد إدارة البرنامج بعده. لم يتم تغيير شيء"};
    std::string before;
    // Another administrator's change, made just before the step that writes.
    auto meanwhile = [&](const char* sql = nullptr) {
        if (sql) conn->execute(sql);
        // The dump is taken right after the other administrator's change, so only this session's
        // own write can differ from it.
        before = Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID");
    };
    // Moves the window's row to group 5 in its dataset only. The dump is taken after that edit and
    // before Save writes it.
    auto toWaiters = [&](db::DataSet& row, web::Control& save) {
        harness.Run([&] {
            row.edit();
            row["Parent_id"].setAsInteger(5);
        });
        meanwhile();
        harness.Click(save);
    };
    struct Case {
        const char* what;
        const char* rows;  // added to group 1 (the administrators': 2 "admin", the session's user) and 5
        std::function<void(TGroupsUsersSec&)> act;
        bool refused;
    } cases[] = {
        {"delete the last member", "",
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 2);
             meanwhile();
             harness.Click(*f.btnDelete);
             if (!harness.PendingDialogs().empty()) harness.AnswerDialog(web::mrYes);  // Yes, were it asked
         },
         true},
        {"delete a member after the other left", "(3, 1, 'Sara', 'kept', 63)",
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 2);
             harness.Click(*f.btnDelete);
             // One question is asked while Sara is still a member. Removing her before Yes makes
             // the write refuse the delete.
             ASSERT_EQ(harness.PendingDialogs().size(), 1u);
             meanwhile("DELETE FROM secUsers WHERE User_id = 3");
             harness.AnswerDialog(web::mrYes);
         },
         true},
        {"move the last member to another group", "",
         [&](TGroupsUsersSec&) {
             auto& u = OpenUser(2, 1, 0);
             toWaiters(u.dbUser, *u.btnSave);
         },
         true},
        {"move the group into another group", "",
         [&](TGroupsUsersSec&) {
             harness.Run([] { ShowGroupDetails(1); });
             auto* g = harness.Window<TGroupDetails>();
             // Moving group 1 itself under group 5 is refused where it is written, in the same way
             // as moving its last member.
             toWaiters(g->dbGr, *g->btnSave);
         },
         true},
        {"delete a member who is not the last", "(3, 1, 'Sara', 'kept', 63)",
         [&](TGroupsUsersSec& f) {
             SelectUser(f, 2);
             harness.Click(*f.btnDelete);
             meanwhile();
             harness.AnswerDialog(web::mrYes);
         },
         false},
        {"delete a waiter where the group has no member left", "(8, 5, 'Hana', 'kept', 63)",
         [&](TGroupsUsersSec& f) {
             // With admin gone the group has no member, yet deleting a waiter of another group is
             // still allowed.
             conn->execute("DELETE FROM secUsers WHERE User_id = 2");
             harness.Click(*f.btnRefresh);
             SelectUser(f, 8);
             harness.Click(*f.btnDelete);
             meanwhile();
             harness.AnswerDialog(web::mrYes);
         },
         false},
    };
    for (bool arabic : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (arabic ? " in Arabic" : " in English"));
            // Each case starts from group 1 with admin alone and group 5 with Ali, plus the case's
            // extra rows and one rights row for admin.
            conn->execute(
                std::string("DELETE FROM secUsersList; DELETE FROM secUsers;"
                            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES "
                            "(1, 0, 'Managers', NULL, 63), (2, 1, 'admin', 'kept', 63), (5, 0, 'Waiters', NULL, 63), "
                            "(6, 5, 'Ali', 'kept', 63)") +
                (*c.rows ? std::string(", ") + c.rows : std::string()) +
                "; INSERT INTO secUsersList (User_id, Sec_ID, Sec_name, Features) VALUES (2, 1, 'Cash_Book', 15)");
            harness.Run([&] { module->SetRTL(arabic); });
            auto& f = OpenTree();
            c.act(f);
            const std::string after = Dump("secUsers", "User_id") + Dump("secUsersList", "User_id, Sec_ID");
            if (c.refused) {
                // A refusal shows exactly one box and leaves both tables as dumped. An allowed
                // action shows none and changes them.
                EXPECT_EQ(harness.Messages(), std::vector<std::string>{refusal[arabic]});
                EXPECT_EQ(after, before);
            } else {
                EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
                EXPECT_NE(after, before);
            }
            // In either case, no question is left waiting for an answer.
            EXPECT_TRUE(harness.PendingDialogs().empty());
            if (auto* u = harness.Window<TUserDetails>()) harness.Click(*u->btnCancel);
            if (auto* g = harness.Window<TGroupDetails>()) harness.Click(*g->btnCancel);
        }
    }
}

// Instantiates every test of this fixture once for each database engine.
TORVANE_BOTH_ENGINES(UsersAdminTest);

}  // namespace
