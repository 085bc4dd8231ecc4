// The file layer the fault tests preload into a server to fail its flushes, armed through a
// trigger file the test writes while the server runs: a trigger met before it holds its
// arming (made, not yet written) stays in place, and the arming it then carries comes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What the child found, by its exit code.
const char* const kFound[] = {
    "as armed",
    "the layer did not load",
    "the database could not be made",
    "a commit failed with the trigger still empty",
    "the empty trigger was taken away, and its arming with it",
    "the commit after the trigger was written did not fail",
    "the trigger that armed the layer was left in place",
};

// Runs in a child of its own: the layer becomes the default file layer of the process.
int ArmThroughTheTrigger(const fs::path& dir, const fs::path& trigger) {
    ::setenv("TORVANE_FAIL_FLUSH_TRIGGER", trigger.c_str(), 1);
    if (!::dlopen(TORVANE_FAILING_FLUSH_VFS, RTLD_NOW)) return 1;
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(ArmThroughTheTrigger(dir.path(), trigger));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int found = WEXITSTATUS(status);
    ASSERT_LT(found, static_cast<int>(std::size(kFound)));
    EXPECT_EQ(std::string(kFound[found]), kFound[0]);
}

}  // namespace
