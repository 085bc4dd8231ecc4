// Behind the proxy the owner names in the program ini ([Http] TrustedProxies), each browser is the
// client its X-Forwarded-For names, not the proxy: it gets the language chosen for its own
// address, and its wrong logins make only itself wait. The same header from any other address,
// or a malformed one, changes nothing.
#include <chrono>
#include <thread>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

constexpr const char* kProxy = "127.0.9.1";

class TrustedProxy : public ServerRoadTest {
protected:
    // Starts the server behind kProxy, with `arabic` given the Arabic language.
    void Launch(load::ServerProcess& server, const std::string& arabic = "") {
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Http", "TrustedProxies", std::string("127.0.0.9, ") + kProxy);
        if (!arabic.empty()) WriteIniValue("Lang", "RTL_" + arabic + "_0_0_0", 1);
        ASSERT_TRUE(server.Launch(error)) << error;
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
};

TEST_P(TrustedProxy, AnAddressGivenALanguageGetsItThroughTheProxyOnly) {
    load::ServerProcess server;
    Launch(server, "198.51.100.7");
    if (HasFatalFailure()) return;
    struct Case {
        const char* what;
        std::string from, forwardedFor;
        bool arabic;
    };
    const Case cases[] = {
        {"the address through the proxy", kProxy, "198.51.100.7", true},
        {"the address after what its browser wrote", kProxy, "203.0.113.5, 198.51.100.7", true},
        {"another address through the proxy", kProxy, "198.51.100.8", false},
        {"the proxy itself", kProxy, "", false},
        {"a malformed header through the proxy", kProxy, "198.51.100.7, nobody", false},
        {"the header from an address that is no proxy", "127.0.9.2", "198.51.100.7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load::Waiter page(server.Port(), c.from);
        if (!c.forwardedFor.empty()) page.ForwardFor(c.forwardedFor);
        load::StepResult r = page.Start();
        ASSERT_TRUE(r.ok) << r.failure;
        EXPECT_EQ(page.RightToLeft(), c.arabic);
    }
}

TEST_P(TrustedProxy, WrongLoginsMakeOnlyTheirOwnClientWait) {
    load::ServerProcess server;
    Launch(server);
    if (HasFatalFailure()) return;
    const std::string wait = "Too many failed logins.";
    auto waits = [&](const load::StepResult& r) {
        return !r.messages.empty() && r.messages.front().rfind(wait, 0) == 0;
    };
    // A guesser behind the proxy fails until its next try has to wait a few seconds.
    load::Waiter guesser(server.Port(), kProxy);
    guesser.ForwardFor("198.51.100.7");
    ASSERT_TRUE(guesser.Start().ok);
    for (int failed = 0, tries = 0; failed < 6 && tries < 40; ++tries) {
        load::StepResult r = guesser.Login("nobody", "wrong");
        ASSERT_FALSE(r.messages.empty()) << r.failure;
        if (waits(r)) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        else ++failed;
    }
    EXPECT_TRUE(waits(guesser.Login("nobody", "wrong")));
    // The administrator, through the same proxy from another machine, logs in at once.
    load::Waiter admin(server.Port(), kProxy);
    admin.ForwardFor("198.51.100.8");
    load::StepResult r = admin.Start();
    if (r.ok) r = admin.Login("admin", "admin");
    EXPECT_TRUE(r.ok) << r.failure << " " << (r.messages.empty() ? "" : r.messages.front());
}

TORVANE_SERVER_ENGINES(TrustedProxy);

}  // namespace
