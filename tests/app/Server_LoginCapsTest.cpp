// Which logins the staged TorvaneWeb lets in. Sessions share the database server's
// connections between their events, so logins are not counted against the connections the
// database had free when the server started: a server started while other clients held most of
// them lets the whole staff in once those clients are gone. A cap of logins in all set in the
// program ini keeps staff out beyond it, never a member of the administrators' group. On a small
// server one clerk's tabs hold at most a fifth of the places and the staff's logins leave a few
// for new pages: the administrator reaches the login window and gets in beside them.
#include <unistd.h>

#include <fstream>
#include <optional>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;
using serverroad::Shown;

class LoginCaps : public ServerRoadTest {};

// The lines of the server's trace log that start with `start`.
std::vector<std::string> TraceLines(const load::ServerProcess& server, const std::string& start) {
    std::ifstream in(server.Folder() / "files" / "Torvane.LOG");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(start) != std::string::npos) lines.push_back(line);
    return lines;
}

TEST_P(LoginCaps, StaffAndTheAdministratorGetInWhateverTheDatabaseHadFreeAtStart) {
    constexpr int kCap = 6;
    std::optional<testsupport::PgTestDatabase> su;
    std::unique_ptr<db::Connection> admin;
    std::string role;
    if (GetParam() == "postgres") {
        // A login of the test's own whose connections the database server caps at 14.
        su.emplace();
        admin = db::Connection::openPostgres(su->params());
        role = "torvane_caps_" + std::to_string(::getpid());
        admin->execute("CREATE ROLE " + role + " LOGIN CREATEDB CONNECTION LIMIT 14");
    }
    {
        load::ServerProcess server;
        if (!role.empty()) server.UsePgLogin(role);
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Sessions", "MaxLogins", kCap);
        WriteIniValue("Sessions", "MaxLoginsPerUser", 1000);  // set above a fifth of the places, it stands
        // Other clients of the same login (a report tool, a backup) hold 10 of its 14
        // connections while the server starts, and are gone before the staff come.
        std::vector<std::unique_ptr<db::Connection>> others;
        if (!role.empty())
            while (others.size() < 10) others.push_back(server.OpenDatabase());
        ASSERT_TRUE(server.Launch(error)) << error;
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
        others.clear();
        ASSERT_TRUE(server.SeedRoom(1, serverroad::kItems, error)) << error;
        // Staff of a group of their own, without any administrative flag, no password.
        ASSERT_TRUE(server.SeedStaff(9, {"waiter10", "waiter11", "waiter12"}, error)) << error;
        std::vector<std::unique_ptr<load::Waiter>> in;
        auto login = [&](const std::string& user, const std::string& password) {
            in.push_back(std::make_unique<load::Waiter>(server.Port()));
            load::StepResult r = in.back()->Start();
            if (r.ok) r = in.back()->Login(user, password);
            return r;
        };
        for (int i = 0; i < kCap; ++i) {
            load::StepResult r = login("waiter" + std::to_string(10 + i % 3), "");
            EXPECT_TRUE(r.ok) << "staff login " << i << ": " << r.failure << " "
                              << (r.messages.empty() ? "" : r.messages.front());
        }
        load::StepResult r = login("waiter10", "");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{"The server has as many logged-in users as it is set to "
                                                       "hold. Please try again in a few minutes."});
        for (int i = 0; i < 2; ++i) {
            r = login("admin", "admin");
            EXPECT_TRUE(r.ok) << "administrator " << i << ": " << r.failure << " "
                              << (r.messages.empty() ? "" : r.messages.front());
        }
        // Logged in, they still work: the administrator bills and prints.
        r = load::WalkRoad(*in.back(), 1, {{0, "2"}, {1, "1"}});
        EXPECT_TRUE(r.ok) << r.failure;
        // The caps in force, once, as the program ini sets them.
        const auto caps = TraceLines(server, "Sessions: at most ");
        ASSERT_EQ(caps.size(), 1u);
        EXPECT_NE(caps[0].find("logins of one user name 1000 (an administrator's 1000)"), std::string::npos)
            << caps[0];
        EXPECT_NE(caps[0].find("in all 6 (administrators pass it)"), std::string::npos) << caps[0];
    }
    if (admin) admin->execute("DROP ROLE " + role);
}

