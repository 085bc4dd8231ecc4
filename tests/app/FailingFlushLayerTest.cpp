// The file layer the fault tests preload into a server to fail its flushes, armed through a
// trigger file the test writes while the server runs: a trigger met before it holds its
// arming (made, not yet written) stays in place, and the arming it then carries comes.
// With it, a dataset's own Post (outside a transaction) whose write committed but whose flush
// failed keeps its record as saved: saving again stores nothing twice.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/os/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What the layer's child found, by its exit code.
const std::vector<const char*> kArmed = {
    "as armed",
    "the layer did not load",
    "the database could not be made",
    "a commit failed with the trigger still empty",
    "the empty trigger was taken away, and its arming with it",
    "the commit after the trigger was written did not fail",
    "the trigger that armed the layer was left in place",
};

// Runs Child in a process of its own, where the layer becomes the default file layer, and
// answers what it found: Found[its exit code] (code 1: the layer did not load).
std::string FoundInChild(const fs::path& trigger, const std::function<int()>& Child,
                         const std::vector<const char*>& Found) {
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::setenv("TORVANE_FAIL_FLUSH_TRIGGER", trigger.c_str(), 1);
        ::_exit(::dlopen(TORVANE_FAILING_FLUSH_VFS, RTLD_NOW) ? Child() : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child did not end";
    const auto found = static_cast<size_t>(WEXITSTATUS(status));
    return found < Found.size() ? Found[found] : "exit " + std::to_string(found);
}

int ArmThroughTheTrigger(const fs::path& dir, const fs::path& trigger) {
    sqlite3* db = nullptr;
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    if (sqlite3_open((dir / "t.db").c_str(), &db) != SQLITE_OK ||
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(x)") != SQLITE_OK)
        return 2;
    // The trigger made, its text still to come; every commit flushes the log.
    std::ofstream(trigger).close();
    if (exec("INSERT INTO t VALUES (1)") != SQLITE_OK) return 3;
    if (!fs::exists(trigger)) return 4;
    std::ofstream(trigger) << "log 1\n";
    if (exec("INSERT INTO t VALUES (2)") == SQLITE_OK) return 5;
    if (fs::exists(trigger)) return 6;
    return 0;
}

TEST(FailingFlushLayer, ATriggerMetBeforeItHoldsItsArmingIsLeftInPlace) {
    testsupport::TempDir dir;
    const fs::path trigger = dir / "fail-flush";
    EXPECT_EQ(FoundInChild(
                  trigger, [&] { return ArmThroughTheTrigger(dir.path(), trigger); }, kArmed),
              kArmed[0]);
}

TEST(FailingFlushLayer, AnOwnPostStoredButNotFlushedIsKeptAsSaved) {
    const std::vector<const char*> found = {
        "kept as saved, stored once",
        "the layer did not load",
        "the post whose flush failed was reported as made",
        "the post failed otherwise than as stored and not flushed",
        "the record was put back as unsaved",
        "the record is not stored once",
    };
    testsupport::TempDir dir;
    const fs::path trigger = dir / "fail-flush";
    auto post = [&] {
        auto c = db::Connection::openSqlite((dir / "t.db").string());
        c->execute("CREATE TABLE T (Id integer primary key, Name text)");
        db::DataSet ds(c.get());
        ds.setCommandText("Select * From T");
        ds.open();
        ds.insert();
        ds["Id"].setAsInteger(1);
        ds["Name"].setAsString("one");
        os::WriteFileAtomically(trigger.string(), "log 1\n", false, os::FileFlush::Skip);
        try {
            ds.post();
            return 2;
        } catch (const db::DbError& e) {
            if (e.sqlState() != db::sqlstate::kCommittedNotFlushed) return 3;
        }
        if (ds.state() != db::DataSetState::Browse || ds["Name"].asString() != "one") return 4;
        ds.post();
        return c->queryValue("SELECT COUNT(*) FROM T WHERE Id = 1").toInt() == 1 ? 0 : 5;
    };
    EXPECT_EQ(FoundInChild(trigger, post, found), found[0]);
}

}  // namespace
