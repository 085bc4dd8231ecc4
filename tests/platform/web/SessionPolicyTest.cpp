// What a session costs before anyone logs in: pages nobody logged into go after a short idle
// time, each client address and the server have caps on new sessions (the refused page is told
// why), and a page closed for good ends its session with a beacon that only that page's own
// cookie and token can send.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/web/Server.h"
#include "tests/platform/web/RunningServer.h"
#include "tests/support/TempDir.h"

using namespace web;
using namespace std::chrono_literals;

namespace {

TEST(SessionPolicy, CapsCountAnonymousPagesPerAddressAndAllSessions) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.maxAnonymousPerAddress = 2;
    o.maxSessions = 4;
    SessionManager m(o);
    SessionManager::Refusal why;
    auto a1 = m.Create("10.0.0.1", why), a2 = m.Create("10.0.0.1", why);
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(m.Create("10.0.0.1", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::AddressFull);
    a1->SetSignedIn(true);  // logged-in sessions do not count against their address
    EXPECT_NE(m.Create("10.0.0.1", why), nullptr);
    EXPECT_NE(m.Create("10.0.0.2", why), nullptr);
    EXPECT_EQ(m.Count(), 4u);
    EXPECT_EQ(m.Create("10.0.0.3", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::ServerFull);
    for (auto r : {SessionManager::Refusal::AddressFull, SessionManager::Refusal::ServerFull}) {
        json text = SessionManager::RefusalText(r);
        EXPECT_FALSE(text.value("en", "").empty());
        EXPECT_FALSE(text.value("ar", "").empty());
    }
}

TEST(SessionPolicy, PagesNobodyLoggedIntoGoAfterAShortIdleTime) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.anonymousTimeout = 20ms;
    SessionManager m(o);
    auto anonymous = m.Create("10.0.0.1"), signedIn = m.Create("10.0.0.1");
    anonymous->Start(800, 600);
    signedIn->Start(800, 600);
    signedIn->SetSignedIn(true);
    std::this_thread::sleep_for(60ms);
    m.SweepIdle();
    EXPECT_TRUE(anonymous->Ended());
    EXPECT_FALSE(signedIn->Ended());
    EXPECT_EQ(m.Find(signedIn->Handle()), signedIn);
}

class PageServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "client");
        ServerOptions o;
        o.appDir = dir.path();
        o.sessions.sweepInterval = 0ms;
        o.sessions.maxAnonymousPerAddress = 2;
        port = running.Start(o);
        ASSERT_GT(port, 0);
    }
    struct Page {
        std::string handle, token, cookie;
    };
    httplib::Result PostStart() { return httplib::Client("127.0.0.1", port).Post("/api/start", "{}", "application/json"); }
    Page Open() {
        auto r = PostStart();
        if (!r || r->status != 200) return {};
        json j = json::parse(r->body);
        std::string set = r->get_header_value("Set-Cookie");
        return {j["session"], j["token"], set.substr(0, set.find(';'))};
    }
    // The beacon as the browser sends it: no headers of its own, the cookie, the body as text.
    int Beacon(const std::string& handle, const std::string& token, const std::string& cookie) {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        auto r = httplib::Client("127.0.0.1", port)
                     .Post("/api/end", h, json{{"session", handle}, {"token", token}}.dump(), "text/plain;charset=UTF-8");
        return r ? r->status : -1;
    }

    testsupport::TempDir dir;
    webtest::RunningServer running;
    int port = 0;
};

TEST_F(PageServer, TheBeaconEndsOnlyItsOwnSession) {
    Page a = Open(), b = Open();
    ASSERT_FALSE(a.handle.empty());
    ASSERT_FALSE(b.handle.empty());
    EXPECT_EQ(Beacon(a.handle, std::string(32, '0'), a.cookie), 403);  // a wrong token
    EXPECT_EQ(Beacon(a.handle, b.token, a.cookie), 403);               // another page's token
    EXPECT_EQ(Beacon(a.handle, a.token, ""), 403);                     // no cookie
    EXPECT_EQ(Beacon(a.handle, a.token, b.cookie), 403);               // another page's cookie
    EXPECT_EQ(Beacon("", "", ""), 403);
    EXPECT_NE(running.server->Sessions().Find(a.handle), nullptr);
    EXPECT_EQ(Beacon(a.handle, a.token, a.cookie), 200);
    EXPECT_EQ(running.server->Sessions().Find(a.handle), nullptr);
    EXPECT_NE(running.server->Sessions().Find(b.handle), nullptr);
}

TEST_F(PageServer, ARefusedPageIsToldWhyInBothLanguages) {
    ASSERT_FALSE(Open().handle.empty());
    ASSERT_FALSE(Open().handle.empty());
    auto r = PostStart();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    json j = json::parse(r->body);
    EXPECT_EQ(j["refused"], SessionManager::RefusalText(SessionManager::Refusal::AddressFull));
    EXPECT_TRUE(r->get_header_value("Set-Cookie").empty());
    EXPECT_EQ(running.server->Sessions().Count(), 2u);
}

}  // namespace
