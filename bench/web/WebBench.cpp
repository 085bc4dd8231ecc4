// Drives N concurrent browser sessions, each sending no-op click events over loopback
// keep-alive connections, and compares them with a bare handler of cpp-httplib (the server
// library the web layer used before its own HTTP layer) under the same load in the same run.
// Usage: bench_web [--sessions N] [--seconds S]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/support/Percentile.h"
#include "platform/web/Buttons.h"
#include "platform/web/Server.h"

using namespace web;
using Clock = std::chrono::steady_clock;

namespace {

// A page form with one button whose click does nothing, so an event measures only the server's
// session and event path.
class NoopForm : public Form {
public:
    NoopForm() : Form("NoopForm") {
        SetPosition(FormPosition::Page);
        button->OnClick = [](Control&) {};
    }
    // Member initializers run before the constructor body, so button already exists when the
    // constructor sets its OnClick.
    Button* button = new Button(this, "btnNoop");
};

struct Result {
    double eventsPerSecond = 0;
    double p50 = 0, p99 = 0;  // microseconds
    long errors = 0;
};

// One client per session; `prepare` runs once, `send` once per event and says whether the
// reply was good.
template <class Prepare, class Send>
Result Drive(int port, int sessions, double seconds, Prepare prepare, Send send) {
    // measuring decides which samples count; stop ends the client loops.
    std::atomic<bool> measuring{false}, stop{false};
    std::atomic<long> errors{0};
    // One latency list per thread, so no locking is needed; the lists are merged only after the
    // join.
    std::vector<std::vector<double>> lat(sessions);
    std::vector<std::thread> threads;
    for (int i = 0; i < sessions; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has its own client and so its own keep-alive connection.
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            // Whatever prepare returns becomes the state passed to every send: an int for the bare
            // run, a WebClient for the session run.
            auto state = prepare(cli);
            while (!stop) {
                auto t0 = Clock::now();
                bool ok = send(cli, state);
                double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                if (!ok) ++errors;
                // Events keep flowing during warm-up and after the window, but only those inside
                // it are recorded.
                if (measuring) lat[i].push_back(us);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    measuring = true;
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    // The rate divides by the time actually slept, not by the requested seconds.
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    const std::vector<double> all = benchsupport::Merged(lat);
    Result r;
    r.errors = errors;
    if (all.empty()) return r;
    // For example, 100000 samples over 5.0 s give 20000 events per second.
    r.eventsPerSecond = all.size() / took;
    r.p50 = benchsupport::Percentile(all, 0.5);
    r.p99 = benchsupport::Percentile(all, 0.99);
    return r;
}

struct WebClient {
    httplib::Headers headers;
    std::string body;
    long seq = 1;
};

}  // namespace

int main(int argc, char** argv) {
    int sessions = 50;
    double seconds = 5;
    bool bareToo = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sessions") && i + 1 < argc) sessions = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--web-only")) bareToo = false;
    }

    // The bare handler: same library, same settings as our server.
    httplib::Server bare;
    // A pool of 128 worker threads, so up to 128 connections are served at once.
    bare.new_task_queue = [] { return new httplib::ThreadPool(128); };
    bare.set_tcp_nodelay(true);
    bare.set_keep_alive_max_count(1000);
    bare.Post("/noop", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"commands":[]})", "application/json");
    });
    int barePort = bare.bind_to_any_port("127.0.0.1");
    std::thread bareThread([&] { bare.listen_after_bind(); });

    ServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.sessions.sweepInterval = std::chrono::milliseconds(0);
    Server server(o);
    // Every new session shows a NoopForm, so the reply to its start event holds a form command.
    server.Sessions().SetStartHook([](Session& s) { s.GetForm<NoopForm>().Show(); });
    // Port 0 lets Bind choose a free port and return it.
    int webPort = server.Bind();
    std::thread webThread([&] { server.Run(); });

    // The bare round trip carries the same request a browser sends: its headers and body.
    const std::string event = R"({"seq":1,"form":3,"control":4,"type":"click","args":{},"values":{}})";
    // The bare handler reads none of these headers; they are sent so its request has the size of a
    // session's.
    const httplib::Headers headers = {{"X-Torvane-Session", "0123456789abcdef"},
                                      {"X-Torvane-Token", "0123456789abcdef0123456789abcdef"},
                                      {"Cookie", "tv_0123456789abcdef=0123456789abcdef0123456789abcdef"}};
    Result b;
    if (bareToo)
        b = Drive(
            barePort, sessions, seconds, [](httplib::Client&) { return 0; },
            [&](httplib::Client& cli, int) {
                auto r = cli.Post("/noop", headers, event, "application/json");
                return r && r->status == 200;
            });
    Result w = Drive(
        webPort, sessions, seconds,
        [](httplib::Client& cli) {
            WebClient c;
            auto r = cli.Post("/api/start", "{}", "application/json");
            // Up to 20 more tries, 20 ms apart, about 400 ms in all, before giving up on this
            // session.
            for (int tries = 0; !r && tries < 20; ++tries) {  // the listen backlog is short
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                r = cli.Post("/api/start", "{}", "application/json");
            }
            if (!r) {
                std::fprintf(stderr, "start failed: %s\n", httplib::to_string(r.error()).c_str());
                return c;
            }
            auto j = json::parse(r->body);
            std::string set = r->get_header_value("Set-Cookie");
            // The session and token come from the JSON body. The cookie is the Set-Cookie value up
            // to its first ';', without its attributes.
            c.headers = {{"X-Torvane-Session", j["session"]},
                         {"X-Torvane-Token", j["token"]},
                         {"Cookie", set.substr(0, set.find(';'))}};
            // The start event uses seq 1, so the clicks begin at 2.
            r = cli.Post("/api/event", c.headers, R"({"seq":1,"type":"start","args":{}})", "application/json");
            if (!r) return c;
            j = json::parse(r->body);
            // The click targets the form's id and its first child's id. If several form commands
            // come, the last one wins.
            for (auto& cmd : j["commands"])
                if (cmd["cmd"] == "form")
                    c.body = json{{"form", cmd["form"]["id"]},
                                  {"control", cmd["form"]["children"][0]["id"]},
                                  {"type", "click"},
                                  {"args", json::object()},
                                  {"values", json::object()}}
                                 .dump();
            return c;
        },
        [](httplib::Client& cli, WebClient& c) {
            // Each event carries the next number, as the client's do.
            std::string body = "{\"seq\":" + std::to_string(++c.seq) + "," + c.body.substr(1);
            auto r = cli.Post("/api/event", c.headers, body, "application/json");
            // A reply counts as good only with status 200 and a "commands" key in its body.
            bool ok = r && r->status == 200 && r->body.find("\"commands\"") != std::string::npos;
            // Shared by every thread, so at most three failures are printed in all.
            static std::atomic<int> shown{0};
            if (!ok && shown++ < 3)
                std::fprintf(stderr, "event failed: %s %d %s\n", r ? "reply" : httplib::to_string(r.error()).c_str(),
                             r ? r->status : 0, r ? r->body.substr(0, 80).c_str() : "");
            return ok;
        });

    std::printf("%d sessions, %.1f s each, loopback keep-alive\n", sessions, seconds);
    std::printf("%-22s %12s %10s %10s %8s\n", "", "events/s", "p50 us", "p99 us", "errors");
    std::printf("%-22s %12.0f %10.1f %10.1f %8ld\n", "bare HTTP handler", b.eventsPerSecond, b.p50, b.p99, b.errors);
    std::printf("%-22s %12.0f %10.1f %10.1f %8ld\n", "no-op session event", w.eventsPerSecond, w.p50, w.p99, w.errors);
    // With --web-only the bare result stays zero, and the ratios are skipped.
    if (b.p50 > 0 && w.eventsPerSecond > 0)
        std::printf("cost of an event: %.2fx the bare round trip at p50, %.2fx at p99, %.2fx in throughput\n",
                    w.p50 / b.p50, w.p99 / b.p99, b.eventsPerSecond / w.eventsPerSecond);

    // Stops each server before joining the thread that runs it, since Run and listen_after_bind
    // return only once stopped.
    server.Stop();
    webThread.join();
    bare.stop();
    bareThread.join();
    return 0;
}
