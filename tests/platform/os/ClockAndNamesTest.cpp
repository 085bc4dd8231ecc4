#include "platform/os/Clock.h"
#include "platform/os/TempNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

TEST(DateTime, EncodesAndDecodesAroundTheEpoch) {
    struct Case { int y, m, d; double value; int weekday; };
    const Case cases[] = {
        {1899, 12, 30, 0, 7}, {1900, 1, 1, 2, 2}, {2000, 1, 1, 36526, 7},
        {2019, 12, 10, 43809, 3}, {1899, 12, 29, -1, 6}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        os::DateTime v;
        ASSERT_TRUE(os::TryEncodeDate(c.y, c.m, c.d, v)) << c.y;
        EXPECT_EQ(v.value, c.value);
        int y, m, d;
        ASSERT_TRUE(os::DecodeDate(v, y, m, d));
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(os::DayOfWeek(v), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    }
    os::DateTime v;
    EXPECT_FALSE(os::TryEncodeDate(2019, 2, 29, v));
    EXPECT_TRUE(os::TryEncodeDate(2020, 2, 29, v));
    EXPECT_FALSE(os::TryEncodeDate(2019, 13, 1, v));
}

TEST(DateTime, TimesDecodeToTheirParts) {
    os::DateTime date, time;
    ASSERT_TRUE(os::TryEncodeDate(2019, 3, 5, date));
    ASSERT_TRUE(os::TryEncodeTime(23, 59, 59, 999, time));
    int h, m, s, ms, y, mo, d;
    os::DecodeTime(os::DateTime{date.value + time.value}, h, m, s, ms);
    os::DecodeDate(os::DateTime{date.value + time.value}, y, mo, d);
    EXPECT_EQ(std::vector<int>({h, m, s, ms, y, mo, d}), std::vector<int>({23, 59, 59, 999, 2019, 3, 5}));
    EXPECT_FALSE(os::TryEncodeTime(24, 0, 0, 0, time));
}

TEST(DateTime, IncMonthCutsToTheLastDay) {
    os::DateTime v, expected;
    os::TryEncodeDate(2019, 1, 31, v);
    os::TryEncodeDate(2019, 2, 28, expected);
    EXPECT_EQ(os::IncMonth(v, 1).value, expected.value);
    os::TryEncodeDate(2018, 12, 31, expected);
    EXPECT_EQ(os::IncMonth(v, -1).value, expected.value);
    os::TryEncodeDate(2020, 2, 29, expected);
    EXPECT_EQ(os::IncMonth(v, 13).value, expected.value);
}

TEST(Clock, TestsCanSetAndMoveTheClock) {
    os::DateTime moment;
    os::TryEncodeDate(2020, 1, 1, moment);
    os::SetTestClock(moment);
    EXPECT_EQ(os::Now().value, moment.value);
    os::AdvanceTestClock(6 * 3600);
    EXPECT_DOUBLE_EQ(os::Now().value, moment.value + 0.25);
    os::ClearTestClock();
    EXPECT_GT(os::Now().value, 45000);  // after 2023
}

TEST(TempNames, GuidNamesAreThirtyTwoHexDigitsAndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string g = os::NewGuidHex();
        ASSERT_TRUE(std::regex_match(g, std::regex("[0-9A-F]{32}"))) << g;
        seen.insert(g);
    }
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
    EXPECT_THROW(os::CreateUniqueTempFile((dir / "missing").string(), "x", ".tmp"), std::system_error);
}
