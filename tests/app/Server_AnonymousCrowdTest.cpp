// A crowd of pages nobody logs into costs the server no database connection: the staged
// TorvaneWeb, started with a small limit of open files (SQLite) or on a login whose
// connections the database server caps (PostgreSQL), holds more such pages than the limit
// and still lets a waiter log in, bill a table and print its receipt. While the database
// server is full, a new page says so and tries again instead of offering a new connection.
// With the server full, or its pages nobody logged into holding their share, a page of the client
// holding most gives way, the one a person left alone longest: a guest's pages from as many addresses
// as it likes, clicked once and then only polled, make room for the staff, and a waiter typing at
// the login keeps the place, and a flood from a few addresses turns over its own pages while
// waiters pause at the login. The refused and ended pages write a line per address to the trace
// log, not one per page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"
#include "tests/support/Eventually.h"

namespace {

using serverroad::ServerRoadTest;

class AnonymousCrowd : public ServerRoadTest {
protected:
    // Starts the server with caps high enough for the crowd (it all comes from one address).
    // connectionIdleSeconds: how long the server keeps a connection nobody uses (0: its default).
    void Launch(load::ServerProcess& server, unsigned long openFiles = 0, int connectionIdleSeconds = 0) {
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Sessions", "MaxAnonymousPerAddress", 1000);
        if (connectionIdleSeconds) WriteIniValue("Sessions", "ConnectionIdleSeconds", connectionIdleSeconds);
        server.SetOpenFilesLimit(openFiles);
        ASSERT_TRUE(server.Launch(error)) << error;
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
        ASSERT_TRUE(server.SeedRoom(2, serverroad::kItems, error)) << error;
    }
    // Starts the server with the given caps on sessions and on pages per address, and the
    // proxies it believes (none when empty).
    void LaunchCapped(load::ServerProcess& server, int sessions, int perAddress, const std::string& proxies = {}) {
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
        InitLibraryPaths(server.Folder().string() + "/");
        WriteIniValue("Sessions", "MaxSessions", sessions);
        WriteIniValue("Sessions", "MaxAnonymousPerAddress", perAddress);
        if (!proxies.empty()) WriteIniValue("Http", "TrustedProxies", proxies);
        ASSERT_TRUE(server.Launch(error)) << error;
    }
    // Pages that load the main form and are left at the login; each closes its own socket.
    static void OpenPages(load::ServerProcess& server, int pages) {
        for (int i = 0; i < pages; ++i) {
            load::Waiter page(server.Port());
            load::StepResult r = page.Start();
            ASSERT_TRUE(r.ok) << "page " << i << ": " << r.failure;
            ASSERT_TRUE(r.messages.empty()) << "page " << i << ": " << r.messages.front();
        }
    }
    static void WaiterBillsAndPrints(load::Waiter& w) {
        load::StepResult r = w.Start();
        if (r.ok) r = w.Login("admin", "admin");
        if (r.ok) r = load::WalkRoad(w, 1, {{0, "2"}, {1, "1"}});
        EXPECT_TRUE(r.ok) << r.failure;
    }
    static constexpr const char* kProxy = "127.0.9.1";
    // A capped server behind kProxy, with staff without any administrative flag and without a
    // password: waiter10 ... waiter13.
    void LaunchStaffed(load::ServerProcess& server, int sessions, int perAddress) {
        LaunchCapped(server, sessions, perAddress, kProxy);
        if (HasFatalFailure()) return;
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
        std::string error;
        ASSERT_TRUE(server.SeedStaff(9, {"waiter10", "waiter11", "waiter12", "waiter13"}, error)) << error;
    }
    static std::string TraceLog(const load::ServerProcess& server) {
        std::ifstream in(server.Folder() / "files" / "Torvane.LOG");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_P(AnonymousCrowd, MorePagesThanTheLimitAndAWaiterStillPrints) {
    if (GetParam() == "sqlite") {
        // Before, each page held the database file and its log open: 64 descriptors gave out
        // after about 30 pages.
        constexpr unsigned long kOpenFiles = 64;
        load::ServerProcess server;
        Launch(server, kOpenFiles);
        if (HasFatalFailure()) return;
        OpenPages(server, 3 * kOpenFiles);
        if (HasFatalFailure()) return;
        load::Waiter w(server.Port());
        WaiterBillsAndPrints(w);
        EXPECT_NE(TraceLog(server).find("Open files: 64 (hard limit 64)"), std::string::npos);
        return;
    }
    // A login of the test's own that the database server lets hold 4 connections at once.
    testsupport::PgTestDatabase su;
    auto admin = db::Connection::openPostgres(su.params());
    const std::string role = "torvane_crowd_" + std::to_string(::getpid());
    admin->execute("CREATE ROLE " + role + " LOGIN CREATEDB CONNECTION LIMIT 4");
    {
        load::ServerProcess server;
        server.UsePgLogin(role);
        Launch(server, 0, 1);
        if (!HasFatalFailure()) OpenPages(server, 20);
        load::Waiter w(server.Port());
        if (!HasFatalFailure()) WaiterBillsAndPrints(w);
        // Between its events the waiter's session holds no connection, and the server closes
        // what it kept idle after a second.
        auto connectionsOfTheLogin = [&] {
            return admin->queryValue("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + role + "'").toInt();
        };
        for (int i = 0; i < 500 && connectionsOfTheLogin() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(connectionsOfTheLogin(), 0);

        // The login's slots all taken by others: a new page still shows (it shares the firm the
        // pages before it read, for a few seconds); its login is told the database is busy, is
        // not offered the connection wizard, and goes through once a slot is free again.
        std::vector<std::unique_ptr<db::Connection>> held;
        try {
            while (held.size() < 5) held.push_back(server.OpenDatabase());
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("too many connections"), std::string::npos) << e.what();
        }
        EXPECT_EQ(held.size(), 4u);
        load::Waiter late(server.Port());
        load::StepResult r = late.Start();
        EXPECT_TRUE(r.ok) << r.failure;
        EXPECT_TRUE(r.questions.empty());
        // Only when the shared reading has expired (a slow run) does the page itself wait.
        for (const std::string& m : r.messages)
            EXPECT_EQ(m, "The database is busy at the moment. The page tries again in a few seconds.");
        r = late.Login("admin", "admin");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages,
                  std::vector<std::string>{"The database is busy at the moment. Please try again in a few seconds."});
        EXPECT_TRUE(r.questions.empty());
        held.clear();
        r = late.Login("admin", "admin");
        EXPECT_TRUE(r.ok) << r.failure;
    }
    admin->execute("DROP ROLE " + role);
}

// A new page from `from` (each 127.x.y.z is another client to the server) that sends nothing
// after its session was made, as a page opened in bulk; whether the server made one.
bool OpenBarePage(int port, const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    bool made = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
        a.sin_port = htons(uint16_t(port));
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        const std::string request =
            "POST /api/start HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            std::string reply;
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, size_t(n));
            made = reply.rfind("HTTP/1.1 200", 0) == 0;
        }
    }
    ::close(fd);
    return made;
}

