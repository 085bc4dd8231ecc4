/*
 * Checks the test clock that tests can pin and move, the 32-digit uppercase hex GUID names, and
 * unique temporary files created on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/os/TempNames.h"
#include "tests/support/TempDir.h"

namespace {
// Flattens a time into a list so one EXPECT_EQ compares and prints every field.
std::vector<int> Parts(const os::LocalTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
}
}  // namespace

TEST(Clock, TestsCanSetAndMoveTheClock) {
    os::SetTestClock({2020, 2, 28, 23, 30, 0, 250});
    EXPECT_EQ(Parts(os::Now()), (std::vector<int>{2020, 2, 28, 23, 30, 0, 250}));
    os::AdvanceTestClock(3600);  // across midnight into the leap day
    EXPECT_EQ(Parts(os::Now()), (std::vector<int>{2020, 2, 29, 0, 30, 0, 250}));
    // Clearing returns Now to the real clock, which the year bound below only roughly confirms.
    os::ClearTestClock();
    EXPECT_GE(os::Now().year, 2024);
}

TEST(TempNames, GuidNamesAreThirtyTwoHexDigitsAndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string g = os::NewGuidHex();
        ASSERT_TRUE(std::regex_match(g, std::regex("[0-9A-F]{32}"))) << g;
        seen.insert(g);
    }
    // All 1000 names must differ; a repeat would shrink the set.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(TempNames, UniqueTempFilesAreCreatedAndDistinct) {
    testsupport::TempDir dir;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string p = os::CreateUniqueTempFile(dir.str(), "up_", ".png");
        EXPECT_TRUE(std::filesystem::exists(p));
        EXPECT_EQ(std::filesystem::path(p).extension(), ".png");
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 50u);
    // A folder that does not exist makes creation throw instead of returning a name.
    EXPECT_THROW(os::CreateUniqueTempFile((dir / "missing").string(), "x", ".tmp"), std::system_error);
}
