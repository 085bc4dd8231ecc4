// A commit on the embedded engine is on disk when the call that made it returns, although the
// log is flushed after the writer has left the queue (one flush for the commits made
// meanwhile). A file layer between the engine and the disk notes every write to the log and
// every flush of it; after each commit the writes made by that commit must be flushed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/PostScope.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/WriteQueue.h"
#include "tests/support/SqliteShimFile.h"
#include "tests/support/TempDir.h"

namespace {

// What the file layer saw: each write to a log file gets a number; a flush covers the writes
// numbered before it began, once it has ended.
struct LogJournal {
    std::mutex m;
    std::uint64_t writes = 0;
    std::uint64_t flushedUpTo = 0;
    int flushes = 0;
};
LogJournal journal;
// Flushes of a log file still to fail, as a failing disk's do (EIO), each after this long.
std::atomic<int> failingLogFlushes{0};
std::atomic<int> failingFlushMs{0};
thread_local std::uint64_t lastWriteOfThisThread = 0;

struct ShimFile {
    testsupport::ShimFileHead head;
    bool isLog;
};
sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods shimMethods;

sqlite3_file* Real(sqlite3_file* f) { return testsupport::RealFile(f); }

int ShimWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
    int rc = Real(f)->pMethods->xWrite(Real(f), data, n, offset);
    if (reinterpret_cast<ShimFile*>(f)->isLog) {
        std::lock_guard<std::mutex> lock(journal.m);
        lastWriteOfThisThread = ++journal.writes;
    }
    return rc;
}

int ShimSync(sqlite3_file* f, int flags) {
    std::uint64_t before = 0;
    const bool isLog = reinterpret_cast<ShimFile*>(f)->isLog;
    if (isLog) {
        std::lock_guard<std::mutex> lock(journal.m);
        before = journal.writes;
    }
    if (isLog && failingLogFlushes > 0) {
        --failingLogFlushes;
        std::this_thread::sleep_for(std::chrono::milliseconds(failingFlushMs.load()));
        return SQLITE_IOERR_FSYNC;
    }
    int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (isLog && rc == SQLITE_OK) {
        std::lock_guard<std::mutex> lock(journal.m);
        journal.flushedUpTo = std::max(journal.flushedUpTo, before);
        ++journal.flushes;
    }
    return rc;
}

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->head.real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    int rc = realVfs->xOpen(realVfs, name, shim->head.real, flags, outFlags);
    shim->head.base.pMethods = shim->head.real->pMethods ? &shimMethods : nullptr;
    return rc;
}

void MakeShimMethods(const sqlite3_io_methods& r) {
    shimMethods = testsupport::ForwardingMethods(r);
    shimMethods.xWrite = ShimWrite;
    shimMethods.xSync = ShimSync;
}

class SqliteGroupCommit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db::InitSqliteLibrary();
        realVfs = sqlite3_vfs_find(nullptr);
        // The real file's methods, taken from a file the real layer opens.
        testsupport::TempDir probeDir;
        std::string probe = (probeDir / "probe").string();
        std::vector<char> space(static_cast<std::size_t>(realVfs->szOsFile));
        auto* file = reinterpret_cast<sqlite3_file*>(space.data());
        ASSERT_EQ(realVfs->xOpen(realVfs, probe.c_str(), file,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB, nullptr),
                  SQLITE_OK);
        MakeShimMethods(*file->pMethods);
        file->pMethods->xClose(file);
        static sqlite3_vfs shim;
        shim = *realVfs;
        shim.zName = "torvane-test-log-journal";
        shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
        shim.xOpen = ShimOpen;
        ASSERT_EQ(sqlite3_vfs_register(&shim, 1), SQLITE_OK);  // the default while the tests run
    }
    static void TearDownTestSuite() {
        sqlite3_vfs_unregister(sqlite3_vfs_find("torvane-test-log-journal"));
        sqlite3_vfs_register(realVfs, 1);
    }
    static bool MyWritesAreFlushed() {
        std::lock_guard<std::mutex> lock(journal.m);
        return lastWriteOfThisThread > 0 && lastWriteOfThisThread <= journal.flushedUpTo;
    }
    testsupport::TempDir dir_;
};

TEST_F(SqliteGroupCommit, EveryCommitIsFlushedBeforeItsCallReturns) {
    auto first = db::Connection::openSqlite((dir_ / "g.db").string());
    first->execute("CREATE TABLE T (Session Integer, N Integer)");
    EXPECT_TRUE(MyWritesAreFlushed());
    constexpr int kSessions = 8, kRounds = 40;
    std::atomic<int> unflushed{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            auto c = db::Connection::openSqlite((dir_ / "g.db").string());
            for (int n = 0; n < kRounds; ++n) {
                if (n % 2) {  // a whole save
                    c->begin(true);
                    c->execute("INSERT INTO T VALUES (?, ?)", {s, n});
                    c->commit();
                } else {  // a single statement outside any transaction
                    c->execute("INSERT INTO T VALUES (?, ?)", {s, n});
                }
                if (!MyWritesAreFlushed()) ++unflushed;
            }
        });
    }
    for (auto& t : sessions) t.join();
    EXPECT_EQ(unflushed, 0);
    EXPECT_EQ(first->queryValue("SELECT COUNT(*) FROM T").toInt(), kSessions * kRounds);
    // The engine itself no longer flushes the log at every commit; that is done once per group.
    EXPECT_EQ(first->queryValue("PRAGMA synchronous").toInt(), 1);
}

