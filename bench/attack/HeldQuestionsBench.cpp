// Staff leave questions open while the administrator logs in: accounts of a group without any
// flag each open pages (up to the cap per user), and on each one press Delete in the bills list
// and leave "Bill number (1) will be deleted. Are you sure?" open. How many questions stay open,
// how many pages are told why their Delete did nothing, and how long the administrator's login
// takes without them and while they wait. Loopback only; every user's pages come from an address
// of its own (127.0.5.n), the administrator's from 127.0.0.2.
//
// Usage: bench_held_questions [--users N] [--pages P] [--rounds R] [--engine E] [--open-seconds S] [--app DIR]
//   --users N         accounts that leave questions open (14)
//   --pages P         pages each of them opens (20, the cap per user)
//   --rounds R        the administrator's logins, R without the questions and R while they wait (5)
//   --engine E        sqlite or postgres (the latter with TORVANE_TEST_PG set)
//   --open-seconds S  the pages stop opening after this long (180)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/MainRoad.h"
#include "bench/load/ServerProcess.h"
#include "bench/load/Waiter.h"
#include "bench/support/Flags.h"
#include "bench/support/Percentile.h"

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int users = 14, pages = 20, rounds = 5;
    double openSeconds = 180;
    std::string engine = "sqlite";
    fs::path app;
};

// The administrator opens a page and logs in, `rounds` times; the times in milliseconds.
std::vector<double> Logins(int port, int rounds, int& failures) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        load::Waiter w(port, "127.0.0.2");
        const auto start = Clock::now();
        load::StepResult s = w.Start();
        if (s.ok) s = w.Login("admin", "admin");
        if (!s.ok) {
            ++failures;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

void Print(const char* what, const std::vector<double>& times, int failures) {
    std::printf("%-22s admin login p50 %8.1f ms  max %8.1f ms  failed %d (a failure waited 60 s)\n", what,
                benchsupport::Percentile(times, 0.5), benchsupport::Percentile(times, 1.0), failures);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!benchsupport::ReadFlags(argc, argv,
                                 {{"--users", [&](const std::string& v) { o.users = std::stoi(v); }},
                                  {"--pages", [&](const std::string& v) { o.pages = std::stoi(v); }},
                                  {"--rounds", [&](const std::string& v) { o.rounds = std::stoi(v); }},
                                  {"--engine", [&](const std::string& v) { o.engine = v; }},
                                  {"--open-seconds", [&](const std::string& v) { o.openSeconds = std::stod(v); }},
                                  {"--app", [&](const std::string& v) { o.app = v; }}},
                                 "bench_held_questions [--users N] [--pages P] [--rounds R] [--engine E] "
                                 "[--open-seconds S] [--app DIR]"))
        return 2;
    if (o.app.empty()) o.app = fs::path(argv[0]).parent_path().parent_path() / "app";
    load::ServerProcess server;
    std::string error;
    bool ready = server.Prepare(o.app, o.engine, error) && server.Launch(error);
    if (ready) {
        load::Waiter first(server.Port());
        ready = first.Start().ok && server.SeedRoom(1, 6, error);
    }
    if (!ready) {
        std::fprintf(stderr, "bench_held_questions: %s\n", error.c_str());
        return 1;
    }
    const int port = server.Port();
    std::vector<std::string> staff;
    for (int u = 0; u < o.users; ++u) staff.push_back("staff" + std::to_string(u));
    load::StepResult bill = load::Started();
    if (server.SeedStaff(1000, staff, error)) {
        load::Waiter admin(port);
        bill = admin.Start();
        if (bill.ok) bill = admin.Login("admin", "admin");
        if (bill.ok) bill = load::BillTable(admin, 1, {{0, "2"}});
    }
    if (!error.empty() || !bill.ok) {
        std::fprintf(stderr, "bench_held_questions: %s%s\n", error.c_str(), bill.failure.c_str());
        return 1;
    }

    int calmFailures = 0, heldFailures = 0;
    const auto calm = Logins(port, o.rounds, calmFailures);

    const size_t total = size_t(o.users) * size_t(o.pages);
    std::vector<std::unique_ptr<load::Waiter>> pages(total);
    std::atomic<size_t> next{0};
    std::atomic<int> open{0}, toldUser{0}, toldServer{0}, failed{0};
    const auto begun = Clock::now();
    const auto stopAt =
        begun + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.openSeconds));
    std::vector<std::thread> openers;
    for (int t = 0; t < 16; ++t)
        openers.emplace_back([&] {
            for (size_t i; Clock::now() < stopAt && (i = next++) < total;) {
                const int user = int(i) % o.users;
                pages[i] = std::make_unique<load::Waiter>(port, "127.0.5." + std::to_string(1 + user));
                load::Waiter& w = *pages[i];
                load::StepResult r = w.Start();
                if (r.ok) r = w.Login(staff[size_t(user)], "");
                if (r.ok) r = load::OpenBillsList(w);
                if (r.ok) r = w.ClickAndLeave("btnDel");
                auto told = [&](const char* text) {
                    return r.messages.size() == 1 && r.messages[0].find(text) != std::string::npos;
                };
                if (r.ok) ++open;
                else if (told("another page first")) ++toldUser;
                else if (told("many questions")) ++toldServer;
                else ++failed;
            }
        });
    for (auto& t : openers) t.join();
    const double opening = std::chrono::duration<double>(Clock::now() - begun).count();
    std::printf(
        "%zu pages of %d users pressed Delete in %.1f s: %d questions left open, %d told to answer another "
        "page first, %d told the server waits on many, %d other (%zu never opened)\n",
        std::min(next.load(), total), o.users, opening, open.load(), toldUser.load(), toldServer.load(), failed.load(),
        total - std::min(next.load(), total));

    const auto held = Logins(port, o.rounds, heldFailures);
    Print("without questions", calm, calmFailures);
    Print("with questions open", held, heldFailures);
    const bool alive = server.Alive();
    pages.clear();
    server.Stop();
    if (!alive) std::printf("the server died during the run\n");
    return alive && calmFailures == 0 && heldFailures == 0 ? 0 : 1;
}
