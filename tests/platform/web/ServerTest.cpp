// The HTTP side: session identity (cookie + token), the cache folder of each session and
// the static allow-list.
#include "platform/web/Server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <future>
#include <thread>

#include "platform/os/Prompt.h"
#include "platform/web/Buttons.h"
#include "tests/platform/web/RunningServer.h"
#include "tests/support/TempDir.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// The main form of every session; the tests reach its buttons by child index in declaration order
// (0 report, 1 ask, 2 stop, 3 print, 4 restart).
class Page : public Form {
public:
    Page() : Form("Page") {
        SetPosition(FormPosition::Page);
        // Writes R-1.pdf into the session's cache folder without AddServedFile, so it is not
        // subject to the grace time or the newest-files limit.
        report->OnClick = [this](Control&) {
            std::ofstream(GetSession()->CacheFolder() / "R-1.pdf") << "%PDF-1.4 test";
        };
        // The message goes out before the handler blocks on a Yes/No prompt, so the browser gets
        // it with the prompt through /api/pending; the event's own reply then holds only the
        // message sent after the answer.
        ask->OnClick = [this](Control&) {
            GetSession()->ShowMessage("first");
            os::BoxRequest q;
            q.text = "Sure?";
            q.buttons = os::BoxButtons::YesNo;
            bool yes = os::CurrentPromptHost()->AskBlocking(q) == os::kAnswerYes;
            GetSession()->ShowMessage(yes ? "yes" : "no");
        };
        // The click's reply must still arrive with status 200 before Run returns.
        stop->OnClick = [this](Control&) { GetSession()->StopServer(); };
        // Each click numbers its file from the form's counter (P-1.pdf, P-2.pdf, ...) and
        // registers it with AddServedFile, which puts it under the grace time and the
        // maxServedFiles limit.
        print->OnClick = [this](Control&) {
            const std::string name = "P-" + std::to_string(++printed) + ".pdf";
            std::ofstream(GetSession()->CacheFolder() / name) << "%PDF-1.4 " << name;
            GetSession()->AddServedFile(name);
        };
        // One of the ways a session ends in ASessionsCacheFolderGoesWhenItEnds.
        restart->OnClick = [this](Control&) { GetSession()->Restart(); };
    }
    Button* report = new Button(this, "report");
    Button* ask = new Button(this, "ask");
    Button* stop = new Button(this, "stop");
    Button* print = new Button(this, "print");
    Button* restart = new Button(this, "restart");
    int printed = 0;
};

// Builds a click for the child at `index` of the form sent as the second command of a start reply,
// which these tests take to be Page.
json Click(const json& start, int index) {
    json form = start["commands"][1]["form"];
    return {{"form", form["id"]}, {"control", form["children"][index]["id"]}, {"type", "click"}};
}

// Creates the parent folders first, so nested paths such as files/Graphics/Normal can be written
// into an empty temp folder.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// One browser tab: Start takes the handle, token and cookie from /api/start, then sends the start
// event at 1000x700 and keeps that reply, from whose form tree later clicks are built.
struct Browser {
    httplib::Client http;
    std::string handle, token, cookie;
    json start;
    explicit Browser(int port) : http("127.0.0.1", port) {}

    void Start() {
        auto r = http.Post("/api/start", R"({})", "application/json");
        ASSERT_TRUE(r);
        json j = json::parse(r->body);
        handle = j["session"];
        token = j["token"];
        std::string set = r->get_header_value("Set-Cookie");
        // Keeps only name=value, dropping attributes such as HttpOnly, so the cookie can be sent
        // back in a Cookie header.
        cookie = set.substr(0, set.find(';'));
        start = json::parse(Event({{"type", "start"}, {"args", {{"width", 1000}, {"height", 700}}}})->body);
    }
    // The session handle is always sent; token and cookie can each be left out to show that both
    // are required.
    httplib::Headers Headers(bool withToken = true, bool withCookie = true) const {
        httplib::Headers h{{"X-Torvane-Session", handle}};
        if (withToken) h.emplace("X-Torvane-Token", token);
        if (withCookie) h.emplace("Cookie", cookie);
        return h;
    }
    httplib::Result Event(const json& e, bool withToken = true, bool withCookie = true) {
        return http.Post("/api/event", Headers(withToken, withCookie), e.dump(), "application/json");
    }
    // A click on the main form's control of that index (see Page).
    void Press(int index) { ASSERT_EQ(Event(Click(start, index))->status, 200); }
    // Print is the fourth child of Page.
    void Print() { Press(3); }
    // The status of a file of this session's cache folder, fetched as its browser would.
    int Fetch(const std::string& name) {
        // Sent with this browser's cookie and token, so which session asks is decided by them and
        // not only by the handle in the path; -1 means no reply came.
        auto r = http.Get(("/cache/" + handle + "/" + name).c_str(), Headers());
        return r ? r->status : -1;
    }
};