TEST_F(SqliteGroupCommit, ReadingAndRollingBackFlushNothing) {
    auto c = db::Connection::openSqlite((dir_ / "r.db").string());
    c->execute("CREATE TABLE T (N Integer)");
    c->execute("INSERT INTO T VALUES (1)");
    const int flushes = journal.flushes;
    c->query("SELECT * FROM T");
    c->begin(true);
    c->execute("INSERT INTO T VALUES (2)");
    c->rollback();
    EXPECT_EQ(journal.flushes, flushes);
    EXPECT_EQ(c->queryValue("SELECT COUNT(*) FROM T").toInt(), 1);
}

std::string StateOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const db::DbError& e) {
        return e.sqlState();
    }
    return "done";
}

// A commit whose flush failed is stored: the save says so and keeps its saved state (a retry
// stores nothing twice). The file then takes no write from any connection, while reads go on,
// until it has been checked anew once the disk is well again.
TEST_F(SqliteGroupCommit, AFailedFlushKeepsTheSaveAndStopsWritesUntilTheFileIsChecked) {
    const std::string file = (dir_ / "f.db").string();
    auto session = db::Connection::openSqlite(file), other = db::Connection::openSqlite(file);
    session->execute("CREATE TABLE Vouchers (Voucher_id Integer PRIMARY KEY, Amount Integer)");
    db::WriteQueue::SetRecoveryDelay(std::chrono::hours(1));

    db::DataSet payment(session.get());
    payment.setCommandText("Select * From Vouchers");
    payment.open();
    payment.insert();
    payment["Voucher_id"].setAsInteger(1);
    payment["Amount"].setAsInteger(50);
    failingLogFlushes = 1;
    EXPECT_EQ(StateOf([&] { db::PostScope::post(payment); }), db::sqlstate::kCommittedNotFlushed);
    EXPECT_EQ(payment.state(), db::DataSetState::Browse);
    EXPECT_EQ(other->queryValue("SELECT COUNT(*) FROM Vouchers").toInt(), 1);
    // Saving again finds nothing to save: no second voucher.
    EXPECT_FALSE(payment.inEditMode());

    // Every connection's next save is refused clearly, whole or single; nothing is acknowledged.
    for (db::Connection* c : {session.get(), other.get()}) {
        EXPECT_EQ(StateOf([&] { c->execute("INSERT INTO Vouchers VALUES (2, 5)"); }), db::sqlstate::kWritesStopped);
        EXPECT_EQ(StateOf([&] { db::PostScope::run(*c, [&] { c->execute("INSERT INTO Vouchers VALUES (3, 5)"); }); }),
                  db::sqlstate::kWritesStopped);
        EXPECT_FALSE(c->inTransaction());
        EXPECT_EQ(c->queryValue("SELECT SUM(Amount) FROM Vouchers").toInt(), 50);  // reads go on
    }
    // A check that fails (the disk still fails) keeps the file stopped.
    db::WriteQueue::SetRecoveryDelay(std::chrono::milliseconds(0));
    failingLogFlushes = 1000;
    EXPECT_EQ(StateOf([&] { other->execute("INSERT INTO Vouchers VALUES (2, 5)"); }), db::sqlstate::kWritesStopped);
    // The disk well again: the file is checked, and writes go on.
    failingLogFlushes = 0;
    EXPECT_EQ(StateOf([&] { other->execute("INSERT INTO Vouchers VALUES (2, 5)"); }), "done");
    EXPECT_TRUE(MyWritesAreFlushed());
    EXPECT_EQ(StateOf([&] { session->execute("INSERT INTO Vouchers VALUES (3, 5)"); }), "done");
    EXPECT_EQ(session->queryValue("SELECT COUNT(*) FROM Vouchers").toInt(), 3);
    db::WriteQueue::SetRecoveryDelay(std::chrono::minutes(1));
}

// A commit made while the failing flush ran waits for it and is told it is not on disk, rather
// than being vouched for by a flush of its own after the failure.
TEST_F(SqliteGroupCommit, ACommitWaitingOnAFailedFlushIsNotAcknowledged) {
    const std::string file = (dir_ / "w.db").string();
    auto a = db::Connection::openSqlite(file), b = db::Connection::openSqlite(file);
    a->execute("CREATE TABLE T (N Integer)");
    db::WriteQueue::SetRecoveryDelay(std::chrono::hours(1));
    failingFlushMs = 300;
    failingLogFlushes = 1;
    std::string first, second;
    std::thread flushing([&] { first = StateOf([&] { a->execute("INSERT INTO T VALUES (1)"); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a's flush is under way
    second = StateOf([&] { b->execute("INSERT INTO T VALUES (2)"); });
    flushing.join();
    failingFlushMs = 0;
    EXPECT_EQ(first, db::sqlstate::kCommittedNotFlushed);
    EXPECT_EQ(second, db::sqlstate::kCommittedNotFlushed);
    EXPECT_EQ(b->queryValue("SELECT COUNT(*) FROM T").toInt(), 2);  // both stored, neither acknowledged
    db::WriteQueue::SetRecoveryDelay(std::chrono::minutes(1));
}

}  // namespace
