// Behind the proxy the owner names in the program ini ([Http] TrustedProxies), each browser is the
// client its X-Forwarded-For names, not the proxy, however long a list its browser wrote before:
// it gets the language chosen for its own address, and its wrong logins make only itself wait.
// The same header from any other address changes nothing; through the proxy, a header whose last
// hop is no address is refused.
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
    // What a guest's browser may write into its own X-Forwarded-For before the proxy adds the
    // address it saw: over a kilobyte of addresses.
    static std::string LongList() {
        std::string list;
        while (list.size() < 1100) list += "203.0.113." + std::to_string(list.size() % 250) + ", ";
        return list;
    }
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
        std::string shown;  // "ar", "en", or the refusal
    };
    const Case cases[] = {
        {"the address through the proxy", kProxy, "198.51.100.7", "ar"},
        {"the address after what its browser wrote", kProxy, "203.0.113.5, 198.51.100.7", "ar"},
        {"the address after a long list its browser wrote", kProxy, LongList() + "198.51.100.7", "ar"},
        {"another address through the proxy", kProxy, "198.51.100.8", "en"},
        {"the proxy itself", kProxy, "", "en"},
        {"a malformed header through the proxy", kProxy, "198.51.100.7, nobody", "HTTP 400"},
        {"a long list ending in no address", kProxy, LongList() + "nobody", "HTTP 400"},
        {"the header from an address that is no proxy", "127.0.9.2", "198.51.100.7", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load::Waiter page(server.Port(), c.from);
        if (!c.forwardedFor.empty()) page.ForwardFor(c.forwardedFor);
        load::StepResult r = page.Start();
        EXPECT_EQ(r.ok ? (page.RightToLeft() ? "ar" : "en") : r.failure, c.shown);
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
    // A guesser behind the proxy, with a long list of its own before its IPv6 address, fails until
    // its next try has to wait a few seconds.
    load::Waiter guesser(server.Port(), kProxy);
    guesser.ForwardFor(LongList() + "2001:db8:1:2::7");
    ASSERT_TRUE(guesser.Start().ok);
    for (int failed = 0, tries = 0; failed < 6 && tries < 40; ++tries) {
        load::StepResult r = guesser.Login("nobody", "wrong");
        ASSERT_FALSE(r.messages.empty()) << r.failure;
        if (waits(r)) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        else ++failed;
    }
    EXPECT_TRUE(waits(guesser.Login("nobody", "wrong")));
    // Another address of its /64 is the same guesser.
    load::Waiter again(server.Port(), kProxy);
    again.ForwardFor("2001:db8:1:2:ffff::8");
    ASSERT_TRUE(again.Start().ok);
    EXPECT_TRUE(waits(again.Login("admin", "admin")));
    // The administrator, through the same proxy from another machine, and the owner working on
    // the proxy's own machine, log in at once.
    for (const std::string forwardedFor : {"198.51.100.8", ""}) {
        load::Waiter admin(server.Port(), kProxy);
        if (!forwardedFor.empty()) admin.ForwardFor(forwardedFor);
        load::StepResult r = admin.Start();
        if (r.ok) r = admin.Login("admin", "admin");
        EXPECT_TRUE(r.ok) << forwardedFor << ": " << serverroad::Shown(r);
    }
}

TORVANE_SERVER_ENGINES(TrustedProxy);

}  // namespace
