// Which logins the staged TorvaneWeb lets in. Sessions share the database server's
// connections between their events, so logins are not counted against the connections the
// database had free when the server started: a server started while other clients held most of
// them lets the whole staff in once those clients are gone. A cap of logins in all set in the
// program ini keeps staff out beyond it, never a user with an administrative flag.
#include <unistd.h>

#include <optional>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

class LoginCaps : public ServerRoadTest {};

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
        {
            auto c = server.OpenDatabase();
            for (int id = 10; id < 13; ++id)  // staff without any administrative flag, no password
                c->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (?, 1, ?, 0)",
                           {id, "waiter" + std::to_string(id)});
        }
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
    }
    if (admin) admin->execute("DROP ROLE " + role);
}

TORVANE_SERVER_ENGINES(LoginCaps);

}  // namespace
