// Load generator for the whole program: starts TorvaneWeb from a private copy of the staged
// program folder on a free loopback port, on the embedded engine or on a PostgreSQL database
// made for the run, and lets N simulated waiters log in and walk the main road over and over.
// Reports throughput, p50/p99 per step, errors and the server's resident memory per session.
//
// Usage: bench_load [--waiters N] [--seconds S] [--engine sqlite|postgres] [--app DIR] [--check]
//   --engine postgres takes the server from TORVANE_TEST_PG ("host=... port=... user=..."); without
//   it the run is skipped (exit code 77).
//   --check exits 1 when a step failed or nothing ran (the short run of the test command).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "bench/load/ServerProcess.h"
#include "bench/load/MainRoad.h"
#include "bench/load/Waiter.h"

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int waiters = 50;
    double seconds = 10;
    std::string engine = "sqlite";
    fs::path app;
    bool check = false;
};

// The steps of the road as far as it is built: each names the user's action and the boxes
// that action may show in a healthy run.
struct Step {
    const char* name;
    std::vector<std::string> expected;
};
const Step kSteps[] = {
    {"start", {}},        {"login", {}},      {"floor plan", {}},    {"find table", {}},  {"open bill", {}},
    {"add lines", {}},    {"save bill", {}},  {"print receipt", {}}, {"pay", {}},         {"free table", {}},
};
constexpr int kStepCount = sizeof(kSteps) / sizeof(kSteps[0]);
constexpr int kItems = 10;

struct Tally {
    std::mutex mu;
    std::vector<double> latency[kStepCount];  // milliseconds
    long errors[kStepCount] = {};
    std::vector<std::string> samples;         // the first few failures, for the report

    void Add(int step, double ms, const load::StepResult& r, bool measuring) {
        bool bad = !r.ok;
        std::string why = r.failure;
        for (const auto& m : r.messages)
            if (std::find(kSteps[step].expected.begin(), kSteps[step].expected.end(), m) ==
                kSteps[step].expected.end()) {
                bad = true;
                why = "unexpected box: " + m;
            }
        std::lock_guard<std::mutex> lock(mu);
        if (bad) {
            ++errors[step];
            if (samples.size() < 5) samples.push_back(std::string(kSteps[step].name) + ": " + why);
        }
        if (measuring) latency[step].push_back(ms);
    }
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(v.size() * p))];
}

template <class F>
load::StepResult Timed(Tally& tally, int step, bool measuring, F f) {
    auto t0 = Clock::now();
    load::StepResult r = f();
    tally.Add(step, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), r, measuring);
    return r;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--waiters") o.waiters = std::max(1, std::atoi(next()));
        else if (a == "--seconds") o.seconds = std::max(0.1, std::atof(next()));
        else if (a == "--engine") o.engine = next();
        else if (a == "--app") o.app = next();
        else if (a == "--check") o.check = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    if (o.engine != "sqlite" && o.engine != "postgres") {
        std::fprintf(stderr, "--engine is sqlite or postgres\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) return 2;
    if (o.app.empty()) o.app = fs::path(argv[0]).parent_path().parent_path() / "app";

    load::ServerProcess server;
    std::string error;
    // The first session makes the embedded database; the tables come after it.
    auto firstSession = [&] {
        load::Waiter first(server.Port());
        load::StepResult r = first.Start();
        if (!r.ok) error = "first session: " + r.failure;
        return r.ok;
    };
    if (!server.Prepare(o.app, o.engine, error) || !server.Launch(error) || !firstSession() ||
        !server.SeedRoom(o.waiters, kItems, error)) {
        std::fprintf(stderr, "bench_load: %s\n", error.c_str());
        return error.find("TORVANE_TEST_PG") != std::string::npos ? 77 : 1;  // 77: skipped
    }
    const long rssIdle = server.ResidentKb();

    Tally tally;
    std::atomic<bool> measuring{false}, stop{false};
    std::atomic<int> loggedIn{0}, finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < o.waiters; ++i) {
        threads.emplace_back([&, i] {
            load::Waiter w(server.Port());
            std::mt19937 rnd(i);
            if (!Timed(tally, 0, true, [&] { return w.Start(); }).ok ||
                !Timed(tally, 1, true, [&] { return w.Login("admin", "admin"); }).ok) {
                ++finished;
                return;
            }
            ++loggedIn;
            // Each waiter serves a table of its own, so that every round finds it free.
            const int table = i + 1;
            auto step = [&](int s, auto action) { return Timed(tally, s, measuring, action).ok; };
            while (!stop) {
                std::vector<load::BillLine> lines;
                for (int n = 0; n < 3; ++n) lines.push_back({int(rnd() % kItems), std::to_string(1 + rnd() % 3)});
                std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.pickerRow < b.pickerRow; });
                lines.erase(std::unique(lines.begin(), lines.end(),
                                        [](auto& a, auto& b) { return a.pickerRow == b.pickerRow; }),
                            lines.end());
                bool ok = step(2, [&] { return w.Click("btnRefresh"); }) &&
                          step(3, [&] { return w.Click("btnFind", {{"edUnit", std::to_string(table)}}); }) &&
                          step(4, [&] { return load::OpenTableBill(w, table); }) &&
                          step(5, [&] { return load::AddLines(w, lines); }) &&
                          step(6, [&] { return load::SaveBill(w); }) &&
                          step(7, [&] { return load::PrintReceipt(w); }) &&
                          step(8, [&] { return load::PayInCash(w); }) &&
                          step(9, [&] { return load::FreeTable(w, table); });
                if (!ok) break;  // the session's windows are no longer where the road expects them
            }
            ++finished;
        });
    }
    // Every waiter is in (or gave up) before the measured time starts.
    while (loggedIn + finished < o.waiters) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long rssLoaded = server.ResidentKb();
    measuring = true;
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    measuring = false;
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    const long rssEnd = server.ResidentKb();
    bool alive = server.Alive();
    server.Stop();

    long total = 0, errors = 0, loop = 0;
    std::printf("engine %s, %d waiters, %.1f s measured\n", o.engine.c_str(), o.waiters, took);
    std::printf("%-12s %10s %10s %10s %8s\n", "step", "count", "p50 ms", "p99 ms", "errors");
    for (int s = 0; s < kStepCount; ++s) {
        auto& v = tally.latency[s];
        std::printf("%-12s %10zu %10.2f %10.2f %8ld\n", kSteps[s].name, v.size(), Percentile(v, 0.5),
                    Percentile(v, 0.99), tally.errors[s]);
        total += v.size();
        errors += tally.errors[s];
        if (s >= 2) loop += v.size();
    }
    std::printf("throughput   %.0f steps/s (%.0f road steps/s)\n", total / took, loop / took);
    std::printf("server RSS   idle %ld KB, %d sessions %ld KB (%.0f KB per session), end %ld KB\n", rssIdle,
                loggedIn.load(), rssLoaded, loggedIn ? double(rssLoaded - rssIdle) / loggedIn : 0.0, rssEnd);
    for (const auto& s : tally.samples) std::printf("failure: %s\n", s.c_str());
    if (!alive) std::printf("the server died during the run\n");
    if (o.check && (errors > 0 || loop == 0 || !alive || loggedIn < o.waiters)) return 1;
    return 0;
}
