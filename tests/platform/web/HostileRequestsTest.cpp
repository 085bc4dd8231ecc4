// What a browser, or something posing as one, can send that the client never would: each
// request is refused with a clear reply, the session it aimed at goes on and the server
// stays up.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/web/Buttons.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Inputs.h"
#include "platform/web/Server.h"
#include "platform/web/StdControls.h"
#include "tests/platform/web/RunningServer.h"
#include "tests/support/HostileTexts.h"
#include "tests/support/TempDir.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// One edit whose text the button copies into a label, and a button that writes a cache file.
class EchoPage : public Form {
public:
    EchoPage() : Form("EchoPage") {
        SetPosition(FormPosition::Page);
        echo->OnClick = [this](Control&) {
            ++clicks;
            shown->SetCaption(BiText(text->Text(), text->Text()));
        };
        report->OnClick = [this](Control&) { std::ofstream(GetSession()->CacheFolder() / "R-1.pdf") << "%PDF"; };
    }
    Edit* text = new Edit(this, "text");
    Button* echo = new Button(this, "echo");
    Label* shown = new Label(this, "shown");
    Button* report = new Button(this, "report");
    int clicks = 0;
};

struct Client {
    httplib::Client http;
    std::string handle, token, cookie;
    json form;
    explicit Client(int port) : http("127.0.0.1", port) {}

    void Start() {
        auto r = http.Post("/api/start", "{}", "application/json");
        ASSERT_TRUE(r);
        json j = json::parse(r->body);
        handle = j["session"];
        token = j["token"];
        std::string set = r->get_header_value("Set-Cookie");
        cookie = set.substr(0, set.find(';'));
        json start = json::parse(Post("/api/event", json{{"type", "start"}}.dump())->body);
        for (auto& c : start["commands"])
            if (c["cmd"] == "form") form = c["form"];
    }
    uint64_t Id(const std::string& name) const {
        for (auto& c : form["children"])
            if (c["name"] == name) return c["id"];
        return 0;
    }
    httplib::Headers Headers() const {
        return {{"X-Torvane-Session", handle}, {"X-Torvane-Token", token}, {"Cookie", cookie}};
    }
    httplib::Result Post(const std::string& path, const std::string& body) {
        return http.Post(path.c_str(), Headers(), body, "application/json");
    }
    // Types `text` into the edit and clicks the echo button; the label's caption as sent back.
    json Echo(const std::string& text) {
        json e = {{"form", form["id"]},
                  {"control", Id("echo")},
                  {"type", "click"},
                  {"values", {{std::to_string(Id("text")), text}}}};
        auto r = Post("/api/event", e.dump());
        if (!r || r->status != 200) return nullptr;
        const json reply = json::parse(r->body);
        for (auto& c : reply["commands"])
            if (c["cmd"] == "update" && c["id"] == Id("shown")) return c["props"]["caption"];
        return nullptr;
    }
};

class HostileRequests : public ::testing::Test {
protected:
    void SetUp() override {
        app = dir.path() / "app";
        fs::create_directories(app / "client");
        std::ofstream(app / "client" / "index.html") << "<!doctype html>";
        std::ofstream(app / "TorvaneWeb.ini") << "[Port]";
        ServerOptions o;
        o.appDir = app;
        o.sessions.cacheRoot = dir.path() / "cache";
        o.sessions.sweepInterval = std::chrono::milliseconds(0);
        o.sessions.maxAnonymousPerAddress = 1000;  // the burst's browsers all come from the loopback address
        port = running.Start(
            o, [](Server& s) { s.Sessions().SetStartHook([](Session& s) { s.GetForm<EchoPage>().Show(); }); });
        ASSERT_GT(port, 0);
        browser = std::make_unique<Client>(port);
        browser->Start();
    }
    // The session still answers events after whatever was sent before.
    void ExpectSessionGoesOn() { EXPECT_EQ(browser->Echo("still here"), "still here"); }

