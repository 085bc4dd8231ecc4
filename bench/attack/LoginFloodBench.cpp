// Wrong logins from many addresses while a waiter logs in: how long the waiter's login takes
// without the flood and under it, and what the flood costs the server. Each flooding client
// opens a page from an address of its own (127.x.y.z is another client to the server), tries
// three unknown names (the login dialog's own attempts, which the throttle lets through) and
// goes on from the next address, so the throttle sees new keys all the time, as it does when
// a botnet guesses. Loopback only; it stops by itself.
//
// With --pages A the flood is of new pages instead: the clients open pages (the start and its
// event, nothing more) from A addresses in turn, as fast as they can or at --rate pages a
// second in all, and waiters who type their names at the login and pause before the password
// (--pauses) try to log in, --rounds times each, each at his own page (he logs out after each
// login, and the page loads again at the login).
//
// Usage: bench_login_flood [--flooders N] [--warm S] [--rounds R] [--app DIR]
//                          [--pages A [--rate P] [--pauses S,S,...] [--sessions N]]
//   --flooders N  clients sending wrong logins (or opening pages) at once (16), at nice 19
//   --warm S      seconds of flood before the waiter's rounds under it (30)
//   --rounds R    the waiter's logins, R without the flood and R under it (10; one name may
//                 hold 20 logged-in pages); with --pages, rounds of the pausing waiters (3)
//   --pages A     a flood of new pages from A addresses
//   --rate P      pages a second the flood opens in all (0: as fast as it can)
//   --pauses S    the waiters' pauses in seconds, a waiter each, at once (1,3,10,30)
//   --sessions N  the server's MaxSessions (its default when not given)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/ServerProcess.h"
#include "bench/load/Waiter.h"
#include "bench/support/Flags.h"
#include "bench/support/Percentile.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int flooders = 16, rounds = 0, pages = 0, sessions = 0;  // rounds 0: 10, or 3 with --pages
    double warm = 30, rate = 0;
    std::vector<double> pauses{1, 3, 10, 30};
    fs::path app;
};

// The n-th flooding address: 127.16.0.1 onwards, never a network or broadcast-looking one.
std::string FloodAddress(uint32_t n) {
    return "127." + std::to_string(16 + n / (254 * 256) % 200) + "." + std::to_string(n / 254 % 256) + "." +
           std::to_string(1 + n % 254);
}

// The server's processor time so far, in seconds.
double CpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i)
        if (i >= 12) ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

struct Flood {
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> next{0};
    std::atomic<long> refused{0}, held{0}, other{0};
    std::vector<std::thread> threads;

    void Begin(int port, int flooders) {
        for (int t = 0; t < flooders; ++t)
            threads.emplace_back([this, port] {
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
                while (!stop) {
                    const uint32_t n = next++;
                    load::Waiter w(port, FloodAddress(n));
                    if (!w.Start().ok) {
                        ++other;
                        continue;
                    }
                    for (int k = 0; k < 3 && !stop; ++k) Count(w.Login("x" + std::to_string(n * 3 + k), "wrong"));
                }
            });
    }
    void Count(const load::StepResult& r) {
        auto says = [&](const char* text) {
            return std::any_of(r.messages.begin(), r.messages.end(),
                               [&](const std::string& m) { return m.find(text) != std::string::npos; });
        };
        if (says("Incorrect")) ++refused;
        else if (says("Too many")) ++held;
        else ++other;
    }
    void End() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

// New pages from `addresses` addresses in turn, each left once it has shown the main form.
struct PageFlood {
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> next{0};
    std::atomic<long> made{0}, refused{0};
    std::mutex mu;
    std::string why;  // the last refusal's, under mu
    std::vector<std::thread> threads;

