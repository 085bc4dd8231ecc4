// The database server restarts under a running TorvaneWeb: the staged server talks to
// PostgreSQL through a relay of the test's own, which drops every connection (as a restart
// does) and refuses new ones for a while (an outage). A logged-in waiter goes on without a
// reload or a new login; during the outage a new page is told the database cannot be reached
// and is never offered the connection wizard, and no box shows the driver's own text. An idle
// logged-in session holds no connection meanwhile.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::Shown;

// A TCP relay on loopback to one port.
class Relay {
public:
    explicit Relay(int target) : target_(target) { Up(); }
    ~Relay() {
        Down();
        Cut();
        for (auto& t : pipes_) t.join();
    }
    int Port() const { return port_; }
    // Listens (again, on the same port) and relays what comes.
    void Up() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a = Loopback(port_);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0)
            throw std::runtime_error("relay cannot listen");
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        listening_ = true;
        acceptor_ = std::thread([this] { Accept(); });
    }
    // Stops listening: new connections are refused, as by a server that is down.
    void Down() {
        if (!listening_) return;
        listening_ = false;
        acceptor_.join();
        ::close(listener_);
    }
    // Drops every relayed connection, as a restarting server does.
    void Cut() {
        std::lock_guard<std::mutex> lock(m_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    void Accept() {
        while (listening_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = Loopback(target_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(m_);
            open_.push_back(client);
            open_.push_back(server);
            pipes_.emplace_back([this, client, server] { Pipe(client, server); });
        }
    }
    void Pipe(int a, int b) {
        char buf[16384];
        for (;;) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) break;
            bool done = false;
            for (int i = 0; i < 2 && !done; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                done = n <= 0 || ::write(p[1 - i].fd, buf, size_t(n)) != n;
            }
            if (done) break;
        }
        std::lock_guard<std::mutex> lock(m_);
        std::erase(open_, a);
        std::erase(open_, b);
        ::close(a);
        ::close(b);
    }

    int target_, port_ = 0, listener_ = -1;
    std::atomic<bool> listening_{false};
    std::thread acceptor_;
    std::mutex m_;
    std::vector<int> open_;
    std::vector<std::thread> pipes_;
};

bool ShowsDriverText(const load::StepResult& r) {
    for (const std::string& m : r.messages)
        for (const char* raw : {"server closed", "could not connect", "Connection refused", "terminating connection",
                                "SSL", "FATAL", "connection to server"})
            if (m.find(raw) != std::string::npos) return true;
    return false;
}

TEST(ServerDatabaseRestart, ALoggedInWaiterGoesOnAndANewPageWaitsWithoutTheWizard) {
    TORVANE_PG_OR_SKIP();
    testsupport::PgTestDatabase probe;  // for the cluster's address
    Relay relay(std::stoi(probe.param("port").empty() ? "5432" : probe.param("port")));

    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), "postgres", error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Connection", "Host", "127.0.0.1:" + std::to_string(relay.Port()));
    WriteIniValue("Sessions", "ConnectionIdleSeconds", 1);
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    ASSERT_TRUE(server.SeedRoom(3, serverroad::kItems, error)) << error;
    auto direct = server.OpenDatabase();
    auto serverConnections = [&] {
        return direct
            ->queryValue(
                "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                "AND application_name = 'TorvaneWeb' AND pid <> pg_backend_pid()")
            .toInt();
    };

    load::Waiter waiter(server.Port());
    load::StepResult r = waiter.Start();
    if (r.ok) r = waiter.Login("admin", "admin");
    if (r.ok) r = load::WalkRoad(waiter, 1, {{0, "2"}});
    ASSERT_TRUE(r.ok) << Shown(r);

    // Idle, the waiter's session gives its connection back (the sweep runs every 5 s).
    for (int i = 0; i < 100 && serverConnections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(serverConnections(), 0);
    r = load::WalkRoad(waiter, 2, {{1, "1"}});
    EXPECT_TRUE(r.ok && r.messages.empty()) << Shown(r);

    // A restart drops every connection: the waiter goes on as if nothing happened.
    relay.Cut();
    r = load::WalkRoad(waiter, 3, {{2, "3"}});
    EXPECT_TRUE(r.ok && r.messages.empty()) << Shown(r);

    // An outage: a new page waits and retries, its login is told the database cannot be
    // reached; no question, no wizard, no driver's text anywhere.
    relay.Down();
    relay.Cut();
    load::Waiter late(server.Port());
    r = late.Start();
    EXPECT_TRUE(r.ok) << Shown(r);
    EXPECT_TRUE(r.questions.empty()) << Shown(r);
    for (const std::string& m : r.messages)
        EXPECT_EQ(m, "The database cannot be reached at the moment. The page tries again in a few seconds.");
    r = late.Login("admin", "admin");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.messages,
        std::vector<std::string>{"The database cannot be reached at the moment. Please try again in a few seconds."})
        << Shown(r);
    EXPECT_TRUE(r.questions.empty()) << Shown(r);
    EXPECT_FALSE(late.HasWindow("SelectNewConnectionForm"));
    // The logged-in waiter's action during the outage says so in words of its own.
    r = load::OpenTableBill(waiter, 1);
    EXPECT_FALSE(ShowsDriverText(r)) << Shown(r);

    // The database is back: both go on, without a reload.
    relay.Up();
    r = late.Login("admin", "admin");
    EXPECT_TRUE(r.ok) << Shown(r);
    r = load::WalkRoad(waiter, 1, {{3, "1"}});
    EXPECT_TRUE(r.ok && r.messages.empty()) << Shown(r);

    std::ifstream log(server.Folder() / "files" / "Torvane.LOG");
    const std::string trace(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(trace.find("Database server connections: at most 64 at once"), std::string::npos);
}

}  // namespace
