// Open browsers cost the server memory, not threads: an idle keep-alive connection and a
// long poll waiting on a running event hold no thread, and a new page is served while every
// other session waits.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/web/Buttons.h"
#include "platform/web/Server.h"
#include "tests/support/TempDir.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// A gate the slow button's handlers wait at until the test opens it.
struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;
    void Wait() {
        std::unique_lock<std::mutex> lock(mu);
        ++waiting;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mu);
        open = true;
        cv.notify_all();
    }
    void AwaitWaiting(int n) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return waiting >= n; });
    }
};
Gate* g_gate = nullptr;

class SlowPage : public Form {
public:
    SlowPage() : Form("SlowPage") {
        SetPosition(FormPosition::Page);
        slow->OnClick = [](Control&) { g_gate->Wait(); };
    }
    Button* slow = new Button(this, "slow");
};

int ThreadsOfProcess() {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A connection of our own, to send a request and read its reply later (or never).
struct RawConnection {
    int fd = -1;
    explicit RawConnection(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) ADD_FAILURE() << "connect";
    }
    ~RawConnection() { ::close(fd); }
    void Send(const std::string& method, const std::string& path, const httplib::Headers& headers,
              const std::string& body) {
        std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [k, v] : headers) r += k + ": " + v + "\r\n";
        if (method == "POST") r += "Content-Type: application/json\r\n";
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ASSERT_EQ(::send(fd, r.data(), r.size(), MSG_NOSIGNAL), ssize_t(r.size()));
    }
    // The body of the next reply.
    std::string Receive() {
        std::string in;
        char buf[4096];
        for (;;) {
            size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t at = in.find("Content-Length: ");
                size_t length = std::stoul(in.substr(at + 16));
                if (in.size() >= head + 4 + length) return in.substr(head + 4, length);
            }
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) return "(closed)";
            in.append(buf, size_t(n));
        }
    }
};

struct Browser {
    httplib::Client http;
    httplib::Headers headers;
    json form;
    explicit Browser(int port) : http("127.0.0.1", port) {}
    bool Start() {
        auto r = http.Post("/api/start", "{}", "application/json");
        if (!r || r->status != 200) return false;
        json j = json::parse(r->body);
        std::string set = r->get_header_value("Set-Cookie");
        headers = {{"X-Torvane-Session", j["session"]},
                   {"X-Torvane-Token", j["token"]},
                   {"Cookie", set.substr(0, set.find(';'))}};
        auto start = http.Post("/api/event", headers, R"({"type":"start"})", "application/json");
        if (!start || start->status != 200) {
            ADD_FAILURE() << (start ? start->body : httplib::to_string(start.error()));
            return false;
        }
        const json reply = json::parse(start->body);
        for (auto& c : reply["commands"])
            if (c["cmd"] == "form") form = c["form"];
        return !form.is_null();
    }
    json SlowClick() const { return {{"form", form["id"]}, {"control", form["children"][0]["id"]}, {"type", "click"}}; }
};

TEST(IdleBrowsers, WaitingPollsAndIdleConnectionsHoldNoThreadAndANewPageIsServed) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "app" / "client");
    std::ofstream(dir.path() / "app" / "client" / "index.html") << "<!doctype html>";
    Gate gate;
    g_gate = &gate;
    ServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.appDir = dir.path() / "app";
    o.sessions.sweepInterval = std::chrono::milliseconds(0);
    o.limits.maxPerAddress = 1000;  // every browser here comes from the loopback address
    Server server(o);
    server.Sessions().SetStartHook([](Session& s) { s.GetForm<SlowPage>().Show(); });
    int port = server.Bind();
    ASSERT_GT(port, 0);
    std::thread run([&] { server.Run(); });

    // Sessions whose event runs (each holds the thread of its handler, as it must).
    constexpr int kBusy = 20, kPollsEach = 10, kIdle = 300;
    std::vector<std::unique_ptr<Browser>> busy;
    std::vector<std::future<httplib::Result>> events;
    for (int i = 0; i < kBusy; ++i) {
        busy.push_back(std::make_unique<Browser>(port));
        ASSERT_TRUE(busy.back()->Start());
        Browser* b = busy.back().get();
        events.push_back(std::async(std::launch::async, [b] {
            return b->http.Post("/api/event", b->headers, b->SlowClick().dump(), "application/json");
        }));
    }
    gate.AwaitWaiting(kBusy);
    // Keep-alive connections that served a page and now sit idle.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port));
        idle.back()->Send("GET", "/", {}, "");
        ASSERT_EQ(idle.back()->Receive(), "<!doctype html>");
    }
    const int threadsBefore = ThreadsOfProcess();
    // Many more polls than any pool has threads, all waiting on the running events. They come
    // a browser's worth at a time, as browsers' polls do: 200 in the same instant on a loaded
    // machine could grow the request pool to its cap while it parks them, which says nothing
    // about whether a waiting poll holds a thread.
    std::vector<std::unique_ptr<RawConnection>> polls;
    for (auto& b : busy) {
        for (int i = 0; i < kPollsEach; ++i) {
            polls.push_back(std::make_unique<RawConnection>(port));
            polls.back()->Send("POST", "/api/pending", b->headers, "{}");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A new browser gets its page and its session while all of them wait.
    httplib::Client fresh("127.0.0.1", port);
    fresh.set_read_timeout(10, 0);
    auto page = fresh.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    Browser newcomer(port);
    EXPECT_TRUE(newcomer.Start());
    // A burst of requests may add a few workers; a thread per waiting poll would add hundreds.
    EXPECT_LT(ThreadsOfProcess() - threadsBefore, kBusy * kPollsEach / 4) << "the waiting polls took threads";

    gate.Open();
    for (auto& e : events) {
        auto r = e.get();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    for (auto& p : polls) EXPECT_EQ(json::parse(p->Receive()), json({{"running", false}}));
    // The idle connections are still open and serve their next request.
    idle.front()->Send("GET", "/", {}, "");
    EXPECT_EQ(idle.front()->Receive(), "<!doctype html>");
    server.Stop();
    run.join();
    g_gate = nullptr;
}

}  // namespace