    void Begin(int port, int flooders, int addresses, double rate) {
        for (int t = 0; t < flooders; ++t)
            threads.emplace_back([=, this] {
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
                const auto gap = std::chrono::duration<double>(rate > 0 ? flooders / rate : 0);
                auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(gap * t / flooders);  // spread
                while (!stop) {
                    load::Waiter page(port, FloodAddress(next++ % uint32_t(addresses)));
                    const load::StepResult r = page.Start();
                    ++(r.ok ? made : refused);
                    if (!r.ok) {
                        std::lock_guard<std::mutex> lock(mu);
                        why = r.failure;
                    }
                    due += std::chrono::duration_cast<Clock::duration>(gap);
                    std::this_thread::sleep_until(due);
                }
            });
    }
    void End() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

// A waiter at his own page, `rounds` times: he opens the login window, types his name, pauses,
// types his password and logs in, then logs out, and his page loads again at the login for the
// next time. How many times he got in, and why not the last time he did not.
struct PausingWaiter {
    int in = 0;
    std::string why;

    void Run(int port, const std::string& from, const std::string& user, double pause, int rounds) {
        load::Waiter w(port, from);
        load::StepResult r = w.Start();
        for (int round = 0; round < rounds; ++round) {
            if (r.ok) r = w.Click("btnLogin");
            if (r.ok) r = w.Fire("XUserName", "change", load::json::object(), {{"XUserName", user}});
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
            if (r.ok) r = w.Login(user, "");
            if (r.ok) ++in;
            else why = !r.failure.empty() ? r.failure : r.messages.empty() ? "?" : r.messages.front();
            r = w.Reload();
        }
    }
};

int PageFloodRun(const Options& o, load::ServerProcess& server) {
    const int port = server.Port();
    std::vector<std::string> staff;
    for (size_t k = 0; k < o.pauses.size(); ++k) staff.push_back("pauser" + std::to_string(k));
    std::string error;
    if (!server.SeedStaff(900, staff, error)) {
        std::fprintf(stderr, "bench_login_flood: %s\n", error.c_str());
        return 1;
    }
    PageFlood flood;
    const auto begun = Clock::now();
    flood.Begin(port, o.flooders, o.pages, o.rate);
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warm));
    const long madeWarm = flood.made, refusedWarm = flood.refused;
    const auto warmed = Clock::now();
    std::vector<PausingWaiter> waiters(o.pauses.size());
    std::vector<std::thread> threads;
    for (size_t k = 0; k < o.pauses.size(); ++k)
        threads.emplace_back(
            [&, k] { waiters[k].Run(port, "127.0.5." + std::to_string(1 + k), staff[k], o.pauses[k], o.rounds); });
    for (auto& t : threads) t.join();
    const auto ended = Clock::now();
    flood.End();
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf(
        "page flood: %d clients from %d addresses, %.0f pages a second made and %.0f refused while warming, "
        "%.0f and %.0f while the waiters logged in (%.0f s)\n",
        o.flooders, o.pages, double(madeWarm) / seconds(warmed - begun), double(refusedWarm) / seconds(warmed - begun),
        double(flood.made - madeWarm) / seconds(ended - warmed),
        double(flood.refused - refusedWarm) / seconds(ended - warmed), seconds(ended - begun));
    if (flood.refused) std::printf("the flood's last page refused: %s\n", flood.why.c_str());
    int all = 0;
    for (size_t k = 0; k < o.pauses.size(); ++k) {
        std::printf("waiter pausing %4.1f s: in %d of %d%s%s\n", o.pauses[k], waiters[k].in, o.rounds,
                    waiters[k].why.empty() ? "" : "; last failure: ", waiters[k].why.c_str());
        all += waiters[k].in;
    }
    std::printf("waiters in: %d of %d\n", all, int(o.pauses.size()) * o.rounds);
    const bool alive = server.Alive();
    server.Stop();
    if (!alive) std::printf("the server died during the run\n");
    return alive && all == int(o.pauses.size()) * o.rounds ? 0 : 1;
}