class WebServer : public ::testing::Test {
protected:
    // Lays out a program folder with files the allow-list must serve (client, imgs, graphics, a
    // png named by 32 hex digits) and files it must refuse (ini and log files).
    void SetUp() override {
        app = dir.path() / "app";
        Write(app / "client" / "index.html", "<!doctype html>");
        Write(app / "client" / "app.js", "export {}");
        Write(app / "imgs" / "Add.bmp", "BM");
        Write(app / "files" / "Graphics" / "Normal" / "Table_01.ico", "ico");
        Write(app / "files" / "0123456789abcdef0123456789ABCDEF.png", "png");
        Write(app / "files" / "Database.ini", "[Data Sources]");
        Write(app / "files" / "Torvane.LOG", "log");
        Write(app / "TorvaneWeb.ini", "[Port]");
        ServerOptions o;
        o.appDir = app;
        o.sessions.cacheRoot = dir.path() / "cache";
        o.sessions.sweepInterval = std::chrono::milliseconds(0);
        // With three, ASessionKeepsOnlyItsNewestServedFiles sees the oldest two of five prints
        // dropped.
        o.sessions.maxServedFiles = 3;
        port = running.Start(
            o, [](Server& s) { s.Sessions().SetStartHook([](Session& s) { s.GetForm<Page>().Show(); }); });
        ASSERT_GT(port, 0);
    }
    // A fresh client with no session headers, as an outside request would be; -1 when nothing came
    // back.
    int Status(const std::string& path) {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get(path.c_str());
        return r ? r->status : -1;
    }

    testsupport::TempDir dir;
    fs::path app;
    webtest::RunningServer running;
    int port = 0;
};

TEST_F(WebServer, StartSetsAnHttpOnlyStrictCookieAndShowsTheMainForm) {
    Browser b(port);
    b.Start();
    EXPECT_EQ(b.handle.size(), 16u);
    EXPECT_EQ(b.token.size(), 32u);
    // A second start just to read the cookie's attributes, which Browser::Start drops.
    auto r = b.http.Post("/api/start", R"({})", "application/json");
    std::string set = r->get_header_value("Set-Cookie");
    EXPECT_NE(set.find("HttpOnly"), std::string::npos);
    EXPECT_NE(set.find("SameSite=Strict"), std::string::npos);
    bool shown = false;
    for (auto& c : b.start["commands"]) shown |= c["cmd"] == "form";
    EXPECT_TRUE(shown);
    // The session records the address the connection came from.
    EXPECT_EQ(running.server->Sessions().Find(b.handle)->ClientAddress(), "127.0.0.1");  // the socket's peer
}

TEST_F(WebServer, ThePageAllowsOnlyItsOwnScriptsAndFraming) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/");
    ASSERT_TRUE(r);
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("default-src 'self'"), std::string::npos);
    EXPECT_NE(csp.find("frame-ancestors 'self'"), std::string::npos);
}

TEST_F(WebServer, TextRepliesAreCompressed) {
    httplib::Client c("127.0.0.1", port);
    // With decompression off, the reply's Content-Encoding header can be checked as the server
    // sent it.
    c.set_decompress(false);
    auto r = c.Get("/client/app.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Content-Encoding"), "gzip");
}