TEST_P(LoginCaps, TheAdministratorGetsInBesideOneClerksManyTabsOnASmallServer) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "MaxSessions", 10);
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    // Clerks of a group of their own, without any administrative flag, no password.
    ASSERT_TRUE(server.SeedStaff(9, {"clerk10", "clerk11", "clerk12", "clerk13", "clerk14"}, error)) << error;
    std::vector<std::unique_ptr<load::Waiter>> in;
    auto login = [&](const std::string& from, const std::string& user, const std::string& password) {
        in.push_back(std::make_unique<load::Waiter>(server.Port(), from));
        load::StepResult r = in.back()->Start();
        if (r.ok) r = in.back()->Login(user, password);
        if (!r.ok) in.pop_back();
        return r;
    };
    // One clerk opens tab after tab on his computer: two of the ten places are his.
    int tabs = 0;
    for (int i = 0; i < 10; ++i) {
        load::StepResult r = login("127.0.6.1", "clerk10", "");
        if (r.ok) ++tabs;
        else if (tabs == 2) {
            EXPECT_EQ(r.messages, std::vector<std::string>{"This user name is logged in on too many pages. Log out "
                                                           "of some of them and try again."});
        }
    }
    EXPECT_EQ(tabs, 2);
    load::StepResult r = login("127.0.6.9", "admin", "admin");
    EXPECT_TRUE(r.ok) << "beside one clerk's tabs: " << serverroad::Shown(r);
    const auto caps = TraceLines(server, "Sessions: at most ");
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_NE(caps[0].find("Sessions: at most 10 pages, of them 8 nobody logged into (100 of one address) and 8 "
                           "logged in (an administrator's 9); logins of one user name 2 (an administrator's 20)"),
              std::string::npos)
        << caps[0];
    // The other clerks take what logins may hold; the last clerk is told the server is full.
    for (int id = 11; id < 14; ++id)
        for (int i = 0; i < 2; ++i) {
            r = login("127.0.6." + std::to_string(id), "clerk" + std::to_string(id), "");
            EXPECT_EQ(r.ok, id < 13 || i == 0) << id << ": " << serverroad::Shown(r);
        }
    r = login("127.0.6.14", "clerk14", "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"The server holds as many logged-in pages as it can. Log out of "
                                                   "pages you no longer use, or try again in a few minutes."});
    // A new page still gets the login window, and the administrator's second tab gets in.
    r = login("127.0.6.9", "admin", "admin");
    EXPECT_TRUE(r.ok) << "among full logins: " << serverroad::Shown(r);
    load::Waiter late(server.Port(), "127.0.6.20");
    r = late.Start();
    if (r.ok) r = late.Click("btnLogin");
    EXPECT_TRUE(r.ok && late.Has("XUserName")) << serverroad::Shown(r);
    // Nobody logged in was ended to make room.
    EXPECT_EQ(in.size(), 9u);
    for (auto& w : in) EXPECT_TRUE(w->Poll());
}

// Only the administrators' group passes the places kept for new pages: a clerk whose only flag
// is "View user log" is held like any other, and the owner gets in beside the staff.
TEST_P(LoginCaps, OnlyTheAdministratorsPassThePlacesKeptForNewPages) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "MaxSessions", 10);  // logins hold 8 places, an administrator's 9
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    ASSERT_TRUE(server.SeedStaff(9, {"clerk10", "clerk11", "clerk12", "clerk13", "clerk14"}, error)) << error;
    server.OpenDatabase()->execute("UPDATE secUsers SET Features = 32 WHERE User_name = 'clerk14'");  // View user log
    std::vector<std::unique_ptr<load::Waiter>> in;
    auto login = [&](const std::string& user, const std::string& password) {
        in.push_back(std::make_unique<load::Waiter>(server.Port(), "127.0.7." + std::to_string(in.size() + 1)));
        load::StepResult r = in.back()->Start();
        if (r.ok) r = in.back()->Login(user, password);
        return r;
    };
    for (int id = 10; id < 14; ++id)
        for (int i = 0; i < 2; ++i) {
            load::StepResult r = login("clerk" + std::to_string(id), "");
            ASSERT_TRUE(r.ok) << id << ": " << Shown(r);
        }
    load::StepResult r = login("clerk14", "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"The server holds as many logged-in pages as it can. Log out of "
                                                   "pages you no longer use, or try again in a few minutes."});
    r = login("admin", "admin");
    EXPECT_TRUE(r.ok) << "the owner: " << Shown(r);
}

TORVANE_SERVER_ENGINES(LoginCaps);

}  // namespace
