// Wrong logins from many addresses while a waiter logs in: how long the waiter's login takes
// without the flood and under it, and what the flood costs the server. Each flooding client
// opens a page from an address of its own (127.x.y.z is another client to the server), tries
// three unknown names (the login dialog's own attempts, which the throttle lets through) and
// goes on from the next address, so the throttle sees new keys all the time, as it does when
// a botnet guesses. Loopback only; it stops by itself.
//
// Usage: bench_login_flood [--flooders N] [--warm S] [--rounds R] [--app DIR]
//   --flooders N  clients sending wrong logins at once (16), at nice 19
//   --warm S      seconds of flood before the waiter's rounds under it (30)
//   --rounds R    the waiter's logins, R without the flood and R under it (10; one name may
//                 hold 20 logged-in pages)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/ServerProcess.h"
#include "bench/load/Waiter.h"
#include "bench/support/Flags.h"
#include "bench/support/Percentile.h"

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int flooders = 16, rounds = 10;
    double warm = 30;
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
                                  {"--app", [&](const std::string& v) { o.app = v; }}},
                                 "bench_login_flood [--flooders N] [--warm S] [--rounds R] [--app DIR]"))
        return 2;
    if (o.app.empty()) o.app = fs::path(argv[0]).parent_path().parent_path() / "app";
    load::ServerProcess server;
    std::string error;
    if (!server.Prepare(o.app, "sqlite", error) || !server.Launch(error)) {
        std::fprintf(stderr, "bench_login_flood: %s\n", error.c_str());
        return 1;
    }
    const int port = server.Port();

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
    std::printf("flood: %d clients, %u addresses, %ld wrong logins (%ld held back by the throttle, %ld other) in %.1f s\n",
                o.flooders, flood.next.load(), long(flood.refused), long(flood.held), long(flood.other),
                seconds(ended - begun));
    std::printf("       %.0f wrong logins a second while warming, %.0f while the waiter logged in\n",
                double(warmRefused) / seconds(warmed - begun),
                double(flood.refused - warmRefused) / seconds(ended - warmed));
    std::printf("server: %.0f %% of a core while warming, %.0f %% while the waiter logged in; %.2f ms of processor "
                "time a wrong login\n",
                100 * (cpuWarm - cpuBefore) / seconds(warmed - begun), 100 * (cpuEnd - cpuWarm) / seconds(ended - warmed),
                1000 * (cpuEnd - cpuBefore) / double(std::max(1L, long(flood.refused))));
    Print("without flood", calm, calmFailures);
    Print("under flood", flooded, floodFailures);
    server.Stop();
    if (!alive) std::printf("the server died during the run\n");
    return alive && calmFailures == 0 && floodFailures == 0 ? 0 : 1;
}