    testsupport::TempDir dir;
    fs::path app;
    webtest::RunningServer running;
    int port = 0;
    std::unique_ptr<Client> browser;
};

TEST_F(HostileRequests, MalformedEventBodiesAreRefusedAsBadRequests) {
    const std::string bodies[] = {
        "",
        "null",
        "[1,2]",
        "\"click\"",
        R"({"type":"click")",
        R"({"form":"abc","type":"click"})",
        R"({"form":1.5e300,"control":-1,"type":"click"})",
        R"({"seq":"x","type":"click"})",
        R"({"type":5})",
        R"({"type":["click"]})",
        R"({"form":{"id":1},"type":"click"})",
        "{\"type\":\"\xff\xfe\"}",  // not UTF-8
        std::string(40, '{') + std::string(40, '}'),
        std::string(200000, '[') + std::string(200000, ']'),
    };
    for (const auto& body : bodies) {
        auto r = browser->Post("/api/event", body);
        ASSERT_TRUE(r) << body.substr(0, 60);
        EXPECT_EQ(r->status, 400) << body.substr(0, 60);
        EXPECT_EQ(json::parse(r->body, nullptr, false).value("error", ""), "bad request") << body.substr(0, 60);
    }
    for (const std::string body : {R"({"prompt":"x","answer":6})", R"({"prompt":1,"answer":"yes"})", "[]"}) {
        auto r = browser->Post("/api/answer", body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << body;
    }
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, OversizedBodiesAreRefusedAndLargeOnesStillWork) {
    auto huge = browser->Post("/api/event", std::string(40 * 1024 * 1024, ' '));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);

    // A long but legal text is taken exactly as typed.
    std::string longText(2 * 1024 * 1024, 'x');
    EXPECT_EQ(browser->Echo(longText), longText);
    // Many values for controls that do not exist are ignored.
    json values = json::object();
    for (int i = 0; i < 20000; ++i) values[std::to_string(1000000 + i)] = "v";
    json e = {{"form", browser->form["id"]}, {"control", browser->Id("echo")}, {"type", "click"}, {"values", values}};
    EXPECT_EQ(browser->Post("/api/event", e.dump())->status, 200);
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, UnknownTargetsAndEventKindsRunNothing) {
    auto& page = running.server->Sessions().Find(browser->handle)->GetForm<EchoPage>();
    const json formId = browser->form["id"], echoId = browser->Id("echo");
    const json events[] = {
        {{"form", 999999}, {"control", echoId}, {"type", "click"}},
        {{"form", formId}, {"control", 999999}, {"type", "click"}},
        {{"form", formId}, {"control", echoId}, {"type", "explode"}},
        {{"form", formId}, {"control", echoId}, {"type", ""}},
        {{"form", formId}, {"control", browser->Id("text")}, {"type", "click"}},
        {{"form", formId}, {"control", echoId}, {"type", "key"}, {"args", {{"key", std::string(100000, 'k')}}}},
        {{"form", formId}, {"control", echoId}, {"type", "click"}, {"args", "not an object"}},
        {{"form", formId}, {"control", 0}, {"type", "dialog"}, {"args", {{"dialog", 424242}, {"result", 6}}}},
        {{"form", formId}, {"control", 0}, {"type", "size"}, {"args", {{"width", -5}, {"height", 1e12}}}},
        {{"form", 0}, {"control", 0}, {"type", "resize"}, {"args", {{"width", "wide"}}}},
    };
    for (const auto& e : events) {
        auto r = browser->Post("/api/event", e.dump());
        ASSERT_TRUE(r) << e.dump();
        EXPECT_TRUE(r->status == 200 || r->status == 400) << e.dump() << " -> " << r->status;
        json reply = json::parse(r->body, nullptr, false);
        ASSERT_FALSE(reply.is_discarded()) << e.dump();
        for (auto& c : reply.value("commands", json::array()))
            EXPECT_NE(c.value("cmd", ""), "message") << e.dump() << " -> " << c.dump();  // no error box
    }
    // Values of the wrong kind for a control leave it as a text it can hold.
    json wrong = {{"form", formId},
                  {"control", echoId},
                  {"type", "click"},
                  {"values", {{std::to_string(browser->Id("text")), {{"index", 3}}}}}};
    EXPECT_EQ(browser->Post("/api/event", wrong.dump())->status, 200);
    EXPECT_EQ(page.clicks, 2);  // the click with odd args and the last one; nothing else ran
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, ForeignOrForgedIdentitiesAreRefused) {
    json click = {{"form", browser->form["id"]}, {"control", browser->Id("echo")}, {"type", "click"}};
    Client other(port);
    other.Start();
    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"no headers", {}, 200},  // no session: reload
        {"unknown handle", {{"X-Torvane-Session", "0000000000000000"}}, 200},
        {"traversal handle", {{"X-Torvane-Session", "../../etc/passwd"}}, 200},
        {"no token", {{"X-Torvane-Session", browser->handle}, {"Cookie", browser->cookie}}, 403},
        {"other session's token",
         {{"X-Torvane-Session", browser->handle}, {"X-Torvane-Token", other.token}, {"Cookie", browser->cookie}},
         403},
        {"other session's cookie",
         {{"X-Torvane-Session", browser->handle}, {"X-Torvane-Token", browser->token}, {"Cookie", other.cookie}},
         403},
        {"token prefix",
         {{"X-Torvane-Session", browser->handle},
          {"X-Torvane-Token", browser->token.substr(0, 31)},
          {"Cookie", browser->cookie}},
         403},
    };
    httplib::Client raw("127.0.0.1", port);
    for (const auto& c : cases) {
        for (const char* path : {"/api/event", "/api/pending", "/api/answer"}) {
            auto r = raw.Post(path, c.headers, click.dump(), "application/json");
            ASSERT_TRUE(r) << c.what;
            EXPECT_EQ(r->status, c.status) << c.what << " " << path;
            json body = json::parse(r->body);
            EXPECT_TRUE(c.status == 403 ? body["error"] == "forbidden" : body["reload"] == true) << c.what;
        }
    }
    // A page load naming another browser's session does not end it without that browser's cookie.
    raw.Post("/api/start", json{{"previous", browser->handle}}.dump(), "application/json");
    EXPECT_EQ(running.server->Sessions().Count(), 3u);
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, CacheFilesStayWithTheirSessionWhateverThePath) {
    browser->Post("/api/event",
                  json{{"form", browser->form["id"]}, {"control", browser->Id("report")}, {"type", "click"}}.dump());
    Client other(port);
    other.Start();
    const std::string mine = "/cache/" + browser->handle + "/";
    const std::string theirs = "/cache/" + other.handle + "/";
    ASSERT_EQ(browser->http.Get((mine + "R-1.pdf").c_str(), browser->Headers())->status, 200);
    const std::string paths[] = {
        mine + "R-1.pdf",  // with the other browser's cookie
        theirs + "..%2F" + browser->handle + "%2FR-1.pdf",
        theirs + "%2e%2e/" + browser->handle + "/R-1.pdf",
        theirs + "..%5C" + browser->handle + "%5CR-1.pdf",
        theirs + "R-1.pdf%00.png",
        "/cache/" + other.handle + "/../" + browser->handle + "/R-1.pdf",
        "/cache/" + browser->handle.substr(0, 15) + "X/R-1.pdf",
        "/client/..%2F..%2Fcache%2F" + browser->handle + "%2FR-1.pdf",
        "/client/%2e%2e/TorvaneWeb.ini",
        "/client/%252e%252e/TorvaneWeb.ini",
        "/client/.%2e/TorvaneWeb.ini",
        "/client/index.html%00.js",
        "//etc/passwd",
        "/client//../TorvaneWeb.ini",
    };
    for (const auto& p : paths) {
        auto r = other.http.Get(p.c_str(), other.Headers());
        ASSERT_TRUE(r) << p;
        EXPECT_EQ(r->status, 404) << p;
        EXPECT_EQ(r->body.find("%PDF"), std::string::npos) << p;
    }
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, TypedTextComesBackExactlyAsTyped) {
    // A NUL cannot be typed; sent anyway, it is dropped before any handler sees the text.
    for (const auto& text : hostile::Texts())
        EXPECT_EQ(browser->Echo(text), hostile::AsTyped(text)) << hostile::Label(text);
    const std::string huge(100000, 'w');
    EXPECT_EQ(browser->Echo(huge), huge);
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, ABurstOfNewBrowsersIsServedWhole) {
    // A shift starting: many browsers open their sessions at the same instant.
    constexpr int kBrowsers = 200;
    std::atomic<int> ready{0}, served{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kBrowsers; ++i)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            ++ready;
            while (ready < kBrowsers) std::this_thread::yield();
            auto r = c.Post("/api/start", "{}", "application/json");
            if (r && r->status == 200) ++served;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(served, kBrowsers);
    ExpectSessionGoesOn();
}

TEST_F(HostileRequests, ManyBadRequestsAtOnceLeaveTheServerUp) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            for (int i = 0; i < 50; ++i) {
                c.Post("/api/event", browser->Headers(), t % 2 ? "{\"type\":7}" : std::string(5000, '['),
                       "application/json");
                c.Get("/client/../../etc/passwd");
                c.Post("/api/start", "{\"previous\":\"" + std::string(64, 'f') + "\"}", "application/json");
            }
        });
    for (auto& t : threads) t.join();
    ExpectSessionGoesOn();
}

// Another site's page can make a visiting browser post to the API: it takes only its own
// page's requests, each with the body type its client sends, and counts nothing for the rest
// (no session, nothing against the address's cap).
TEST_F(HostileRequests, RequestsOtherSitesMakeOrOfAnotherTypeAreRefusedAndCountNothing) {
    const std::string own = "http://127.0.0.1:" + std::to_string(port);
    const std::string json = "application/json";
    struct Case {
        const char* what;
        const char* path;
        httplib::Headers headers;
        std::string type;
        int status;
    } cases[] = {
        {"another site's origin", "/api/start", {{"Origin", "http://evil.example"}}, json, 403},
        {"an opaque origin", "/api/start", {{"Origin", "null"}}, json, 403},
        {"this host on another port", "/api/start", {{"Origin", "http://127.0.0.1:1"}}, json, 403},
        {"a cross-site fetch", "/api/start", {{"Sec-Fetch-Site", "cross-site"}}, json, 403},
        {"a same-site fetch", "/api/start", {{"Sec-Fetch-Site", "same-site"}}, json, 403},
        {"own origin, cross-site fetch", "/api/start", {{"Origin", own}, {"Sec-Fetch-Site", "cross-site"}}, json, 403},
        {"a form's text", "/api/start", {}, "text/plain", 415},
        {"a form's fields", "/api/start", {}, "application/x-www-form-urlencoded", 415},
        {"a form's parts", "/api/start", {}, "multipart/form-data; boundary=x", 415},
        {"no type", "/api/start", {}, "", 415},
        {"an event as text", "/api/event", browser->Headers(), "text/plain", 415},
        {"an event from another site", "/api/event",
         [&] {
             auto h = browser->Headers();
             h.emplace("Origin", "http://evil.example");
             return h;
         }(),
         json, 403},
        {"a beacon from another site", "/api/end", {{"Origin", "http://evil.example"}}, "text/plain", 403},
        {"an upload as a form", "/api/upload", browser->Headers(), "multipart/form-data; boundary=x", 415},
    };
    const size_t before = running.server->Sessions().Count();
    httplib::Client raw("127.0.0.1", port);
    for (const auto& c : cases) {
        auto r = raw.Post(c.path, c.headers, "{}", c.type.c_str());
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        EXPECT_FALSE(r->has_header("Set-Cookie")) << c.what;
    }
    EXPECT_EQ(running.server->Sessions().Count(), before);
    // The page's own requests, as a browser sends them.
    auto r = raw.Post("/api/start", {{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}}, "{}",
                      "application/json; charset=utf-8");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(running.server->Sessions().Count(), before + 1);
    ExpectSessionGoesOn();
}

// Behind a proxy that sends the server a Host of its own, the page's Origin names another
// address: its start is refused with a text in both languages saying why (the page cannot know
// its language yet), and the log names the Origin and Host that came, escaped as the client's
// bytes, once a minute per client address however often the page asks.
TEST_F(HostileRequests, AStartRefusedForItsOriginSaysWhyAndTheLogNamesWhatCame) {
    std::mutex mu;
    std::vector<std::string> lines;
    SetErrorLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mu);
        lines.push_back(line);
    });
    httplib::Client raw("127.0.0.1", port);
    for (const char* origin : {"https://shop.example\"\xd9", "https://shop.example", "https://shop.example"}) {
        auto r =
            raw.Post("/api/start", {{"Origin", origin}, {"Sec-Fetch-Site", "same-origin"}}, "{}", "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403);
        EXPECT_FALSE(r->has_header("Set-Cookie"));
        const json reply = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(reply.contains("refused")) << r->body;
        EXPECT_NE(reply["refused"]["en"].get<std::string>().find("Host header"), std::string::npos);
        EXPECT_NE(reply["refused"]["ar"].get<std::string>().find("ترويسة Host"), std::string::npos);
    }
    SetErrorLogger(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Refused a new session for 127.0.0.1: its Origin "
                                              "\"https://shop.example\\x22\\xd9\" and Sec-Fetch-Site \"same-origin\" "
                                              "do not name this server's Host \"127.0.0.1:" +
                                              std::to_string(port) +
                                              "\" (a proxy in front must pass on the browser's Host; more of that "
                                              "address are counted, and written once a minute)"});
    ExpectSessionGoesOn();
}

