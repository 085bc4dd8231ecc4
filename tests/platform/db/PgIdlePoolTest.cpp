// A database server's connections given back while idle are kept a while for the next user of
// the same database: the same server process serves it, never one inside a transaction, never
// one the server ended meanwhile, and none after the linger time.
#include "platform/db/PgIdlePool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/db/Connection.h"
#include "tests/support/PgCutProxy.h"
#include "tests/support/PgDatabase.h"

namespace {

using namespace std::chrono_literals;

class PgIdlePool : public ::testing::Test {
protected:
    void SetUp() override {
        TORVANE_PG_OR_SKIP();
        pg_.emplace();
        open()->execute("CREATE TABLE T (Id integer primary key)");
    }
    void TearDown() override {
        db::pgpool::SetAllowanceReport(nullptr);
        db::pgpool::SetAskAgainEvery(1min);
        db::pgpool::SetQuestionLimit(10s);
        db::pgpool::SetMostInUse(0, 0ms);
        db::pgpool::SetLinger(0ms);
        db::pgpool::CloseAll();
    }
    std::unique_ptr<db::Connection> open() { return db::Connection::openPostgres(pg_->params()); }
    static long long Backend(db::Connection& c) { return c.queryValue("SELECT pg_backend_pid()").toInt(); }
    // Whether the server still has the process (asked on a connection of its own).
    bool Alive(db::Connection& admin, long long pid) {
        return admin.queryValue("SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid)).toInt() > 0;
    }
    template <class F>
    static bool Within(std::chrono::milliseconds most, F done) {
        for (auto end = std::chrono::steady_clock::now() + most; std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }

    std::optional<testsupport::PgTestDatabase> pg_;
};

// A login of one test's own, limited to 5 connections, with the parameters of the pool's
// connections and the conninfo of clients outside it. Dropped afterwards, once the pool has
// closed what it holds.
class LimitedLogin {
public:
    LimitedLogin(db::Connection& admin, const testsupport::PgTestDatabase& pg, const std::string& name)
        : admin_(admin), role_(name + "_" + std::to_string(::getpid())) {
        admin_.execute("CREATE ROLE " + role_ + " LOGIN CONNECTION LIMIT 5");
        params = pg.params();
        for (auto& [k, v] : params)
            if (k == "user") v = role_;
        conninfo = pg.conninfo() + " user=" + role_;
    }
    ~LimitedLogin() {
        db::pgpool::SetMostInUse(0, 0ms);
        db::pgpool::CloseAll();
        admin_.execute("DROP ROLE " + role_);
    }
    const std::string& Role() const { return role_; }

    db::ConnectionParams params;
    std::string conninfo;

private:
    db::Connection& admin_;
    std::string role_;
};

TEST_F(PgIdlePool, AnIdleConnectionServesTheNextUserAndOneInATransactionNever) {
    db::pgpool::SetLinger(1min);
    auto first = open();
    const long long pid = Backend(*first);
    first->close();
    EXPECT_EQ(db::pgpool::IdleCount(), 1u);
    auto second = open();
    EXPECT_EQ(Backend(*second), pid);
    EXPECT_EQ(db::pgpool::IdleCount(), 0u);

    // A handle given back by a connection still open for its user serves another; the first
    // user's next statement takes a handle of its own.
    ASSERT_TRUE(second->sharesHandles());
    ASSERT_TRUE(second->releaseHandle());
    auto third = open();
    EXPECT_EQ(Backend(*third), pid);
    EXPECT_NE(Backend(*second), pid);

    // Closed inside a transaction: the server process ends with it, and what it wrote is gone.
    third->begin(true);
    third->execute("INSERT INTO T VALUES (1)");
    const size_t idleBefore = db::pgpool::IdleCount();
    third->close();
    EXPECT_EQ(db::pgpool::IdleCount(), idleBefore);
    EXPECT_TRUE(Within(5s, [&] { return !Alive(*second, pid); }));
    auto fourth = open();
    EXPECT_NE(Backend(*fourth), pid);
    EXPECT_EQ(fourth->queryValue("SELECT count(*) FROM T").toInt(), 0);
}

// The connections held at once are bounded: one more waits until another comes back and then
// gets that one; when no turn comes within the wait it is told the database is busy, and no
// connection is made past the bound.
TEST_F(PgIdlePool, OneMoreThanTheBoundWaitsItsTurnAndIsToldTheDatabaseIsBusy) {
    db::pgpool::SetLinger(1min);
    const size_t base = db::pgpool::InUseCount();
    db::pgpool::SetMostInUse(base + 2, 10s);
    auto a = open(), b = open();
    const long long pidA = Backend(*a);
    EXPECT_EQ(db::pgpool::InUseCount(), base + 2);
    auto third = std::async(std::launch::async, [&] { return open(); });
    EXPECT_EQ(third.wait_for(300ms), std::future_status::timeout);
    a->close();
    ASSERT_EQ(third.wait_for(5s), std::future_status::ready);
    auto c = third.get();
    EXPECT_EQ(Backend(*c), pidA);
    EXPECT_EQ(db::pgpool::InUseCount(), base + 2);

    db::pgpool::SetMostInUse(base + 2, 100ms);
    try {
        open();
        ADD_FAILURE() << "a connection past the bound";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), db::sqlstate::kTooManyConnections) << e.what();
    }
    EXPECT_EQ(db::pgpool::InUseCount(), base + 2);
    // A session whose handle went back meanwhile is told so at its next statement, and goes
    // on once a turn is free.
    ASSERT_TRUE(b->releaseHandle());
    auto d = open();
    EXPECT_THROW(b->queryValue("SELECT 1"), db::DbError);
    d->close();
    EXPECT_EQ(b->queryValue("SELECT count(*) FROM T").toInt(), 0);
    b->close();
    c->close();
    EXPECT_EQ(db::pgpool::InUseCount(), base);
}

// What the pool keeps idle fits beside what is in use within the bound, also when the bound is
// lowered.
TEST_F(PgIdlePool, IdleConnectionsNeverExceedWhatTheBoundLeaves) {
    db::pgpool::SetLinger(1min);
    const size_t base = db::pgpool::InUseCount();
    db::pgpool::SetMostInUse(base + 3, 1s);
    auto a = open(), b = open(), c = open();
    b->close();
    c->close();
    EXPECT_EQ(db::pgpool::IdleCount(), 2u);
    db::pgpool::SetMostInUse(base + 2, 1s);
    EXPECT_LE(db::pgpool::InUseCount() + db::pgpool::IdleCount(), base + 2);
    a->close();
    EXPECT_EQ(db::pgpool::InUseCount() + db::pgpool::IdleCount(), base + 2);
}

// The bound is lowered to what the database server allows the process when the pool first
// connects to a database: a login limited to 5 connections, of which other clients hold 2,
// gives 3, and the pool takes no fourth when one of the others lets go meanwhile (that client
// gets its connection back).
TEST_F(PgIdlePool, TheBoundIsWhatTheServerAllowsWhenThePoolFirstConnects) {
    auto admin = open();
    {
        LimitedLogin login(*admin, *pg_, "torvane_pool");
        const auto& params = login.params;
        const auto& conninfo = login.conninfo;
        auto others = [&] { return PQconnectdb(conninfo.c_str()); };  // a client of the login, outside the pool
        PGconn* other1 = others();
        PGconn* other2 = others();
        ASSERT_EQ(PQstatus(other1), CONNECTION_OK);
        ASSERT_EQ(PQstatus(other2), CONNECTION_OK);
        db::pgpool::SetLinger(1min);
        db::pgpool::SetMostInUse(64, 200ms);
        std::vector<std::unique_ptr<db::Connection>> held;
        for (int i = 0; i < 3; ++i) held.push_back(db::Connection::openPostgres(params));
        PQfinish(other1);
        try {
            held.push_back(db::Connection::openPostgres(params));
            ADD_FAILURE() << "a connection past what the server allowed";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.sqlState(), db::sqlstate::kTooManyConnections) << e.what();
        }
        other1 = others();
        EXPECT_EQ(PQstatus(other1), CONNECTION_OK) << PQerrorMessage(other1);
        PQfinish(other1);
        PQfinish(other2);
        held.clear();
    }
}

