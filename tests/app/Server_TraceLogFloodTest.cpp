// A guest (and a clerk) that sends what the server refuses, from many addresses, makes the trace
// log grow by a line or two a minute per address, not a line per page and control: clicks and
// values forged for the main form's hidden and disabled controls on page after page, events for
// windows that do not exist, a text that would start a line of its own, and logins past the cap
// of the user's pages. The first line of each kind of an address is still written in full.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "platform/web/ClientLog.h"
#include "tests/app/ServerRoadFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/PgCluster.h"

namespace {

using serverroad::ServerRoadTest;

class TraceLogFlood : public ServerRoadTest {
protected:
    std::filesystem::path LogFile(const load::ServerProcess& server) const {
        return server.Folder() / "files" / "Torvane.LOG";
    }
    // The lines written past the first `before` bytes of the server's trace log.
    std::vector<std::string> LinesAfter(const load::ServerProcess& server, long long before) const {
        std::ifstream in(LogFile(server));
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        std::istringstream split(log.substr(size_t(std::min<long long>(before, log.size()))));
        std::vector<std::string> lines;
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        return lines;
    }
    static long long SizeOf(const std::filesystem::path& file) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        return ec ? 0 : static_cast<long long>(size);
    }
};

TEST_P(TraceLogFlood, AGuestsRefusedInputsWriteALineAMinutePerAddress) {
    constexpr int kAddresses = 24, kLoggingIn = 6;
    constexpr auto kFlood = std::chrono::seconds(3);
    const char* const kHidden[] = {"btnLock", "btnUnlock", "ThemeComboBox", "DatabaseRetry"};
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "MaxLoginsPerUser", 1);
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    const long long before = SizeOf(LogFile(server));
    const auto since = std::chrono::steady_clock::now();

    // Each address opens page after page for a few seconds (past its own cap and the server's,
    // which refuse and end pages too), forges a value and clicks for the hidden and disabled
    // controls of each and an event for a window that is not there; some log in twice as a user
    // whose one page is already taken.
    auto from = [](int a) { return "127.0.6." + std::to_string(a); };
    std::atomic<int> pages{0}, refusedLogins{0};
    std::vector<std::thread> guests;
    for (int a = 1; a <= kAddresses; ++a)
        guests.emplace_back([&, a] {
            for (bool first = true; std::chrono::steady_clock::now() - since < kFlood;) {
                load::Waiter w(server.Port(), from(a));
                if (!w.Start().ok) continue;
                ++pages;
                w.Type(kHidden[0], "typed");
                for (const char* name : kHidden) w.Fire(name, "click");
                w.SendRaw({{"form", 987654321}, {"control", 1}, {"type", "click"}});
                if (a <= kLoggingIn && std::exchange(first, false))
                    for (int i = 0; i < 2; ++i)
                        if (!w.Login("admin", "admin").ok) ++refusedLogins;
            }
        });
    // A text that would start a line of its own, as the first refusal of its address.
    guests.emplace_back([&] {
        load::Waiter w(server.Port(), from(100));
        if (w.Start().ok) w.Fire("btnLock", "click\nForged line " + std::string(5000, 'x'));
    });
    for (auto& t : guests) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    ASSERT_GT(pages, 2 * kAddresses);
    ASSERT_GT(refusedLogins, 0);

    const std::vector<std::string> lines = LinesAfter(server, before);
    auto count = [&](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // The flood is written as the first of a minute of each address in full; the rest is counted
    // (an address whose run crossed a minute of its own may have two).
    const int minutes = 1 + int(seconds / 60);
    EXPECT_LE(count(": the control is hidden, disabled or covered (session "), minutes * (kAddresses + 1));
    const std::string first =
        "Refused value for MainForm.btnLock: the control is hidden, disabled or covered (session ";
    for (int a = 1; a <= kAddresses; ++a) {
        const std::string of = " of " + from(a) + ")";
        EXPECT_LE(count(of), minutes) << from(a);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.rfind(first, 0) == 0 && l.size() == first.size() + 16 + of.size() &&
                                           l.compare(l.size() - of.size(), of.size(), of) == 0;
                                }),
                  1)
            << from(a) << ": its first refusal is not written in full";
    }
    EXPECT_LE(count("Refused a login of admin from "), minutes * kLoggingIn);
    EXPECT_GE(count("Refused a login of admin from "), 1);
    EXPECT_EQ(count("Refused click?Forged line xxx"), 1);
    for (const auto& l : lines) EXPECT_NE(l.rfind("Forged line", 0), 0u) << "a client's text started a line";

    const long long grown = SizeOf(LogFile(server)) - before;
    const double perMinute =
        double(grown) * 60 / seconds;  // the first lines of a minute came at its start: at most this
    std::printf("Trace log: %lld bytes in %.1f s from %d pages on %d addresses: at most %.0f bytes a minute\n", grown,
                seconds, int(pages), kAddresses + 1, perMinute);
    RecordProperty("TraceLogBytesPerMinute", std::to_string(static_cast<long long>(perMinute)));
    EXPECT_LT(perMinute, 1024.0 * 1024);
}