// Only a session handle is taken as the previous page's session: nothing else reaches the
// cookie the reply expires.
TEST_F(HostileRequests, APreviousSessionThatIsNoHandleReachesNoHeader) {
    const json previous[] = {"x\r\nX-Injected: yes", "0123456789abcdef\r\nX-Injected: yes",
                             "x\nX-Injected: yes",   std::string("0123456789abcde") + '\0',
                             "0123456789ABCDEF",     "../../../etc",
                             std::string(16, 'g'),   1234567890123456,
                             json::array({"x"}),     nullptr};
    httplib::Client raw("127.0.0.1", port);
    for (const auto& p : previous) {
        auto r = raw.Post("/api/start", json{{"previous", p}}.dump(), "application/json");
        ASSERT_TRUE(r) << p.dump();
        EXPECT_EQ(r->status, 200) << p.dump();
        EXPECT_FALSE(r->has_header("X-Injected")) << p.dump();
        EXPECT_EQ(r->get_header_value_count("Set-Cookie"), 1u) << p.dump();  // the new session's own
    }
    ExpectSessionGoesOn();
}

// Files are held for their upload control until its event takes them: only a logged-in
// session sends them, so that a page nobody logged into cannot fill what the server holds.
TEST_F(HostileRequests, OnlyALoggedInSessionSendsFiles) {
    auto send = [&] {
        return browser->http.Post("/api/upload?control=1&name=a.png&size=3", browser->Headers(), "abc",
                                  "application/octet-stream");
    };
    auto anonymous = send();
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 403);
    running.server->Sessions().Find(browser->handle)->SetSignedIn(true);
    auto signedIn = send();
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 200);
    EXPECT_EQ(json::parse(signedIn->body).value("upload", "").size(), 32u);
    ExpectSessionGoesOn();
}

}  // namespace
