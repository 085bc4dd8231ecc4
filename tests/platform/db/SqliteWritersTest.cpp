// The embedded engine under several sessions: writers queue in turn for the one write lock
// (no writer meets a busy lock, even with the busy handler off), statements are kept
// prepared without holding a snapshot, and the library keeps no memory statistics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/db/SqliteConnection.h"
#include "platform/db/WriteQueue.h"
#include "tests/support/TempDir.h"

namespace {

class SqliteWriters : public ::testing::Test {
protected:
    std::unique_ptr<db::Connection> Open() {
        auto c = db::Connection::openSqlite((dir_ / "w.db").string());
        // A writer that found the lock taken would fail at once instead of polling.
        sqlite3_busy_timeout(static_cast<db::SqliteConnection&>(*c).handle(), 0);
        return c;
    }
    static int PreparedStatements(db::Connection& c) {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(static_cast<db::SqliteConnection&>(c).handle(), nullptr); s;
             s = sqlite3_next_stmt(static_cast<db::SqliteConnection&>(c).handle(), s)) {
            EXPECT_EQ(sqlite3_stmt_busy(s), 0) << sqlite3_sql(s);  // no statement keeps a read snapshot open
            ++n;
        }
        return n;
    }
    testsupport::TempDir dir_;
};

TEST_F(SqliteWriters, EveryWriterQueuesInsteadOfMeetingABusyLock) {
    // This connection stays open: when the last connection to a file closes, it checkpoints and
    // removes the log under an exclusive lock, which a connection opening at that instant would
    // meet (with the busy handler off, as a failure). That is not a writer meeting a writer.
    auto first = Open();
    first->execute("CREATE TABLE T (Session Integer, N Integer)");
    constexpr int kSessions = 8, kRounds = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            auto c = Open();
            for (int n = 0; n < kRounds; ++n) {
                try {
                    if (n % 2) {  // a whole save
                        c->begin(true);
                        c->execute("INSERT INTO T VALUES (?, ?)", {s, n});
                        c->query("SELECT COUNT(*) FROM T");
                        c->commit();
                    } else {  // a single statement outside any transaction
                        c->execute("INSERT INTO T VALUES (?, ?)", {s, n});
                    }
                } catch (const db::DbError& e) {
                    ++failures;
                    ADD_FAILURE() << e.what();
                    if (c->inTransaction()) c->rollback();
                }
            }
        });
    }
    for (auto& t : sessions) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Open()->queryValue("SELECT COUNT(*) FROM T").toInt(), kSessions * kRounds);
}

TEST(WriteQueue, ServesWritersInTheOrderTheyCame) {
    db::WriteQueue queue;
    std::mutex m;
    std::vector<int> order;
    queue.lock();
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&, i] {
            queue.lock();
            queue.lock();  // the holder may enter again
            {
                std::lock_guard<std::mutex> g(m);
                order.push_back(i);
            }
            queue.unlock();
            queue.unlock();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // each one waits before the next comes
    }
    queue.unlock();
    for (auto& t : writers) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SqliteWriters, TheLogIsCheckpointedAsideAndStaysBounded) {
    auto c = Open();
    c->execute("CREATE TABLE T (B Blob)");
    const int page = c->queryValue("PRAGMA page_size").toInt();
    constexpr int kCommits = 50, kPagesEach = 200;  // ten times the log's checkpoint threshold
    for (int i = 0; i < kCommits; ++i) {
        c->begin(true);
        c->execute("INSERT INTO T VALUES (randomblob(?))", {kPagesEach * page - 512});
        c->commit();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the checkpoint runs on another thread
    }
    // Without checkpoints the log would hold every page written (10,000); the writers restart
    // it once a checkpoint copied it into the file. The bound leaves room for a checkpoint
    // thread that a busy machine holds back for some commits.
    const auto log = std::filesystem::file_size(dir_ / "w.db-wal");
    EXPECT_LT(log, uintmax_t(7000) * page) << "pages in the log: " << log / page;
    EXPECT_EQ(c->queryValue("SELECT COUNT(*) FROM T").toInt(), kCommits);
}

TEST(WriteQueue, WorkAsideThatFailsToFlushStopsTheFile) {
    db::WriteQueue queue;
    std::atomic<int> runs{0};
    queue.aside([&] { return ++runs, true; });
    for (int i = 0; i < 100 && runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(queue.writable());
    queue.aside([&] { return ++runs, false; });
    for (int i = 0; i < 100 && queue.writable(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(queue.writable());
    EXPECT_EQ(runs, 2);
}

TEST_F(SqliteWriters, StatementsAreReusedWithoutHoldingASnapshotAndTheCacheStaysSmall) {
    auto c = Open();
    c->execute("CREATE TABLE T (N Integer)");
    c->execute("INSERT INTO T VALUES (?)", {1});
    c->execute("INSERT INTO T VALUES (?)", {2});
    EXPECT_EQ(c->query("SELECT N FROM T ORDER BY N").rows.size(), 2u);
    EXPECT_EQ(c->query("SELECT N FROM T ORDER BY N").rows.size(), 2u);
    const int kept = PreparedStatements(*c);
    EXPECT_EQ(kept, 2);  // the INSERT with bound values and the SELECT that came twice; not the CREATE
    // Texts that carry their values come once each and push nothing out.
    for (int i = 0; i < 100; ++i) c->queryValue("SELECT " + std::to_string(i));
    EXPECT_EQ(PreparedStatements(*c), 2);
    for (int i = 0; i < 100; ++i) c->query("SELECT ? + " + std::to_string(i), {i});
    EXPECT_LE(PreparedStatements(*c), 64);
    // A second connection writes while the first holds its kept statements.
    auto other = Open();
    other->execute("DELETE FROM T");
    EXPECT_EQ(c->queryValue("SELECT COUNT(*) FROM T").toInt(), 0);
}

// Transactions run on the file's one writer handle, lent for the turn: what one transaction
// leaves open never reaches the next, a second connection of the same thread meanwhile reads
// on its own, and once every connection let its handle go the log is folded into the file.
TEST_F(SqliteWriters, TheFilesWriterHandleIsLentForATurnAndGoesWithTheLastConnection) {
    auto first = Open(), second = Open();
    first->execute("CREATE TABLE T (N Integer)");
    first->begin(true);
    first->execute("INSERT INTO T VALUES (?)", {1});
    EXPECT_EQ(second->queryValue("SELECT COUNT(*) FROM T").toInt(), 0);  // not the open transaction's row
    first->commit();
    EXPECT_EQ(second->queryValue("SELECT COUNT(*) FROM T").toInt(), 1);

    first->begin(true);
    first->execute("INSERT INTO T VALUES (?)", {2});
    first->close();  // inside its transaction
    second->begin(true);
    second->execute("INSERT INTO T VALUES (?)", {3});
    second->commit();
    EXPECT_EQ(second->queryValue("SELECT group_concat(N) FROM T").toString(), "1,3");

    ASSERT_TRUE(std::filesystem::exists(dir_ / "w.db-wal"));
    EXPECT_TRUE(second->releaseHandle());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "w.db-wal"));
    EXPECT_EQ(second->queryValue("SELECT COUNT(*) FROM T").toInt(), 2);  // opened again at the next statement
}

TEST_F(SqliteWriters, TheLibraryKeepsNoMemoryStatistics) {
    auto c = Open();
    c->execute("CREATE TABLE T (N Integer)");
    c->query("SELECT * FROM T");
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

}  // namespace