// A logged-in clerk clicks on while the database is away (the PostgreSQL cluster stopped, or the
// SQLite file gone and the session's connection given back): his failed statements (the list's
// whole SQL, its day totals, the server's own message) are written as any client's lines are,
// the first of a minute in full on one line, the rest counted.
TEST_P(TraceLogFlood, ALoggedInClerksFailedStatementsWriteALineAMinute) {
    constexpr int kRounds = 150;  // the list and Delete: a connection of the machine's ports each
    const bool postgres = GetParam() == "postgres";
    std::optional<testsupport::PgCluster> cluster;
    if (postgres) {
        cluster.emplace(20);
        ASSERT_TRUE(cluster->running()) << cluster->failure();
    }
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "ConnectionIdleSeconds", 1);
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    ASSERT_TRUE(server.SeedStaff(20, {"clerk"}, error)) << error;
    load::Waiter clerk(server.Port(), "127.0.7.1");
    load::StepResult r = clerk.Start();
    if (r.ok) r = clerk.Login("clerk", "");
    if (r.ok) r = load::OpenBillsList(clerk);
    ASSERT_TRUE(r.ok) << serverroad::Shown(r);

    const long long before = SizeOf(LogFile(server));
    if (postgres) {
        cluster.reset();
    } else {
        for (const char* file : {"Torvane.db", "Torvane.db-wal", "Torvane.db-shm"})
            std::filesystem::remove(server.Folder() / "files" / file);
        // Until the sweep took back the session's connection, idle for a second, the list still
        // reads the open file.
        ASSERT_TRUE(testsupport::Eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                return !clerk.Click("btnFind").messages.empty();
            },
            std::chrono::seconds(60)));
    }
    int refused = 0;
    for (int round = 0; round < kRounds; ++round)
        for (const char* button : {"btnFind", "btnDel"})
            if (!clerk.Click(button).messages.empty()) ++refused;
    ASSERT_GT(refused, kRounds / 2);

    const std::vector<std::string> lines = LinesAfter(server, before);
    for (const auto& l : lines) {
        EXPECT_LE(l.size(), web::ClientLog::kLongestLine + 3) << l;
        EXPECT_TRUE(!l.empty() && !std::isspace(static_cast<unsigned char>(l[0]))) << "a line of its own: " << l;
    }
    // A line for each kind of the clerk's minute: a failed statement, a control it disabled.
    EXPECT_LE(lines.size(), 4u) << testing::PrintToString(lines);
    // The failed statements' line is there, with the engine's own words for the failure.
    const std::string failure = postgres ? "Cannot connect to the database server: " : "Cannot open database ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(failure) != std::string::npos; }))
        << "no line names the failure: " << testing::PrintToString(lines);
    const long long grown = SizeOf(LogFile(server)) - before;
    std::printf("Trace log: %lld bytes from %d clicks of a logged-in clerk while the database is away\n", grown,
                2 * kRounds);
    RecordProperty("TraceLogBytes", std::to_string(grown));
    EXPECT_LT(grown, 4096);
}

TORVANE_SERVER_ENGINES(TraceLogFlood);

}  // namespace