// A guest's device opens pages without pause from many addresses, each below its own cap, while
// the server is full: the waiter's page with its login window open, where the waiter types,
// keeps its place and logs in.
TEST_P(AnonymousCrowd, APageWithItsLoginWindowOpenKeepsItsPlaceWhileManyAddressesOpenPages) {
    load::ServerProcess server;
    LaunchCapped(server, 40, 10);
    if (HasFatalFailure()) return;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    load::Waiter w(server.Port());
    load::StepResult r = w.Start();
    if (r.ok) r = w.Click("btnLogin");
    ASSERT_TRUE(r.ok && w.Has("XUserName")) << r.failure;
    // While the waiter types: 12 addresses, several times the server's room in pages, opened a
    // few times faster for its size than a guest's device could fill a server of 1,000 places.
    std::atomic<int> made{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> guests;
    for (int g = 0; g < 3; ++g)
        guests.emplace_back([&, g] {
            for (int i = 0; i < 60; ++i) {
                if (OpenBarePage(server.Port(), "127.0.3." + std::to_string(1 + (g * 60 + i) % 12))) ++made;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
    std::string typed;
    std::thread typing([&] {
        // The name typed a letter at a time: the page sends what was typed after each pause.
        while (!done && r.ok) {
            typed = typed.size() < 5 ? typed + "admin"[typed.size()] : "";
            r = w.Fire("XUserName", "change", load::json::object(), {{"XUserName", typed}});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (auto& t : guests) t.join();
    done = true;
    typing.join();
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_GT(made, 120);
    r = w.Login("admin", "admin");
    EXPECT_TRUE(r.ok) << r.failure;
}

// The staff the restaurant's proxy forwards (each with its own X-Forwarded-For) and the staff on
// the restaurant's own network get in, while a guest fills the server from 12 addresses and from
// behind the proxy with pages carrying forged clicks (and the real login button pressed on half
// of them), and keeps every page it can alive: three waiters, the administrator, and a tablet
// whose page reloads.
TEST_P(AnonymousCrowd, StaffGetInWhileAGuestKeepsTheServerFullOfClickedPages) {
    constexpr int kSessions = 100, kPerAddress = 10, kGuests = 13;
    const std::string proxy = kProxy;
    load::ServerProcess server;
    LaunchStaffed(server, kSessions, kPerAddress);
    if (HasFatalFailure()) return;
    // The tablet logged in before the guest came.
    load::Waiter tablet(server.Port(), "127.0.5.5");
    load::StepResult r = tablet.Start();
    if (r.ok) r = tablet.Login("waiter13", "");
    ASSERT_TRUE(r.ok) << r.failure;

    // The guest: each of its addresses opens pages up to its cap, forges a click on each (and
    // presses the real login button on every other one), and goes round them again and again:
    // a page the server ended is opened anew.
    std::atomic<bool> stop{false};
    std::atomic<int> pagesOpened{0};
    std::vector<std::thread> guests;
    for (int g = 0; g < kGuests; ++g)
        guests.emplace_back([&, g] {
            const bool proxied = g == kGuests - 1;
            std::vector<std::unique_ptr<load::Waiter>> pages(kPerAddress);
            while (!stop) {
                for (int i = 0; i < kPerAddress && !stop; ++i) {
                    auto& page = pages[i];
                    const load::json forged = {{"form", 0}, {"control", 0}, {"type", "click"}};
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (page && page->SendRaw(forged).ok) continue;
                    page = std::make_unique<load::Waiter>(server.Port(),
                                                          proxied ? proxy : "127.0.3." + std::to_string(1 + g));
                    if (proxied) page->ForwardFor("198.51.100.7");
                    if (!page->Start().ok) {
                        page.reset();
                        continue;
                    }
                    ++pagesOpened;
                    page->SendRaw(forged);
                    if (i % 2) page->Click("btnLogin");
                }
            }
        });
    // Until the guest holds the server full: its addresses have opened more pages than it holds.
    for (int i = 0; i < 300 && pagesOpened < kGuests * kPerAddress; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(pagesOpened, kSessions);

    // The staff, each timed from the page's load to the end of the login.
    struct Staff {
        const char* who;
        std::string from, forwardedFor, user, password;
    };
    const Staff staff[] = {
        {"a waiter on the restaurant's network", "127.0.5.1", "", "waiter10", ""},
        {"a waiter through the proxy", proxy, "192.0.2.11", "waiter11", ""},
        {"another waiter through the proxy", proxy, "10.1.2.3, 192.0.2.12", "waiter12", ""},
        {"the administrator", "127.0.5.4", "", "admin", "admin"},
    };
    std::vector<std::unique_ptr<load::Waiter>> in;
    auto within = [](const char* who, std::chrono::steady_clock::time_point since) {
        EXPECT_LT(std::chrono::steady_clock::now() - since, std::chrono::seconds(30)) << who;
    };
    for (const Staff& s : staff) {
        const auto since = std::chrono::steady_clock::now();
        in.push_back(std::make_unique<load::Waiter>(server.Port(), s.from));
        if (!s.forwardedFor.empty()) in.back()->ForwardFor(s.forwardedFor);
        r = in.back()->Start();
        if (r.ok) r = in.back()->Login(s.user, s.password);
        EXPECT_TRUE(r.ok) << s.who << ": " << r.failure;
        within(s.who, since);
    }
    const auto since = std::chrono::steady_clock::now();
    r = tablet.Reload();
    if (r.ok) r = tablet.Login("waiter13", "");
    EXPECT_TRUE(r.ok) << "the tablet: " << r.failure;
    within("the tablet", since);
    stop = true;
    for (auto& t : guests) t.join();
}

// A guest holds pages from as many addresses as it likes: directly, and behind the restaurant's
// proxy as IPv4 clients or as the addresses of one IPv6 /64. It gives each page one real click
// (the main form's login button) and then only polls it, and opens anew each page the server
// ends. Two waiters, the administrator and a tablet whose page reloads get in at their first try,
// each within a few seconds.
TEST_P(AnonymousCrowd, StaffGetInWhileAGuestHoldsClickedPagesFromManyAddresses) {
    constexpr int kSessions = 40, kPerAddress = 10, kThreads = 4, kPagesEach = 12;
    const std::string proxy = kProxy;
    load::ServerProcess server;
    LaunchStaffed(server, kSessions, kPerAddress);
    if (HasFatalFailure()) return;
    // An address of a pattern: "#" is the page's or the person's number.
    auto address = [](std::string pattern, int n) { return pattern.replace(pattern.find('#'), 1, std::to_string(n)); };
    struct Crowd {
        const char* what;
        bool proxied;       // the guest and the staff come through the proxy, named by X-Forwarded-For
        std::string guest;  // the guest's address for each page
        std::string staff;  // each person's own
        // Of the guest's pages at its first round: at least as many clicked, and at most as many
        // still open after it (0: not counted).
        int pagesClicked, mostOpen;
    };
    // By the /64's turn the earlier crowds' pages, one of each address, hold the places of pages
    // nobody logged into: a page of the /64, which holds more than any of them, gives way to each
    // new one of its own. It holds one page then, and one more for each of its pages whose event
    // ran (the other threads' clicks) when its new page came: at most kThreads. Counted apart, or
    // not counted with its newcomer, it would take the others' places up to its cap, kPerAddress.
    const Crowd crowds[] = {
        {"directly from many addresses", false, "127.0.3.#", "127.0.5.#", kThreads * kPagesEach, 0},
        {"through the proxy from many IPv4 addresses", true, "198.51.100.#", "192.0.2.#", kThreads * kPagesEach, 0},
        {"through the proxy from one IPv6 /64", true, "2001:db8:1:2::#", "2001:db8:7:#::1", 1, kThreads},
    };
    static_assert(kThreads < kPerAddress);
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        auto open = [&](const std::string& from) {
            auto page = std::make_unique<load::Waiter>(server.Port(), crowd.proxied ? proxy : from);
            if (crowd.proxied) page->ForwardFor(from);
            return page;
        };
        // The tablet logged in before the guest came.
        auto tablet = open(address(crowd.staff, 9));
        load::StepResult r = tablet->Start();
        if (r.ok) r = tablet->Login("waiter13", "");
        ASSERT_TRUE(r.ok) << r.failure;

        std::atomic<bool> stop{false};
        std::atomic<int> clicked{0};
        std::vector<std::vector<std::unique_ptr<load::Waiter>>> pages(kThreads);
        // One round of a guest's thread over its pages: each still open is polled, each the
        // server ended is opened anew and clicked.
        auto round = [&](int t, bool first) {
            pages[t].resize(kPagesEach);
            for (int i = 0; i < kPagesEach && !stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                auto& page = pages[t][i];
                if (page && page->Poll()) continue;
                page = open(address(crowd.guest, 1 + t * kPagesEach + i));
                if (page->Start().ok && page->Click("btnLogin").ok && page->Has("XUserName")) {
                    if (first) ++clicked;
                } else {
                    page.reset();
                }
            }
        };
        std::vector<std::thread> guest;
        for (int t = 0; t < kThreads; ++t) guest.emplace_back([&, t] { round(t, true); });
        for (auto& t : guest) t.join();
        guest.clear();
        EXPECT_GE(clicked, crowd.pagesClicked);
        if (crowd.mostOpen) {
            int stillOpen = 0;
            for (auto& thread : pages)
                for (auto& page : thread) stillOpen += page && page->Poll();
            std::printf("%s: %d of the guest's pages open after its first round\n", crowd.what, stillOpen);
            EXPECT_GE(stillOpen, 1);
            EXPECT_LE(stillOpen, crowd.mostOpen);
        }
        for (int t = 0; t < kThreads; ++t)
            guest.emplace_back([&, t] {
                while (!stop) round(t, false);
            });

        struct Staff {
            const char* who;
            std::string user, password;
        };
        const Staff staff[] = {
            {"a waiter", "waiter10", ""}, {"another waiter", "waiter11", ""}, {"the administrator", "admin", "admin"}};
        std::vector<std::unique_ptr<load::Waiter>> in;
        auto timed = [&](const char* who, const std::function<load::StepResult()>& getIn) {
            const auto since = std::chrono::steady_clock::now();
            const load::StepResult got = getIn();
            const auto took = std::chrono::steady_clock::now() - since;
            EXPECT_TRUE(got.ok) << who << ": " << serverroad::Shown(got);
            EXPECT_LT(took, std::chrono::seconds(30)) << who;
            std::printf("%s: %s in %lld ms\n", crowd.what, who,
                        (long long)std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        };
        for (size_t k = 0; k < std::size(staff); ++k)
            timed(staff[k].who, [&] {
                in.push_back(open(address(crowd.staff, int(k) + 1)));
                load::StepResult got = in.back()->Start();
                return got.ok ? in.back()->Login(staff[k].user, staff[k].password) : got;
            });
        timed("the tablet", [&] {
            load::StepResult got = tablet->Reload();
            return got.ok ? tablet->Login("waiter13", "") : got;
        });
        stop = true;
        for (auto& t : guest) t.join();
    }
}

// A guest opens pages without pause from a few addresses, many times the server's places, while
// waiters type their names at the login and pause (looking up the password) before they log in:
// the guest's pages give way to one another, and every waiter gets in, at the default places and
// at a small server's.
TEST_P(AnonymousCrowd, WaitersWhoPauseAtTheLoginGetInWhileAFewAddressesFlood) {
    struct Case {
        int sessions, addresses;
    } cases[] = {{1000, 9}, {10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sessions) + " places, " + std::to_string(c.addresses) + " addresses");
        load::ServerProcess server;
        LaunchStaffed(server, c.sessions, 100);
        if (HasFatalFailure()) return;
        std::atomic<bool> stop{false};
        std::atomic<int> made{0};
        std::vector<std::thread> guest;
        for (int t = 0; t < 4; ++t)
            guest.emplace_back([&, t] {
                for (int i = t; !stop; i += 4)
                    if (OpenBarePage(server.Port(), "127.0.3." + std::to_string(1 + i % c.addresses))) ++made;
            });
        for (int i = 0; i < 600 && made < c.sessions; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto since = std::chrono::steady_clock::now();
        const int before = made;
        const int pauses[] = {1, 3};  // seconds
        std::vector<load::StepResult> got(std::size(pauses));
        std::vector<std::thread> waiters;
        for (size_t k = 0; k < std::size(pauses); ++k)
            waiters.emplace_back([&, k] {
                const std::string name = "waiter1" + std::to_string(k);
                load::Waiter w(server.Port(), "127.0.5." + std::to_string(1 + k));
                load::StepResult& r = got[k];
                r = w.Start();
                if (r.ok) r = w.Click("btnLogin");
                if (r.ok) r = w.Fire("XUserName", "change", load::json::object(), {{"XUserName", name}});
                // The pause lasts its seconds and, however slow a busy machine makes the flood,
                // until the flood opened twice the server's places after the name was typed.
                const int typedAt = made;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(pauses[k]);
                testsupport::Eventually(
                    [&] { return std::chrono::steady_clock::now() >= until && made - typedAt > 2 * c.sessions; },
                    std::chrono::seconds(60));
                if (r.ok) r = w.Login(name, "");
            });
        for (auto& t : waiters) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        stop = true;
        for (auto& t : guest) t.join();
        std::printf("%d places, %d addresses: %.0f pages a second while the waiters logged in\n", c.sessions,
                    c.addresses, (made - before) / seconds);
        EXPECT_GT(made - before, 2 * c.sessions);  // the guest's pages turned over while they paused
        for (size_t k = 0; k < std::size(pauses); ++k)
            EXPECT_TRUE(got[k].ok) << "paused " << pauses[k] << " s: " << serverroad::Shown(got[k]);
    }
}

// A flood of pages from 12 addresses, past the cap of each and the server's: each address that
// had pages refused or ended gets one line of each in the trace log, none on the standard error.
TEST_P(AnonymousCrowd, AFloodOfPagesWritesALinePerAddressToTheTraceLog) {
    load::ServerProcess server;
    LaunchCapped(server, 40, 4);
    if (HasFatalFailure()) return;
    std::map<std::string, int> refused;
    int made = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string from = "127.0.4." + std::to_string(1 + i / 6 % 12);  // six at a time
        if (OpenBarePage(server.Port(), from)) ++made;
        else ++refused[from];
    }
    EXPECT_GT(made, 40);            // more than the server holds: pages gave way
    ASSERT_FALSE(refused.empty());  // addresses past their own cap
    const std::string log = TraceLog(server);
    auto lines = [&](const std::string& start) {
        int n = 0;
        for (size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) ++n;
        return n;
    };
    for (const auto& [from, n] : refused) EXPECT_EQ(lines("Refused a new session for " + from + ":"), 1) << from;
    int ended = 0;
    for (int a = 1; a <= 12; ++a) {
        const int n = lines("Ended a page of 127.0.4." + std::to_string(a) + " ");
        EXPECT_LE(n, 1);
        ended += n;
    }
    EXPECT_GT(ended, 0);
    std::ifstream out(server.Folder() / "server.out");
    const std::string said((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(said.find("Refused a new session"), std::string::npos);
    EXPECT_EQ(said.find("Ended a page"), std::string::npos);
}

TORVANE_SERVER_ENGINES(AnonymousCrowd);

}  // namespace