// What the server allowed at a crowded moment does not hold once the crowd has gone: the server
// is asked again on the next connection handed out after a wait for a turn ran out, and
// otherwise when its answer has grown older than the interval; until then the pool keeps to
// the answer it has.
TEST_F(PgIdlePool, TheServerIsAskedAgainAfterAWaitRanOutAndOnceAnInterval) {
    auto admin = open();
    {
        LimitedLogin login(*admin, *pg_, "torvane_pool_again");
        const auto& params = login.params;
        const auto& conninfo = login.conninfo;
        std::mutex mu;
        std::vector<long long> answers;  // what the server allowed, each time it was asked
        db::pgpool::SetAllowanceReport([&](long long allowed) {
            std::lock_guard<std::mutex> lock(mu);
            answers.push_back(allowed);
        });
        auto lastAnswer = [&] {
            std::lock_guard<std::mutex> lock(mu);
            return answers.empty() ? 0 : answers.back();
        };
        auto connect = [&] { return db::Connection::openPostgres(params); };
        auto busy = [&] {
            try {
                connect();
                return false;
            } catch (const db::DbError& e) {
                return e.sqlState() == db::sqlstate::kTooManyConnections;
            }
        };
        db::pgpool::SetLinger(1min);
        db::pgpool::SetMostInUse(64, 200ms);
        std::vector<std::unique_ptr<db::Connection>> held;
        // Two other clients of the login hold connections while the pool first connects (3
        // left), then let go.
        auto ofLogin = [&] {
            return admin->queryValue("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + login.Role() + "'")
                .toInt();
        };
        auto crowdedStart = [&] {
            ASSERT_TRUE(Within(5s, [&] { return ofLogin() == 0; }));
            PGconn* others[] = {PQconnectdb(conninfo.c_str()), PQconnectdb(conninfo.c_str())};
            for (PGconn* o : others) ASSERT_EQ(PQstatus(o), CONNECTION_OK) << PQerrorMessage(o);
            for (int i = 0; i < 3; ++i) held.push_back(connect());
            EXPECT_EQ(lastAnswer(), 3);
            for (PGconn* o : others) PQfinish(o);
            EXPECT_TRUE(Within(5s, [&] { return ofLogin() == 3; }));
        };

        db::pgpool::SetAskAgainEvery(1h);
        crowdedStart();
        // The pool's users take turns with the 3 it was allowed.
        held.back()->close();
        held.back() = connect();
        EXPECT_EQ(lastAnswer(), 3);
        EXPECT_TRUE(busy()) << "a fourth within the old answer";
        held.back()->close();
        held.back() = connect();
        EXPECT_EQ(lastAnswer(), 5) << "asked again once a wait ran out";
        held.push_back(connect());
        held.push_back(connect());
        EXPECT_TRUE(busy()) << "past the login's limit";

        held.clear();
        db::pgpool::CloseAll();
        db::pgpool::SetAskAgainEvery(300ms);
        crowdedStart();
        // No wait runs out: the next connection handed out after the interval asks.
        EXPECT_TRUE(Within(10s, [&] {
            held.back()->close();
            held.back() = connect();
            return lastAnswer() == 5;
        }));
        held.push_back(connect());
        held.push_back(connect());
        EXPECT_EQ(held.size(), 5u);
        held.clear();
    }
}

// A connection that dies unseen (its flow dropped while idle, no goodbye) and is found dead when
// the pool asks the server what it allows, is closed through the pool: the user goes on with
// another connection, nothing stays counted in use, and the whole bound opens afterwards.
TEST_F(PgIdlePool, AConnectionCutWhileThePoolAsksTheServerIsReplacedAndLeavesNoPlaceTaken) {
    testsupport::TPgCutProxy proxy(pg_->params());
    auto connect = [&](std::string& error) -> std::unique_ptr<db::Connection> {
        try {
            return db::Connection::openPostgres(proxy.Params());
        } catch (const db::DbError& e) {
            error = e.what();
            return nullptr;
        }
    };
    const size_t base = db::pgpool::InUseCount();
    db::pgpool::SetLinger(1min);
    db::pgpool::SetMostInUse(base + 3, 500ms);
    db::pgpool::SetAskAgainEvery(0ms);  // every connection handed out asks again
    const struct {
        const char* where;
        bool idle;  // the question is asked again on an idle one; else on a new one, the first
    } cases[] = {{"an idle connection handed out", true}, {"a new connection", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (int cut = 0; cut < 3; ++cut) {
            db::pgpool::CloseAll();
            std::string error;
            if (c.idle) connect(error)->close();
            proxy.CutAfterAnswerTo("max_connections");
            auto user = connect(error);
            EXPECT_TRUE(proxy.Cut());
            EXPECT_TRUE(user) << error;
            if (!user) continue;
            EXPECT_EQ(user->queryValue("SELECT count(*) FROM T").toInt(), 0);
        }
        EXPECT_EQ(db::pgpool::InUseCount(), base);
        std::vector<std::unique_ptr<db::Connection>> whole;
        for (int i = 0; i < 3; ++i) {
            std::string error;
            whole.push_back(connect(error));
            EXPECT_TRUE(whole.back()) << error;
        }
    }
}

// A flow that goes silent (a relay swallows what it is sent and keeps the flow open, so that
// nothing on the way tells it gone) holds nobody past a bound. A question of the program's own
// (a new connection's settings, the pool's question of what the server allows) is given up
// after its limit. Its user, and the users who waited meanwhile, are told the database cannot
// be reached, and so is a user who waits behind connections whose statements get no answer;
// behind connections merely held, he is told they are in use. Afterwards every place of the
// bound opens.
TEST_F(PgIdlePool, ASilentFlowIsToldAsUnreachableWithinABoundAndLeavesTheBoundWhole) {
    testsupport::TPgCutProxy proxy(pg_->params());
    auto connect = [&] { return db::Connection::openPostgres(proxy.Params()); };
    // The failure a user is told of, or "" when he got a connection.
    auto told = [](auto&& act) -> std::string {
        try {
            act();
            return "";
        } catch (const db::DbError& e) {
            return e.sqlState();
        }
    };
    const size_t base = db::pgpool::InUseCount();
    db::pgpool::SetLinger(1min);
    db::pgpool::SetQuestionLimit(500ms);
    db::pgpool::SetMostInUse(base + 2, 750ms);

    // A question of a user's new connection is swallowed. Two more users wait behind it: one
    // asks the server in its turn once the first question was given up, the other waits on.
    const struct {
        const char* what;
        const char* words;
    } questions[] = {{"a new connection's settings", "client_min_messages"},
                     {"the pool's question of what the server allows", "max_connections"}};
    for (const auto& q : questions) {
        SCOPED_TRACE(q.what);
        proxy.SwallowFrom(q.words);
        auto tell = [&] { return std::async(std::launch::async, [&] { return told(connect); }); };
        std::vector<std::future<std::string>> users;
        users.push_back(tell());
        EXPECT_TRUE(Within(10s, [&] { return proxy.Swallowing() == 1; }));
        users.push_back(tell());
        users.push_back(tell());
        bool held = false;
        for (auto& u : users) held |= u.wait_for(60s) != std::future_status::ready;
        proxy.SwallowFrom("");
        proxy.EndSwallowed();  // lets the old code's question end
        ASSERT_FALSE(held) << "the question held its user";
        for (auto& u : users) EXPECT_EQ(u.get(), db::sqlstate::kCannotConnect);
        EXPECT_EQ(db::pgpool::InUseCount(), base);
    }

    std::vector<std::unique_ptr<db::Connection>> holding;
    holding.push_back(connect());
    holding.push_back(connect());
    proxy.SwallowFrom("stuck");
    std::vector<std::future<std::string>> stuck;
    for (auto& u : holding)
        stuck.push_back(
            std::async(std::launch::async, [&u, &told] { return told([&] { u->queryValue("SELECT 'stuck'"); }); }));
    EXPECT_TRUE(Within(10s, [&] { return proxy.Swallowing() == 2; }));
    EXPECT_EQ(told(connect), db::sqlstate::kCannotConnect) << "a user who waited behind statements in flight";
    proxy.SwallowFrom("");
    proxy.EndSwallowed();
    for (auto& s : stuck) ASSERT_EQ(s.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(told(connect), db::sqlstate::kTooManyConnections) << "a user who waited behind connections held";

    holding.clear();
    EXPECT_EQ(db::pgpool::InUseCount(), base);
    for (int i = 0; i < 2; ++i) {
        holding.push_back(connect());
        EXPECT_EQ(holding.back()->queryValue("SELECT count(*) FROM T").toInt(), 0);
    }
}

// When the network goes silent, the idle connections do not know it yet: the first whose
// question of what the server allows gets no answer tells its user the server cannot be
// reached, rather than each idle one making him wait a question's limit in turn.
TEST_F(PgIdlePool, ASilentIdleConnectionTellsItsUserAtOnceRatherThanAskingTheNext) {
    testsupport::TPgCutProxy proxy(pg_->params());
    const size_t base = db::pgpool::InUseCount();
    db::pgpool::SetLinger(1min);
    db::pgpool::SetQuestionLimit(300ms);
    db::pgpool::SetMostInUse(base + 4, 5s);
    {
        std::vector<std::unique_ptr<db::Connection>> idle;
        for (int i = 0; i < 3; ++i) idle.push_back(db::Connection::openPostgres(proxy.Params()));
    }
    ASSERT_EQ(db::pgpool::IdleCount(), 3u);
    db::pgpool::SetAskAgainEvery(0ms);  // the next one handed out asks the server
    proxy.SwallowFrom("max_connections");
    try {
        db::Connection::openPostgres(proxy.Params());
        ADD_FAILURE() << "a connection was handed out over a silent flow";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), db::sqlstate::kCannotConnect);
    }
    EXPECT_EQ(proxy.Swallowed(), 1) << "questions the user waited for in turn";
    proxy.SwallowFrom("");
    proxy.EndSwallowed();
    EXPECT_EQ(db::pgpool::InUseCount(), base);
}

TEST_F(PgIdlePool, OneTheServerEndedIsNotHandedOutAndIdleOnesCloseAfterTheLinger) {
    auto admin = open();  // holds its own server process throughout
    db::pgpool::SetLinger(300ms);
    auto ended = open();
    const long long endedPid = Backend(*ended);
    ended->close();
    admin->execute("SELECT pg_terminate_backend(" + std::to_string(endedPid) + ")");
    ASSERT_TRUE(Within(5s, [&] { return !Alive(*admin, endedPid); }));
    auto next = open();
    EXPECT_NE(Backend(*next), endedPid);
    EXPECT_EQ(next->queryValue("SELECT count(*) FROM T").toInt(), 0);

    const long long idlePid = Backend(*next);
    next->close();
    EXPECT_EQ(db::pgpool::IdleCount(), 1u);
    EXPECT_TRUE(Within(5s, [] { return db::pgpool::IdleCount() == 0; }));
    EXPECT_TRUE(Within(5s, [&] { return !Alive(*admin, idlePid); }));

    // Without a linger time nothing is kept.
    db::pgpool::SetLinger(0ms);
    open()->close();
    EXPECT_EQ(db::pgpool::IdleCount(), 0u);
}

}  // namespace
