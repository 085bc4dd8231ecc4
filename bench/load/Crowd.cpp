#include "bench/load/Crowd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/load/Waiter.h"
#include "bench/support/Percentile.h"

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using benchsupport::Percentile;

// Opens a new page session every `every` until stopped: GET /, then the session and its start
// event. Also samples the server's memory, for the peak.
class Probe {
public:
    Probe(ServerProcess& server, std::chrono::milliseconds every) : server_(server), every_(every) {
        thread_ = std::thread([this] { Loop(); });
    }
    ~Probe() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Report() const {
        std::vector<double> times, page, session;
        for (const Sample& s : samples_) {
            times.push_back(s.page + s.session);
            page.push_back(s.page);
            session.push_back(s.session);
        }
        std::printf("probe        %zu new page sessions: p50 %.1f ms, p99 %.1f ms, max %.1f ms, %d failed\n",
                    times.size(), Percentile(times, 0.5), Percentile(times, 0.99), Percentile(times, 1.0), failures_);
        std::printf("probe stages the page p50 %.1f / p99 %.1f ms, the session and its start p50 %.1f / p99 %.1f ms\n",
                    Percentile(page, 0.5), Percentile(page, 0.99), Percentile(session, 0.5), Percentile(session, 0.99));
        // The slowest few, with when they began: what a burst's first moments cost.
        std::vector<Sample> slow = samples_;
        std::sort(slow.begin(), slow.end(),
                  [](const Sample& a, const Sample& b) { return a.page + a.session > b.page + b.session; });
        slow.resize(std::min<size_t>(slow.size(), 3));
        for (const Sample& s : slow)
            std::printf("probe slow   began at +%.0f ms: the page %.1f ms, the session %.1f ms\n", s.began, s.page,
                        s.session);
    }
    int Failures() const { return failures_; }
    long PeakKb() const { return peakKb_; }

private:
    // A probe starts every `every_` whether or not the ones before it answered, so that a slow
    // moment gives as many samples as a quick one.
    void Loop() {
        std::vector<std::thread> probes;
        while (!stop_) {
            auto next = Clock::now() + every_;
            probes.emplace_back([this] { ProbeOnce(); });
            peakKb_ = std::max(peakKb_.load(), server_.ResidentKb());
            while (!stop_ && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (auto& t : probes) t.join();
    }
    struct Sample {
        double began, page, session;
    };
    void ProbeOnce() {
        auto t0 = Clock::now();
        httplib::Client page("127.0.0.1", server_.Port());
        page.set_read_timeout(120, 0);
        auto r = page.Get("/");
        bool ok = r && r->status == 200;
        auto t1 = Clock::now();
        if (ok) {
            Waiter w(server_.Port());
            ok = w.Start().ok;
        }
        auto t2 = Clock::now();
        std::lock_guard<std::mutex> lock(mu_);
        if (ok) samples_.push_back({Ms(t0 - born_), Ms(t1 - t0), Ms(t2 - t1)});
        else ++failures_;
    }

    ServerProcess& server_;
    const std::chrono::milliseconds every_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::vector<Sample> samples_;  // each new page: when it began, and its two stages
    const Clock::time_point born_ = Clock::now();
    int failures_ = 0;
    std::atomic<long> peakKb_{0};
    std::thread thread_;
};

// Logs `count` browsers in, `atOnce` at a time (all of them for a burst). Returns the login
// times (session start and login together) of those that got in.
std::vector<double> LogIn(std::vector<std::unique_ptr<Waiter>>& out, ServerProcess& server, int count, int atOnce,
                          int& failed) {
    std::mutex mu;
    std::vector<double> times;
    std::atomic<int> nextIndex{0};
    // They wait for each other asleep: spinning, they took the processors the burst measures.
    std::latch ready(atOnce);
    out.resize(size_t(count));
    std::vector<std::thread> threads;
    for (int t = 0; t < atOnce; ++t)
        threads.emplace_back([&] {
            ready.arrive_and_wait();
            for (int i; (i = nextIndex++) < count;) {
                auto w = std::make_unique<Waiter>(server.Port());
                auto t0 = Clock::now();
                bool ok = w->Start().ok && w->Login("admin", "admin").ok;
                double ms = Ms(Clock::now() - t0);
                std::lock_guard<std::mutex> lock(mu);
                if (ok) times.push_back(ms);
                else ++failed;
                out[size_t(i)] = std::move(w);
            }
        });
    for (auto& t : threads) t.join();
    return times;
}

}  // namespace

bool RunBurst(ServerProcess& server, int browsers) {
    const long rssBefore = server.ResidentKb();
    std::vector<std::unique_ptr<Waiter>> crowd;
    int failed = 0;
    // The probe runs exactly while the burst does, often enough for a p99 of a burst of a second.
    Probe probe(server, std::chrono::milliseconds(50));
    auto t0 = Clock::now();
    std::vector<double> logins = LogIn(crowd, server, browsers, browsers, failed);
    double all = Ms(Clock::now() - t0);
    probe.Stop();
    const long rssAfter = server.ResidentKb();
    std::this_thread::sleep_for(std::chrono::seconds(6));  // the server's sweep returns freed memory
    const long rssSettled = server.ResidentKb();
    std::printf("burst        %d browsers logging in at once: all in after %.2f s, %d failed\n", browsers, all / 1000,
                failed);
    std::printf("login        p50 %.0f ms, p99 %.0f ms\n", Percentile(logins, 0.5), Percentile(logins, 0.99));
    probe.Report();
    std::printf(
        "server RSS   before %ld KB, peak %ld KB, at the end %ld KB, 6 s later %ld KB (%.0f KB per logged-in "
        "session)\n",
        rssBefore, std::max(probe.PeakKb(), rssAfter), rssAfter, rssSettled,
        logins.empty() ? 0.0 : double(rssSettled - rssBefore) / double(logins.size()));
    return failed == 0 && probe.Failures() == 0;
}

bool RunIdle(ServerProcess& server, int browsers, double seconds) {
    const long rssBefore = server.ResidentKb();
    std::vector<std::unique_ptr<Waiter>> crowd;
    int failed = 0;
    auto t0 = Clock::now();
    std::vector<double> logins = LogIn(crowd, server, browsers, 25, failed);
    std::printf("idle         %d browsers logged in (25 at a time) in %.1f s, %d failed\n", browsers,
                Ms(Clock::now() - t0) / 1000, failed);
    const long rssLoaded = server.ResidentKb();
    // What the sessions hold once the logins' work is given back (the server's sweep), before
    // the probe's pages add theirs.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const long rssSettled = server.ResidentKb();
    std::printf(
        "server RSS   before %ld KB, %zu sessions logged in %ld KB, settled %ld KB: %.0f KB per logged-in "
        "session\n",
        rssBefore, logins.size(), rssLoaded, rssSettled,
        logins.empty() ? 0.0 : double(rssSettled - rssBefore) / double(logins.size()));
    std::fflush(stdout);
    // Each browser keeps its connections open: a poll every 4 s, inside the server's
    // keep-alive time, as a browser with an event in flight asks for a question.
    std::atomic<bool> stop{false};
    std::vector<std::thread> pollers;
    const size_t kPollers = 16;
    for (size_t p = 0; p < kPollers; ++p)
        pollers.emplace_back([&, p] {
            while (!stop) {
                for (size_t i = p; i < crowd.size() && !stop; i += kPollers)
                    if (crowd[i]) crowd[i]->Poll();
                for (int k = 0; k < 40 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    Probe probe(server, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    probe.Stop();
    stop = true;
    for (auto& t : pollers) t.join();
    const long rssEnd = server.ResidentKb();
    probe.Report();
    std::printf(
        "server RSS   before %ld KB, %zu sessions logged in %ld KB, after %.0f s idle with the probe's pages "
        "%ld KB (%.0f KB per logged-in session), peak %ld KB\n",
        rssBefore, logins.size(), rssLoaded, seconds, rssEnd,
        logins.empty() ? 0.0 : double(rssEnd - rssBefore) / double(logins.size()), std::max(probe.PeakKb(), rssLoaded));
    return failed == 0 && probe.Failures() == 0;
}

}  // namespace load
