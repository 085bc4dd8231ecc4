// Load generator for the whole program: starts TorvaneWeb from a private copy of the staged
// program folder on a free loopback port, on the embedded engine or on a PostgreSQL database
// made for the run, and lets N simulated waiters log in and walk the main road over and over.
// Reports throughput, p50/p99 per step, errors and the server's resident memory per session.
//
// Usage: bench_load [--waiters N] [--seconds S] [--engine sqlite|postgres] [--app DIR] [--check]
//                   [--history N] [--tables N] [--solo S] [--pause MS] [--burst B | --idle N]
//   --history N seeds N paid bills (lines, cash vouchers, cash ledger) before the run; --tables N
//   lays out N tables (at least one per waiter).
//   --solo S: once every waiter is in, the first walks alone and without pauses for S seconds
//   before all of them walk; each step's p50 alone and the crowd's p50 and p99 against it are
//   printed beside the crowd's, from the one run, with the processor floor (below).
//   --pause MS: each waiter pauses between steps, a random 0.5 to 1.5 times MS, as people do;
//   without it the waiters walk without a pause and keep the server saturated. With --solo too,
//   a few bare requests (see BareWork.h) pause the same way beside the crowd, after walking
//   alone before it: the row "bare request" is what the machine gives a request that costs
//   the server nothing, at the crowd's load, and "bare flush" what it gives a page written
//   and flushed beside the database, ten times a second.
//   --burst B: B browsers log in at once while a probe opens a new page session every 50 ms;
//   --idle N: N logged-in browsers stay open while the probe runs for --seconds.
//   --engine postgres takes the server from TORVANE_TEST_PG ("host=... port=... user=..."); without
//   it the run is skipped (exit code 77). A cluster that allows fewer connections than the crowd
//   needs is restarted with enough when TORVANE_PG_DIR names the throwaway cluster.
//   --check exits 1 when a step failed or nothing ran (the short run of the test command).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "bench/load/BareWork.h"
#include "bench/load/Crowd.h"
#include "bench/load/MainRoad.h"
#include "bench/load/ServerProcess.h"
#include "bench/load/Waiter.h"
#include "bench/support/Percentile.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "platform/db/Connection.h"

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int waiters = 50;
    double seconds = 10;
    std::string engine = "sqlite";
    fs::path app;
    bool check = false;
    int history = 0, tables = 0;  // tables: at least one per waiter
    double solo = 0, pauseMs = 0;
    int burst = 0, idle = 0;
};

constexpr int kItems = 10;

// What is timed: the session's start and login, then the steps of a round of the road.
std::vector<std::string> StepNames() {
    std::vector<std::string> names = {"start", "login"};
    for (const auto& step : load::RoadSteps()) names.push_back(step.name);
    names.push_back("bare request");
    names.push_back("bare flush");
    return names;
}
constexpr int kStart = 0, kLogin = 1, kFirstRoadStep = 2;
const int kBareRequest = kFirstRoadStep + int(load::RoadSteps().size()), kBareFlush = kBareRequest + 1;

// Which figures a step's time goes to: none (before the measured time), the first waiter
// walking alone, or the crowd.
enum class Phase { Warmup, Solo, Crowd };

// A step fails when its request or window check fails or it shows any box: a healthy run
// shows none.
struct Tally {
    explicit Tally(std::vector<std::string> names)
        : names(std::move(names)), latency(this->names.size()), solo(this->names.size()), errors(this->names.size()) {}

    std::mutex mu;
    const std::vector<std::string> names;
    std::vector<std::vector<double>> latency;  // milliseconds, the crowd
    std::vector<std::vector<double>> solo;     // milliseconds, the first waiter alone
    std::vector<long> errors;
    std::vector<std::string> samples;  // the first few failures, for the report
    std::vector<double> roads[2];      // a whole round's milliseconds: alone, the crowd

    void AddRoad(Phase phase, double ms) {
        if (phase == Phase::Warmup) return;
        std::lock_guard<std::mutex> lock(mu);
        roads[phase == Phase::Crowd ? 1 : 0].push_back(ms);
    }

    void Add(int step, double ms, const load::StepResult& r, Phase phase) {
        bool bad = !r.ok;
        std::string why = r.failure;
        if (!r.messages.empty()) {
            bad = true;
            why = "unexpected box: " + r.messages.front();
        }
        std::lock_guard<std::mutex> lock(mu);
        if (bad) {
            ++errors[step];
            if (samples.size() < 5) samples.push_back(names[step] + ": " + why);
        }
        if (phase == Phase::Crowd) latency[step].push_back(ms);
        if (phase == Phase::Solo) solo[step].push_back(ms);
    }
};

using benchsupport::Percentile;

