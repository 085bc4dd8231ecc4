// Questions left open and a flood of wrong logins on a PostgreSQL cluster of 30 connections: two
// members of staff with default rights leave "Bill number (n) will be deleted. Are you sure?"
// unanswered on as many pages as they may, and a crowd of machines types wrong passwords. The
// administrator still logs in at once, another program still connects to the cluster, and the
// server never holds more connections than its bound, which is what the cluster allowed it.
#include <libpq-fe.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>

#include "tests/app/ServerRoadFixture.h"
#include "tests/support/PgCluster.h"

namespace {

using serverroad::Shown;

// One number from a superuser's connection of the test's own.
long long AskCluster(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const long long n =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

// The most connections the program's login held at once while it ran, sampled every few
// milliseconds on a connection of its own. A count is taken when two samples in a row show it:
// a backend whose client has just closed it lingers a moment while it exits.
class ConnectionWatch {
public:
    ConnectionWatch(const std::string& conninfo, const std::string& login)
        : conn_(PQconnectdb(conninfo.c_str())), login_(login) {
        thread_ = std::thread([this] {
            long long last = 0;
            while (!stop_) {
                const long long n =
                    AskCluster(conn_, "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + login_ + "'");
                most_ = std::max(most_.load(), std::min(n, last));
                last = n;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ConnectionWatch() {
        stop_ = true;
        thread_.join();
        PQfinish(conn_);
    }
    long long Most() const { return most_; }

private:
    PGconn* conn_;
    std::string login_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> most_{0};
    std::thread thread_;
};

// The highest bound the server logged after asking the cluster what it allows (it asks again
// each time its pool has emptied); -1 when it logged none.
long long LoggedBound(const load::ServerProcess& server) {
    std::ifstream log(server.Folder() / "files" / "Torvane.LOG");
    const std::string trace(std::istreambuf_iterator<char>(log), {});
    static const std::regex kLine(R"(the server allows this program \d+ now \(at most (\d+) at once\))");
    long long most = -1;
    for (std::sregex_iterator m(trace.begin(), trace.end(), kLine), end; m != end; ++m)
        most = std::max(most, std::stoll((*m)[1]));
    return most;
}

TEST(ServerHeldQuestions, TheAdministratorAndOtherClientsGetInWhileQuestionsWaitAndWrongLoginsFlood) {
    TORVANE_PG_OR_SKIP();  // the PostgreSQL tests run: this one starts a cluster of its own
    constexpr int kClusterConnections = 30;
    testsupport::PgCluster cluster(kClusterConnections);
    if (!cluster.running()) GTEST_SKIP() << cluster.failure();
    PGconn* su = PQconnectdb(cluster.conninfo().c_str());
    ASSERT_EQ(PQstatus(su), CONNECTION_OK) << PQerrorMessage(su);
    const std::string login = "torvane_app", otherLogin = "report_tool";
    PQclear(PQexec(su, ("CREATE ROLE " + login + " LOGIN CREATEDB").c_str()));
    PQclear(PQexec(su, ("CREATE ROLE " + otherLogin + " LOGIN").c_str()));
    {
        load::ServerProcess server;
        server.UsePgLogin(login);
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), "postgres", error)) << error;
        ASSERT_TRUE(server.Launch(error)) << error;
        {
            load::Waiter first(server.Port());
            ASSERT_TRUE(first.Start().ok);
        }
        ASSERT_TRUE(server.SeedRoom(1, serverroad::kItems, error)) << error;
        ASSERT_TRUE(server.SeedStaff(20, {"staff21", "staff22"}, error)) << error;
        {
            // A bill without payments, which a member of staff may delete.
            load::Waiter admin(server.Port());
            load::StepResult r = admin.Start();
            if (r.ok) r = admin.Login("admin", "admin");
            if (r.ok) r = load::BillTable(admin, 1, {{0, "2"}});
            ASSERT_TRUE(r.ok) << Shown(r);
        }
        ConnectionWatch watch(cluster.conninfo(), login);
        auto otherClientConnects = [&](const std::string& when) {
            PGconn* other = PQconnectdb((cluster.conninfo() + " user=" + otherLogin).c_str());
            EXPECT_EQ(PQstatus(other), CONNECTION_OK) << when << ": " << PQerrorMessage(other);
            PQfinish(other);
        };
        auto administratorLogsIn = [&](const std::string& when) {
            load::Waiter admin(server.Port(), "127.0.0.2");
            load::StepResult r = admin.Start();
            if (r.ok) r = admin.Login("admin", "admin");
            EXPECT_TRUE(r.ok && r.messages.empty()) << when << ": " << Shown(r);
        };

        // Waves of wrong passwords from many machines, each new to the login throttle, pressed
        // at once while the administrator logs in and another program connects (the pages stay
        // below the server's 1,000).
        constexpr int kGuessers = 64, kWaves = 6;
        for (int wave = 0; wave < kWaves; ++wave) {
            const std::string when = "wave " + std::to_string(wave) + " of wrong logins";
            std::vector<std::unique_ptr<load::Waiter>> guessers(kGuessers);
            auto eachGuesser = [&](const std::function<void(load::Waiter&)>& step) {
                std::vector<std::thread> threads;
                for (int t = 0; t < kGuessers; ++t) threads.emplace_back([&, t] { step(*guessers[t]); });
                for (auto& t : threads) t.join();
            };
            for (int t = 0; t < kGuessers; ++t)
                guessers[t] = std::make_unique<load::Waiter>(
                    server.Port(), "127.1." + std::to_string(t) + "." + std::to_string(wave + 1));
            eachGuesser([](load::Waiter& g) {
                if (g.Start().ok) g.Click("btnLogin");
            });
            load::Waiter admin(server.Port(), "127.0.0.2");
            ASSERT_TRUE(admin.Start().ok);
            ASSERT_TRUE(admin.Click("btnLogin").ok);
            std::thread guessing([&] {
                eachGuesser([](load::Waiter& g) {
                    g.Click("btnOk", {{"XUserName", "admin"}, {"XPassword", "guess"}});
                });
            });
            std::thread other([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                otherClientConnects("another program during the " + when);
            });
            load::StepResult r = admin.Login("admin", "admin");
            EXPECT_TRUE(r.ok && r.messages.empty()) << "the administrator during the " << when << ": " << Shown(r);
            guessing.join();
            other.join();
        }

        // Twenty pages each (the cap per user), every one pressing Delete: a user's first three
        // leave the question open, and each of the others is told to answer those first.
        constexpr int kPagesPerUser = 20, kQuestionsPerUser = 3;
        std::vector<std::unique_ptr<load::Waiter>> pages(2 * kPagesPerUser);
        std::vector<std::string> failures(pages.size());
        std::atomic<int> questions[2] = {0, 0}, told[2] = {0, 0};
        std::atomic<size_t> next{0};
        std::vector<std::thread> openers;
        for (int t = 0; t < 8; ++t)
            openers.emplace_back([&] {
                for (size_t i; (i = next++) < pages.size();) {
                    pages[i] = std::make_unique<load::Waiter>(server.Port());
                    load::Waiter& w = *pages[i];
                    load::StepResult r = w.Start();
                    if (r.ok) r = w.Login("staff" + std::to_string(21 + int(i) % 2), "");
                    if (r.ok) r = load::OpenBillsList(w);
                    if (!r.ok) {
                        failures[i] = Shown(r);
                        continue;
                    }
                    r = w.ClickAndLeave("btnDel");
                    if (r.ok && r.questions.front().find("will be deleted") != std::string::npos) ++questions[i % 2];
                    else if (!r.ok && r.messages.size() == 1 &&
                             r.messages[0].find("Answer the question open on another page first") != std::string::npos)
                        ++told[i % 2];
                    else failures[i] = Shown(r);
                }
            });
        for (auto& t : openers) t.join();
        for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(failures[i], "") << "page " << i;
        for (int user = 0; user < 2; ++user) {
            EXPECT_EQ(questions[user].load(), kQuestionsPerUser) << "staff" << 21 + user;
            EXPECT_EQ(told[user].load(), kPagesPerUser - kQuestionsPerUser) << "staff" << 21 + user;
        }
        otherClientConnects("another program while the questions wait");
        administratorLogsIn("the administrator while the questions wait");

        const long long bound = LoggedBound(server);
        EXPECT_GT(bound, 0) << "no bound from the cluster in the trace log";
        EXPECT_LT(bound, kClusterConnections - 3);  // what the cluster keeps for superusers, and a margin
        EXPECT_LE(watch.Most(), bound);
    }
    PQfinish(su);
}

}  // namespace