// The waiter opens a page and logs in, `rounds` times; the times in milliseconds.
std::vector<double> Logins(int port, int rounds, int& failures) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        load::Waiter w(port);
        const auto start = Clock::now();
        if (!w.Start().ok || !w.Login("admin", "admin").ok) {
            ++failures;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

void Print(const char* what, const std::vector<double>& times, int failures) {
    std::printf("%-14s login p50 %7.1f ms  p90 %7.1f ms  max %7.1f ms  failed %d\n", what,
                benchsupport::Percentile(times, 0.5), benchsupport::Percentile(times, 0.9),
                benchsupport::Percentile(times, 1.0), failures);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!benchsupport::ReadFlags(argc, argv,
                                 {{"--flooders", [&](const std::string& v) { o.flooders = std::stoi(v); }},
                                  {"--warm", [&](const std::string& v) { o.warm = std::stod(v); }},
                                  {"--rounds", [&](const std::string& v) { o.rounds = std::stoi(v); }},
                                  {"--app", [&](const std::string& v) { o.app = v; }},
                                  {"--pages", [&](const std::string& v) { o.pages = std::stoi(v); }},
                                  {"--rate", [&](const std::string& v) { o.rate = std::stod(v); }},
                                  {"--sessions", [&](const std::string& v) { o.sessions = std::stoi(v); }},
                                  {"--pauses",
                                   [&](const std::string& v) {
                                       o.pauses.clear();
                                       std::istringstream in(v);
                                       for (std::string one; std::getline(in, one, ',');)
                                           o.pauses.push_back(std::stod(one));
                                   }}},
                                 "bench_login_flood [--flooders N] [--warm S] [--rounds R] [--app DIR] [--pages A "
                                 "[--rate P] [--pauses S,S,...] [--sessions N]]"))
        return 2;
    if (o.app.empty()) o.app = fs::path(argv[0]).parent_path().parent_path() / "app";
    if (o.rounds <= 0) o.rounds = o.pages > 0 ? 3 : 10;
    load::ServerProcess server;
    std::string error;
    bool prepared = server.Prepare(o.app, "sqlite", error);
    if (prepared && o.sessions > 0) {
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Sessions", "MaxSessions", o.sessions);
    }
    if (!prepared || !server.Launch(error)) {
        std::fprintf(stderr, "bench_login_flood: %s\n", error.c_str());
        return 1;
    }
    const int port = server.Port();
    if (o.pages > 0) {
        load::Waiter first(port);  // the database is made at the first page
        first.Start();
        return PageFloodRun(o, server);
    }

    int calmFailures = 0, floodFailures = 0;
    const auto calm = Logins(port, o.rounds, calmFailures);

    Flood flood;
    const double cpuBefore = CpuSeconds(server.Pid());
    const auto begun = Clock::now();
    flood.Begin(port, o.flooders);
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warm));
    const long warmRefused = flood.refused;
    const double cpuWarm = CpuSeconds(server.Pid());
    const auto warmed = Clock::now();
    const auto flooded = Logins(port, o.rounds, floodFailures);
    const double cpuEnd = CpuSeconds(server.Pid());
    const auto ended = Clock::now();
    flood.End();
    const bool alive = server.Alive();

    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf(
        "flood: %d clients, %u addresses, %ld wrong logins (%ld held back by the throttle, %ld other) in %.1f s\n",
        o.flooders, flood.next.load(), long(flood.refused), long(flood.held), long(flood.other),
        seconds(ended - begun));
    std::printf("       %.0f wrong logins a second while warming, %.0f while the waiter logged in\n",
                double(warmRefused) / seconds(warmed - begun),
                double(flood.refused - warmRefused) / seconds(ended - warmed));
    std::printf(
        "server: %.0f %% of a core while warming, %.0f %% while the waiter logged in; %.2f ms of processor "
        "time a wrong login\n",
        100 * (cpuWarm - cpuBefore) / seconds(warmed - begun), 100 * (cpuEnd - cpuWarm) / seconds(ended - warmed),
        1000 * (cpuEnd - cpuBefore) / double(std::max(1L, long(flood.refused))));
    Print("without flood", calm, calmFailures);
    Print("under flood", flooded, floodFailures);
    server.Stop();
    if (!alive) std::printf("the server died during the run\n");
    return alive && calmFailures == 0 && floodFailures == 0 ? 0 : 1;
}