// One piece of bare work timed as a step of its own.
template <class Bare>
void TimeBare(Tally& tally, int step, Bare& bare, Phase phase) {
    load::StepResult r;
    const double ms = bare.Once();
    r.ok = ms >= 0;
    if (!r.ok) r.failure = "failed";
    tally.Add(step, std::max(ms, 0.0), r, phase);
}

// From the crowd's start until `stop`: `once(Phase::Warmup)` untimed (a new connection, not
// a slow answer), then `once(phase)` after each pause of 0.5 to 1.5 times `pauseMs`.
template <class Once>
std::thread Pacer(const std::atomic<Phase>& phase, const std::atomic<bool>& stop, double pauseMs, int seed, Once once) {
    return std::thread([&phase, &stop, pauseMs, seed, once]() mutable {
        std::mt19937 rnd(seed);
        std::uniform_real_distribution<double> pause(0.5 * pauseMs, 1.5 * pauseMs);
        while (phase != Phase::Crowd && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!stop) once(Phase::Warmup);
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pause(rnd)));
            if (!stop) once(phase.load());
        }
    });
}

template <class F>
load::StepResult Timed(Tally& tally, int step, Phase phase, F f) {
    auto t0 = Clock::now();
    load::StepResult r = f();
    tally.Add(step, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), r, phase);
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
        else if (a == "--history") o.history = std::max(0, std::atoi(next()));
        else if (a == "--tables") o.tables = std::max(0, std::atoi(next()));
        else if (a == "--solo") o.solo = std::max(0.0, std::atof(next()));
        else if (a == "--pause") o.pauseMs = std::max(0.0, std::atof(next()));
        else if (a == "--burst") o.burst = std::max(1, std::atoi(next()));
        else if (a == "--idle") o.idle = std::max(1, std::atoi(next()));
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

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// Processor seconds used so far by a process (user and system), from /proc.
double ProcessCpu(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream rest(text.substr(paren + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; rest >> field && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The processor time of everything a road runs on: this generator, the server and, for
// PostgreSQL, the cluster's processes (the children of its postmaster).
double RoadSideCpu(int serverPid, int postmaster) {
    double cpu = ProcessCpu(getpid()) + ProcessCpu(serverPid);
    if (postmaster <= 0) return cpu;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t paren = text.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream rest(text.substr(paren + 2));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == postmaster || std::atoi(name.c_str()) == postmaster) cpu += ProcessCpu(std::atoi(name.c_str()));
    }
    return cpu;
}

int Postmaster() {
    const char* dir = std::getenv("TORVANE_PG_DIR");
    if (!dir) return 0;
    std::ifstream in(fs::path(dir) / "data" / "postmaster.pid");
    int pid = 0;
    in >> pid;
    return pid;
}

// PostgreSQL gives each logged-in session a connection of its own: a cluster that allows fewer
// than the crowd needs is restarted with enough, when it is the throwaway one of the project.
bool EnoughConnections(load::ServerProcess& server, const fs::path& scripts, int crowd, std::string& error) {
    const int need = crowd + 20;
    int most = 0;
    try {
        most = server.OpenDatabase()->queryValue("SHOW max_connections").toInt();
    } catch (const std::exception& e) {
        error = std::string("cannot ask the cluster: ") + e.what();
        return false;
    }
    if (most >= need) return true;
    const char* dir = std::getenv("TORVANE_PG_DIR");
    const fs::path script = scripts / "pg-throwaway.sh";
    if (dir && fs::exists(script)) {
        std::printf("the cluster allows %d connections, the crowd needs %d: restarting it with %d\n", most, need, need);
        std::fflush(stdout);
        const std::string command = "bash '" + script.string() + "' connections '" + dir + "' " + std::to_string(need);
        if (std::system(command.c_str()) == 0) return true;
    }
    error = "the PostgreSQL cluster allows " + std::to_string(most) + " connections and this crowd needs about " +
            std::to_string(need) + ": start it with TORVANE_PG_MAX_CONNECTIONS=" + std::to_string(need);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) return 2;
    // A connection the server closed is an error of the step that wrote to it, not the end of the run.
    std::signal(SIGPIPE, SIG_IGN);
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
    const bool prepared = server.Prepare(o.app, o.engine, error);
    if (prepared) {
        // Every browser of the run comes from one address: the caps are raised above the run's
        // crowd, so that what is measured is the server's work and not its refusals.
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Sessions", "MaxAnonymousPerAddress", 100000);
        WriteIniValue("Sessions", "MaxSessions", 100000);
        WriteIniValue("Sessions", "MaxLoginsPerUser", 100000);  // every waiter logs in as admin
        WriteIniValue("Sessions", "MaxLoginsPerAddress", 100000);
        // Each waiter holds two connections (its events and its questions): 300 and more
        // passed the server's 512 connections per address.
        WriteIniValue("Http", "MaxConnectionsPerAddress", 100000);
    }
    const fs::path scripts = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "scripts";
    const int crowd = std::max({o.waiters, o.burst, o.idle});
    if (!prepared || (o.engine == "postgres" && !EnoughConnections(server, scripts, crowd, error)) ||
        !server.Launch(error) || !firstSession() || !server.SeedRoom(std::max(o.tables, o.waiters), kItems, error) ||
        !server.SeedHistory(o.history, std::max(o.tables, o.waiters), kItems, error)) {
        std::fprintf(stderr, "bench_load: %s\n", error.c_str());
        return error.find("TORVANE_TEST_PG") != std::string::npos ? 77 : 1;  // 77: skipped
    }
    if (o.burst || o.idle) {
        std::printf("engine %s, %d tables\n", o.engine.c_str(), o.tables ? o.tables : o.waiters);
        bool ok = o.burst ? load::RunBurst(server, o.burst) : load::RunIdle(server, o.idle, o.seconds);
        bool alive = server.Alive();
        server.Stop();
        if (!alive) std::printf("the server died during the run\n");
        return o.check && (!ok || !alive) ? 1 : 0;
    }
    const long rssIdle = server.ResidentKb();

    Tally tally(StepNames());
    const bool bare = o.pauseMs > 0 && o.solo > 0;
    std::unique_ptr<load::BareFlush> flush = bare ? std::make_unique<load::BareFlush>(server.Folder()) : nullptr;
    if (bare) {
        // Alone, before anyone logs in: their medians from thousands of samples.
        load::BareRequest alone(server.Port());
        for (auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;)
            TimeBare(tally, kBareRequest, alone, Phase::Solo);
        for (auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;)
            TimeBare(tally, kBareFlush, *flush, Phase::Solo);
    }
    std::atomic<Phase> phase{Phase::Warmup};
    std::atomic<bool> stop{false};
    std::atomic<int> loggedIn{0}, finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < o.waiters; ++i) {
        threads.emplace_back([&, i] {
            load::Waiter w(server.Port());
            std::mt19937 rnd(i);
            if (!Timed(tally, kStart, Phase::Crowd, [&] { return w.Start(); }).ok ||
                !Timed(tally, kLogin, Phase::Crowd, [&] { return w.Login("admin", "admin"); }).ok) {
                ++finished;
                return;
            }
            ++loggedIn;
            // Each waiter serves a table of its own, so that every round finds it free.
            const int table = i + 1;
            const auto& road = load::RoadSteps();
            // With --solo the others wait until the first has walked alone.
            if (i > 0 && o.solo > 0) {
                while (phase != Phase::Crowd && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                w.Rest();
            }
            std::uniform_real_distribution<double> pause(0.5 * o.pauseMs, 1.5 * o.pauseMs);
            bool ok = true;
            while (ok && !stop) {
                load::Round round{load::RandomLines(rnd, kItems, 3)};
                const Phase roadPhase = phase;
                double roadMs = 0;
                for (size_t s = 0; ok && s < road.size(); ++s) {
                    // The lone waiter walks without pauses: its medians come from many samples.
                    if (o.pauseMs > 0 && phase != Phase::Solo)
                        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pause(rnd)));
                    auto t0 = Clock::now();
                    ok = Timed(tally, kFirstRoadStep + int(s), phase, [&] { return road[s].run(w, table, round); }).ok;
                    roadMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                }
                // A round counts for the phase it began and ended in.
                if (ok && phase == roadPhase) tally.AddRoad(roadPhase, roadMs);
                // After a failure the session's windows are no longer where the road expects them.
            }
            ++finished;
        });
    }
    std::vector<std::unique_ptr<load::BareRequest>> requests;
    for (int i = 0; bare && i < std::max(2, o.waiters / 10); ++i) {
        requests.push_back(std::make_unique<load::BareRequest>(server.Port()));
        threads.push_back(Pacer(phase, stop, o.pauseMs, 100000 + i,
                                [&, b = requests.back().get()](Phase p) { TimeBare(tally, kBareRequest, *b, p); }));
    }
    if (bare)
        threads.push_back(Pacer(phase, stop, 100, 99999, [&](Phase p) { TimeBare(tally, kBareFlush, *flush, p); }));
    // Every waiter is in (or gave up) before the measured time starts.
    while (loggedIn + finished < o.waiters) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long rssLoaded = server.ResidentKb();
    const int postmaster = o.engine == "postgres" ? Postmaster() : 0;
    double soloCpu = 0;
    if (o.solo > 0) {
        const double cpu0 = RoadSideCpu(server.Pid(), postmaster);
        phase = Phase::Solo;
        std::this_thread::sleep_for(std::chrono::duration<double>(o.solo));
        phase = Phase::Crowd;
        soloCpu = RoadSideCpu(server.Pid(), postmaster) - cpu0;
    }
    phase = Phase::Crowd;
    // Who spends the processor in the crowd: the generator itself, the server, the cluster.
    auto cpuParts = [&] {
        const double self = ProcessCpu(getpid()), srv = ProcessCpu(server.Pid());
        return std::array<double, 3>{self, srv, RoadSideCpu(server.Pid(), postmaster) - self - srv};
    };
    const std::array<double, 3> crowdCpu0 = cpuParts();
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    phase = Phase::Warmup;
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    const std::array<double, 3> crowdCpu1 = cpuParts();
    stop = true;
    for (auto& t : threads) t.join();
    const long rssEnd = server.ResidentKb();
    bool alive = server.Alive();
    server.Stop();

    long total = 0, errors = 0, loop = 0;
    std::printf("engine %s, %d waiters, %d tables, %d bills of history, %.1f s measured", o.engine.c_str(), o.waiters,
                std::max(o.tables, o.waiters), o.history, took);
    if (o.pauseMs > 0) std::printf(", pauses of %.0f ms between steps", o.pauseMs);
    if (o.solo > 0) std::printf(", one waiter alone for %.1f s before", o.solo);
    std::printf("\n%-13s %9s %10s %10s %8s", "step", "count", "p50 ms", "p99 ms", "errors");
    if (o.solo > 0) std::printf(" %8s %10s %8s %8s", "alone n", "alone p50", "p50 x", "p99 x");
    std::printf("\n");
    for (size_t s = 0; s < tally.names.size(); ++s) {
        auto& v = tally.latency[s];
        const bool bareRow = int(s) >= kBareRequest;
        if (bareRow && v.empty() && tally.solo[s].empty()) continue;
        const double p50 = Percentile(v, 0.5);
        std::printf("%-13s %9zu %10.2f %10.2f %8ld", tally.names[s].c_str(), v.size(), p50, Percentile(v, 0.99),
                    tally.errors[s]);
        if (o.solo > 0 && int(s) >= kFirstRoadStep) {
            const double alone = Percentile(tally.solo[s], 0.5);
            std::printf(" %8zu %10.2f %8.1f %8.1f", tally.solo[s].size(), alone, alone > 0 ? p50 / alone : 0.0,
                        alone > 0 ? Percentile(v, 0.99) / alone : 0.0);
        }
        std::printf("\n");
        errors += tally.errors[s];
        if (bareRow) continue;  // not the road's work
        total += v.size();
        if (int(s) >= kFirstRoadStep) loop += v.size();
    }
    std::printf("throughput   %.0f steps/s (%.0f road steps/s)\n", total / took, loop / took);
    if (o.solo > 0 && o.pauseMs <= 0 && !tally.roads[0].empty() && !tally.roads[1].empty()) {
        // Fifty waiters need fifty times a lone road's processor time, which the cores can give
        // at best all at once: the crowd's road cannot be faster than that floor.
        const double alone = Mean(tally.roads[0]), crowdRoad = Mean(tally.roads[1]);
        const double cpuPerRoad = soloCpu * 1000 / double(tally.roads[0].size());
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        const double floor = o.waiters * cpuPerRoad / double(cores) / alone;
        const double slowdown = crowdRoad / alone;
        std::printf(
            "road         alone %.1f ms (%zu rounds, %.1f ms of processor each), crowd %.1f ms (%zu rounds): "
            "slowdown %.2f, processor floor %.2f (%d waiters, %ld cores), ratio %.2f\n",
            alone, tally.roads[0].size(), cpuPerRoad, crowdRoad, tally.roads[1].size(), slowdown, floor, o.waiters,
            cores, floor > 0 ? slowdown / floor : 0.0);
    }
    if (!tally.roads[1].empty()) {
        const double rounds = double(tally.roads[1].size());
        std::printf("processor    per crowd round: generator %.1f ms, server %.1f ms",
                    (crowdCpu1[0] - crowdCpu0[0]) * 1000 / rounds, (crowdCpu1[1] - crowdCpu0[1]) * 1000 / rounds);
        if (postmaster > 0) std::printf(", PostgreSQL %.1f ms", (crowdCpu1[2] - crowdCpu0[2]) * 1000 / rounds);
        std::printf("\n");
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("server RSS   idle %ld KB, %d sessions %ld KB (%.0f KB per session), end %ld KB\n", rssIdle,
                loggedIn.load(), rssLoaded, loggedIn ? double(rssLoaded - rssIdle) / loggedIn : 0.0, rssEnd);
    for (const auto& s : tally.samples) std::printf("failure: %s\n", s.c_str());
    if (!alive) std::printf("the server died during the run\n");
    if (o.check && (errors > 0 || loop == 0 || !alive || loggedIn < o.waiters)) return 1;
    return 0;
}
