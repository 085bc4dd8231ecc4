#pragma once
// Test sessions on the test database: the user a session is logged in as, a harness whose
// session caches its files in a temporary folder with the session module a fixture installs on
// it, and harness options whose sessions start as the server starts them, logged in.
// For the tests of the layers that have a session module (core and above).
#include <functional>
#include <memory>
#include <string>

#include "core/MainModule.h"
#include "platform/db/Connection.h"
#include "platform/web/Harness.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// Who a test session works as.
struct TTestUser {
    int Id = 7;
    std::string Name = {};
};

// The module's connection is Conn (on the test database) and its logged-in user User.
inline void LogIn(TUniMainModule& Module, std::unique_ptr<db::Connection> Conn, const TTestUser& User) {
    Module.Conn.Adopt(std::move(Conn));
    Module.UserInfo.User_id = User.Id;
    Module.UserInfo.User_name = User.Name;
}

// Every session of the harness starts as the server starts one, then is logged in as User on a
// connection of Open, with Folder as its data and program folder (logs, templates).
inline web::HarnessOptions LoggedInStart(web::HarnessOptions Options,
                                         std::function<std::unique_ptr<db::Connection>()> Open, TTestUser User,
                                         const std::string& Folder) {
    Options.onStart = [Open = std::move(Open), User = std::move(User), Folder](web::Session& s) {
        TUniMainModule& m = StartMainModule(s);
        LogIn(m, Open(), User);
        m.DataFolder = Folder + "/";
        m.AppFolder = Folder + "/";
    };
    return Options;
}

class SessionHarness {
protected:
    // Installs a fresh session module on the session's thread; Configure fills it in there.
    void InstallModule(const std::function<void(TUniMainModule&)>& Configure) {
        harness.Run([&] {
            auto m = std::make_shared<TUniMainModule>(harness.GetSession());
            harness.GetSession().SetState(m);
            m->DataFolder = sessionData.str() + "/";
            Configure(*m);
            module = m.get();
        });
    }
    static web::HarnessOptions WithCache(const testsupport::TempDir& dir) {
        web::HarnessOptions o;
        o.cacheRoot = dir.path();
        return o;
    }

    // The data folder with the program's templates, for tests that print.
    void UseProgramFiles() { module->DataFolder = testsupport::CopyProgramFiles(sessionData.path()); }

    testsupport::TempDir sessionData;
    testsupport::TempDir cache;
    web::Harness harness{WithCache(cache)};
    TUniMainModule* module = nullptr;
};

}  // namespace testsupport