// A client file is compressed once for its version on disk and sent with a tag of that
// version and encoding: a browser holding it is answered 304 until the file changes.
TEST_F(WebServer, StaticFilesAreRevalidatedByTheirVersionAndEncoding) {
    httplib::Client c("127.0.0.1", port);
    c.set_decompress(false);
    auto get = [&](const char* path, const char* encoding, const std::string& tag = "") {
        httplib::Headers h{{"Accept-Encoding", encoding}};
        if (!tag.empty()) h.emplace("If-None-Match", tag);
        auto r = c.Get(path, h);
        EXPECT_TRUE(r) << path;
        return r;
    };
    // The first fetch gives the tag every case below is compared with.
    auto br = get("/client/app.js", "br");
    EXPECT_EQ(br->status, 200);
    EXPECT_EQ(br->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(br->get_header_value("Vary"), "Accept-Encoding");
    const std::string tag = br->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    // A 304 needs the same file in the same encoding; a weak tag in a list, or "*", still matches,
    // while a change of encoding or file gives a full reply with a new tag.
    struct Case {
        const char* what;
        const char* path;
        const char* encoding;
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {"the same version", "/client/app.js", "br", tag, 304},
        {"among others, weak", "/client/app.js", "br", "\"x\", W/" + tag, 304},
        {"any", "/client/app.js", "br", "*", 304},
        {"another encoding", "/client/app.js", "gzip", tag, 200},
        {"no encoding", "/client/app.js", "identity", tag, 200},
        {"another file", "/client/index.html", "br", tag, 200},
    };
    for (const auto& k : cases) {
        auto r = get(k.path, k.encoding, k.ifNoneMatch);
        EXPECT_EQ(r->status, k.status) << k.what;
        if (k.status == 304) {
            EXPECT_TRUE(r->body.empty()) << k.what;
            EXPECT_EQ(r->get_header_value("ETag"), tag) << k.what;
        } else {
            // A full reply must carry a tag of its own, which shows the tag depends on both file
            // and encoding.
            EXPECT_NE(r->get_header_value("ETag"), tag) << k.what;
        }
    }
    // A picture is sent as it is, with its own tag.
    auto picture = get("/imgs/Add.bmp", "br");
    EXPECT_EQ(picture->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(get("/imgs/Add.bmp", "br", picture->get_header_value("ETag"))->status, 304);

    // A new version on disk is compressed anew and sent whole.
    Write(app / "client" / "app.js", "export const changed = 1;");
    // Moves the write time two seconds on, so the rewritten file cannot share the old file's write
    // time.
    fs::last_write_time(app / "client" / "app.js",
                        fs::last_write_time(app / "client" / "app.js") + std::chrono::seconds(2));
    auto changed = get("/client/app.js", "br", tag);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    // A client that decompresses, to check the new body after decoding.
    httplib::Client reader("127.0.0.1", port);
    auto text = reader.Get("/client/app.js", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->body, "export const changed = 1;");
}

TEST_F(WebServer, EventsNeedTheSessionTokenAndCookie) {
    Browser b(port);
    b.Start();
    json form = b.start["commands"][1]["form"];
    json click = {{"form", form["id"]}, {"control", form["children"][0]["id"]}, {"type", "click"}};
    // A missing token is refused, and so is a missing cookie on the next line.
    EXPECT_EQ(b.Event(click, false, true)->status, 403);
    EXPECT_EQ(b.Event(click, true, false)->status, 403);
    Browser other(port);
    other.Start();
    // Holding a valid cookie and token of another session is not enough for this handle.
    other.handle = b.handle;  // another browser's cookie and token for this session
    EXPECT_EQ(other.Event(click)->status, 403);
    auto ok = b.Event(click);
    EXPECT_EQ(ok->status, 200);
    // A body that is not JSON gets 400, as does one nested 100000 arrays deep.
    EXPECT_EQ(b.http.Post("/api/event", b.Headers(), "not json", "application/json")->status, 400);
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(b.http.Post("/api/event", b.Headers(), deep, "application/json")->status, 400);
}

TEST_F(WebServer, CacheFilesAreServedOnlyToTheirSession) {
    Browser a(port), b(port);
    a.Start();
    b.Start();
    json form = a.start["commands"][1]["form"];
    // Child 0 is report, which writes R-1.pdf.
    a.Event({{"form", form["id"]}, {"control", form["children"][0]["id"]}, {"type", "click"}});
    std::string url = "/cache/" + a.handle + "/R-1.pdf";
    auto mine = a.http.Get(url.c_str(), a.Headers());
    ASSERT_EQ(mine->status, 200);
    EXPECT_EQ(mine->body, "%PDF-1.4 test");
    // Another session gets the same 404 as a request with no session at all.
    EXPECT_EQ(b.http.Get(url.c_str(), b.Headers())->status, 404);
    EXPECT_EQ(Status(url), 404);
    // The download query (an encoded "bill 12.pdf") turns the reply into an attachment.
    auto dl = a.http.Get((url + "?download=bill%2012.pdf").c_str(), a.Headers());
    EXPECT_NE(dl->get_header_value("Content-Disposition").find("attachment"), std::string::npos);

    fs::path folder = dir.path() / "cache" / a.handle;
    EXPECT_TRUE(fs::exists(folder));
    // Ending the session removes its folder; a later event from that browser is told to reload.
    running.server->Sessions().End(a.handle);
    EXPECT_FALSE(fs::exists(folder));  // removed with its session
    EXPECT_EQ(a.Event({{"type", "click"}})->body, R"({"reload":true})");
}

// A printed file goes a grace time after its session's browser first fetched it; until then
// the viewer may fetch it again. A file its browser did not fetch yet stays, whoever else asked.
TEST_F(WebServer, AServedFileGoesAGraceTimeAfterItsFirstFetch) {
    Browser a(port), b(port);
    a.Start();
    b.Start();
    a.Print();
    a.Print();
    const fs::path folder = dir.path() / "cache" / a.handle;
    // This first fetch by its own browser starts P-1's grace time.
    ASSERT_EQ(a.Fetch("P-1.pdf"), 200);
    // b keeps its own cookie and token, so this 404 is no fetch of P-2 by its browser and starts
    // no grace time.
    b.handle = a.handle;  // another session asks for P-2 with its own cookie
    EXPECT_EQ(b.Fetch("P-2.pdf"), 404);

    auto& sessions = running.server->Sessions();
    const auto grace = sessions.Options().servedFileGrace;
    using Clock = std::chrono::steady_clock;
    // One minute short of the grace time P-1 is kept; one second past it, P-1 is deleted.
    sessions.SweepServedFiles(Clock::now() + grace - std::chrono::minutes(1));
    EXPECT_EQ(a.Fetch("P-1.pdf"), 200);  // within its time
    sessions.SweepServedFiles(Clock::now() + grace + std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(folder / "P-1.pdf"));  // its time counts from the first fetch
    EXPECT_EQ(a.Fetch("P-1.pdf"), 404);

    // Even far in the future P-2 stays, since its browser never fetched it; the fetch on the next
    // line starts its grace, which the sweep after it then ends.
    sessions.SweepServedFiles(Clock::now() + 100 * grace);
    EXPECT_EQ(a.Fetch("P-2.pdf"), 200);  // not fetched by its own browser before
    sessions.SweepServedFiles(Clock::now() + grace + std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(folder / "P-2.pdf"));
    EXPECT_TRUE(fs::exists(folder));  // the folder stays with its session
}

// Files nobody fetched do not pile up: a session keeps only its newest few; another session's
// files are its own.
TEST_F(WebServer, ASessionKeepsOnlyItsNewestServedFiles) {
    Browser a(port), b(port);
    a.Start();
    b.Start();
    // b prints first, so its P-1 is shown to survive a's trimming.
    b.Print();
    const size_t keep = running.server->Sessions().Options().maxServedFiles;
    // With keep = 3 that is five prints; P-1 and P-2 go, P-3 to P-5 stay.
    for (size_t i = 0; i < keep + 2; ++i) a.Print();
    for (size_t i = 1; i <= keep + 2; ++i) {
        const std::string name = "P-" + std::to_string(i) + ".pdf";
        const bool kept = i > 2;
        EXPECT_EQ(fs::exists(dir.path() / "cache" / a.handle / name), kept) << name;
        EXPECT_EQ(a.Fetch(name), kept ? 200 : 404) << name;
    }
    EXPECT_EQ(b.Fetch("P-1.pdf"), 200);
}

// However a session ends, its cache folder goes with it (a time-out ends it as
// CacheFilesAreServedOnlyToTheirSession does).
TEST_F(WebServer, ASessionsCacheFolderGoesWhenItEnds) {
    // Each case starts a browser of its own; stopping the server must come last, since no later
    // case could start a session after it.
    const struct {
        const char* how;
        std::function<void(Browser&)> end;
    } cases[] = {
        {"the page closes",
         [](Browser& b) {
             // Besides the headers, the body names the session and token being ended.
             json body = {{"session", b.handle}, {"token", b.token}};
             auto r = b.http.Post("/api/end", b.Headers(), body.dump(), "application/json");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 200);
         }},
        {"the page restarts", [](Browser& b) { b.Press(4); }},
        {"the server stops", [this](Browser&) { running.Stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Browser b(port);
        b.Start();
        b.Print();
        const fs::path folder = dir.path() / "cache" / b.handle;
        ASSERT_TRUE(fs::exists(folder / "P-1.pdf"));
        c.end(b);
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST_F(WebServer, BlockingQuestionTravelsThroughPendingAndAnswer) {
    Browser b(port);
    b.Start();
    // Runs on its own thread because the ask handler blocks until an answer comes.
    auto event = std::async(std::launch::async, [&] { return json::parse(b.Event(Click(b.start, 1))->body); });
    // Same handle, token and cookie, so pending and answer are accepted for the blocked session.
    Browser poll(port);  // a second connection of the same browser
    poll.handle = b.handle;
    poll.token = b.token;
    poll.cookie = b.cookie;
    json pending;
    // Polls until the prompt is queued; the message sent before it comes in the same reply.
    do pending = json::parse(poll.http.Post("/api/pending", poll.Headers(), "{}", "application/json")->body);
    while (!pending.contains("prompt"));
    EXPECT_EQ(pending["prompt"]["text"], "Sure?");
    EXPECT_EQ(pending["commands"][0]["text"], "first");
    // The click is still waiting on the prompt.
    EXPECT_EQ(event.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Answers the prompt by the id pending gave; the handler then shows "yes".
    json answered = {{"prompt", pending["prompt"]["prompt"]}, {"answer", 6}};
    poll.http.Post("/api/answer", poll.Headers(), answered.dump(), "application/json");
    json reply = event.get();
    // Only the message sent after the answer, the first having gone out with pending.
    ASSERT_EQ(reply["commands"].size(), 1u);
    EXPECT_EQ(reply["commands"][0]["text"], "yes");
    auto idle = poll.http.Post("/api/pending", poll.Headers(), "{}", "application/json");
    // With the event done, pending reports nothing running.
    EXPECT_EQ(json::parse(idle->body)["running"], false);
}

TEST_F(WebServer, AHandlerCanStopTheServerAfterItsReply) {
    Browser b(port);
    b.Start();
    auto r = b.Event(Click(b.start, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Joining here waits for Run to return; RunningServer::Stop later finds the thread no longer
    // joinable and does nothing.
    running.thread.join();  // Run returned
    EXPECT_EQ(running.server->Sessions().Count(), 0u);
}

TEST_F(WebServer, StaticFilesOnlyFromTheAllowList) {
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/", 200},
        {"/client/app.js", 200},
        {"/imgs/add.BMP", 200},  // letter case of the disk does not matter
        {"/Imgs/Add.bmp", 200},
        {"/files/Graphics/Normal/Table_01.ico", 200},
        {"/files/0123456789abcdef0123456789ABCDEF.png", 200},
        {"/files/Database.ini", 404},
        {"/files/Torvane.LOG", 404},
        {"/TorvaneWeb.ini", 404},
        {"/imgs/../TorvaneWeb.ini", 404},
        {"/imgs/%2e%2e/TorvaneWeb.ini", 404},
        {"/files/Graphics/../Database.ini", 404},
        {"/files/Graphics/..%2fDatabase.ini", 404},
        {"/imgs/", 404},
        {"/files/Graphics/Normal", 404},
        {"/imgs/..\\TorvaneWeb.ini", 404},
    };
    // Letter case of the path does not matter; ini and log files, directories and "..", whether
    // raw, percent-encoded or with a backslash, all give 404.
    for (const auto& c : cases) EXPECT_EQ(Status(c.path), c.status) << c.path;
}

TEST_F(WebServer, StaleCacheFoldersOfAnEarlierRunAreSwept) {
    // A folder named like a 16-character handle is taken as an earlier run's and goes when the
    // manager is made; "notes" does not look like one and stays.
    fs::path stale = dir.path() / "cache2" / "00112233aabbccdd";
    fs::path keep = dir.path() / "cache2" / "notes";
    fs::create_directories(stale);
    fs::create_directories(keep);
    SessionOptions o;
    o.cacheRoot = dir.path() / "cache2";
    o.sweepInterval = std::chrono::milliseconds(0);
    SessionManager m(o);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(keep));
}

// A second server started on the same program folder (say one that then finds its port taken)
// leaves the running server's session folders alone; once that server is gone, what it left
// is an earlier run's.
TEST_F(WebServer, ASecondStartLeavesTheFoldersOfARunningServer) {
    SessionOptions o;
    o.cacheRoot = dir.path() / "cache3";
    o.sweepInterval = std::chrono::milliseconds(0);
    fs::path left;
    {
        auto live = std::make_unique<SessionManager>(o);
        // A session of a live manager, with a file in its folder.
        const fs::path folder = live->Create("10.0.0.1")->CacheFolder();
        std::ofstream(folder / "R-1.pdf") << "%PDF";
        // A second manager on the same root must leave the live one's folder as it is.
        SessionManager second(o);
        EXPECT_TRUE(fs::exists(folder / "R-1.pdf"));
        // Made after the second manager started, so only a later manager can sweep it.
        left = o.cacheRoot / "00112233aabbccdd";  // as a killed server leaves it
        fs::create_directories(left);
        // Destroying the live manager takes its session folder with it.
        live.reset();
        EXPECT_FALSE(fs::exists(folder));
    }
    // Made after the live manager is gone, this one sweeps what was left.
    SessionManager next(o);
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace
