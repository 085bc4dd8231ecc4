// A dismissed clerk is cut off at once. When the administrator deletes an account in Users and
// security, or gives it a new password, its logged-in pages end: their next event does nothing
// and the page reloads into the login, and their places are free for others at once. The
// administrator's new password of his own keeps the page he set it on and ends his others. An
// account deleted or given a new password by another server on the same database (here: straight
// in the database) ends its pages at their next event the same way.
#include <map>
#include <memory>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;
using serverroad::Shown;

class EndedAccounts : public ServerRoadTest {};

// Users and security is open on the administrator's page with the account `node` ("10:clerk10")
// chosen.
load::StepResult ChooseAccount(load::Waiter& admin, const std::string& node) {
    load::StepResult r = admin.HasWindow("GroupsUsersSec") ? load::Started() : admin.Fire("mSecurity", "menu");
    if (r.ok) r = admin.ChooseNode("Tree", node);
    return r;
}

// The administrator gives the chosen account a new password in its user window.
load::StepResult NewPassword(load::Waiter& admin, const std::string& node, const std::string& password) {
    load::StepResult r = ChooseAccount(admin, node);
    if (r.ok) r = admin.Click("btnEdit");
    if (r.ok && !admin.HasWindow("UserDetails")) r.failure = "no user window";
    if (r.ok) r = admin.Click("btnSave", {{"xUser_pass", password}, {"xpass", password}});
    if (r.ok && admin.HasWindow("UserDetails")) r.failure = "the user window stayed: " + Shown(r);
    return r;
}

TEST_P(EndedAccounts, ADeletedAccountOrOneGivenANewPasswordIsCutOffAtOnce) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "MaxSessions", 10);  // logins hold 8 places
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    ASSERT_TRUE(server.SeedRoom(1, serverroad::kItems, error)) << error;
    ASSERT_TRUE(server.SeedStaff(9, {"clerk10", "clerk11", "clerk12", "clerk13", "clerk14"}, error)) << error;

    std::map<std::string, std::vector<std::unique_ptr<load::Waiter>>> pages;
    auto login = [&](const std::string& user, const std::string& password) {
        auto w = std::make_unique<load::Waiter>(server.Port());
        load::StepResult r = w->Start();
        if (r.ok) r = w->Login(user, password);
        if (r.ok) pages[user].push_back(std::move(w));
        return r;
    };
    // At work: what their pages do next.
    auto works = [](load::Waiter& w) {
        load::StepResult r = load::OpenBillsList(w);
        if (r.ok) r = w.CloseWindow("BillsList");
        return r;
    };
    for (const char* user : {"clerk10", "clerk10", "clerk11", "clerk12", "clerk13", "clerk13"}) {
        load::StepResult r = login(user, "");
        ASSERT_TRUE(r.ok) << user << ": " << Shown(r);
    }
    for (int i = 0; i < 2; ++i) {
        load::StepResult r = login("admin", "admin");
        ASSERT_TRUE(r.ok) << "administrator: " << Shown(r);
    }
    // The places of logins are taken: the last clerk is refused.
    load::StepResult r = login("clerk14", "");
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.messages, std::vector<std::string>{"The server holds as many logged-in pages as it can. Log out of "
                                                   "pages you no longer use, or try again in a few minutes."});
    ASSERT_TRUE(works(*pages["clerk10"][0]).ok);
    load::Waiter& admin = *pages["admin"][0];

    // Deleted: both pages of clerk10 end, and their places go to clerk14 at once.
    r = ChooseAccount(admin, "10:clerk10");
    if (r.ok) r = admin.Click("btnDelete");
    ASSERT_TRUE(r.ok) << Shown(r);
    ASSERT_EQ(r.dialogs.size(), 1u) << Shown(r);
    r = admin.AnswerDialog(r.dialogs.front(), 6);
    ASSERT_TRUE(r.ok) << Shown(r);
    r = login("clerk14", "");
    EXPECT_TRUE(r.ok) << "in a deleted account's place: " << Shown(r);
    for (auto& page : pages["clerk10"]) {
        r = works(*page);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, "session reloaded");
        // The page reloads into the login, where the account is no more.
        r = page->Reload();
        EXPECT_TRUE(r.ok) << Shown(r);
        r = page->Login("clerk10", "");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{"Incorrect user name or password."});
    }

    // A new password given by the administrator: clerk11's page ends, and the new one lets him in.
    r = NewPassword(admin, "11:clerk11", "pine7");
    ASSERT_TRUE(r.ok) << Shown(r);
    EXPECT_EQ(works(*pages["clerk11"][0]).failure, "session reloaded");
    EXPECT_TRUE(login("clerk11", "pine7").ok);

    // His own new password keeps the administrator's page and ends his other one.
    r = NewPassword(admin, "2:admin", "cedar9");
    ASSERT_TRUE(r.ok) << Shown(r);
    r = admin.CloseWindow("GroupsUsersSec");
    if (r.ok) r = works(admin);
    EXPECT_TRUE(r.ok) << "the page he set it on: " << Shown(r);
    EXPECT_EQ(works(*pages["admin"][1]).failure, "session reloaded");
    EXPECT_TRUE(login("admin", "cedar9").ok);

    // What another server on the same database does is seen at the next event.
    {
        auto c = server.OpenDatabase();
        c->execute("DELETE FROM secUsers WHERE User_name = ?", {"clerk12"});
        c->execute("UPDATE secUsers SET User_pass = ? WHERE User_name = ?", {"elsewhere", "clerk13"});
    }
    EXPECT_EQ(works(*pages["clerk12"][0]).failure, "session reloaded");
    for (auto& page : pages["clerk13"]) EXPECT_EQ(works(*page).failure, "session reloaded");
    // The others work on.
    EXPECT_TRUE(works(*pages["clerk14"][0]).ok);
    EXPECT_TRUE(works(admin).ok);
}

TORVANE_SERVER_ENGINES(EndedAccounts);

}  // namespace
