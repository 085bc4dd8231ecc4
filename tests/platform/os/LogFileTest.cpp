/*
 * Checks that each log append creates the file when needed, adds one line ending in \n, throws
 * when the folder is missing, and keeps lines whole when threads append at once.
 */
#include "platform/os/LogFile.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os/Files.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

TEST(LogFile, CreatesTheFileAndAppendsLines) {
    TempDir dir;
    auto file = (dir / "Torvane.LOG").string();
    os::AppendLogLine(file, "first");
    os::AppendLogLine(file, "second line");
    std::string content;
    ASSERT_TRUE(os::ReadWholeFile(file, content));
    EXPECT_EQ(content, "first\nsecond line\n");
}

TEST(LogFile, FailureRaises) {
    TempDir dir;
    // Two folder levels are missing, and the append throws instead of creating them.
    EXPECT_THROW(os::AppendLogLine((dir / "no" / "such" / "x.LOG").string(), "x"), std::system_error);
}

TEST(LogFile, ConcurrentAppendsStayWholeLines) {
    TempDir dir;
    auto file = (dir / "x.LOG").string();
    const std::string payload(3000, 'p');  // long lines are where interleaving would show
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                os::AppendLogLine(file, std::to_string(t) + ":" + std::to_string(i) + ":" + payload);
        });
    for (auto& th : threads) th.join();

    std::string content;
    ASSERT_TRUE(os::ReadWholeFile(file, content));
    std::istringstream in(content);
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        // A line cut by another thread's bytes would be too short or end in something other than
        // the payload.
        ASSERT_GE(line.size(), payload.size());
        ASSERT_EQ(line.substr(line.size() - payload.size()), payload);
        seen.insert(line.substr(0, line.size() - payload.size()));
    }
    // 800 distinct prefixes mean none of the 8 × 100 lines was lost or merged.
    EXPECT_EQ(seen.size(), 800u);
}
