/*
 * Checks the prompt rules on their own: CheckPromptAnswer's verdict item and message for typed
 * answers, and ReadCalendarDate's reading of day, month and year into a YYYYMMDD integer for
 * Gregorian and Hijri calendars. The last argument of both picks the Arabic message over the
 * English one.
 */
#include "core/Prompt_Rules.h"

#include <gtest/gtest.h>

#include "complib/T11_Dates.h"

namespace {

TEST(PromptRules, AnswerChecks) {
    struct Case {
        const char* text;
        bool allowEmpty, currency;
        int item;
    } cases[] = {
        {"", false, false, 1}, {"  ", false, true, 1}, {"", true, false, 0},     {"abc", false, false, 0},
        {"0", false, true, 2}, {"1", false, true, 0},  {"12.5", false, true, 0}, {"1000001", false, true, 2},
        {"x", false, true, 2},  // not a number reads as 0, below the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPromptAnswer(c.text, c.allowEmpty, c.currency, 1, 1000000, false).messageItem, c.item) << c.text;
}

TEST(PromptRules, MessagesCarryTheLimits) {
    EXPECT_EQ(CheckPromptAnswer("0", false, true, 1, 1000000, false).text,
              "Incorrect number. Please enter number between 1 and 1000000.");
    // The limits are printed without trailing zeros, such as 0.5 and 99.25.
    EXPECT_EQ(CheckPromptAnswer("0", false, true, 0.5, 99.25, true).text,
              "القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين 0.5 و 99.25.");
    EXPECT_EQ(CheckPromptAnswer("", false, true, 1, 2, false).text,
              "Please enter specified data or press [Cancel] button.");
}

}  // namespace

namespace {

TEST(PromptRules, CalendarDates) {
    struct Case {
        const char *day, *month, *year;
        bool hijri;
        int date;  // 0: refused
    } cases[] = {
        {"5", "3", "2024", false, 20240305}, {"29", "2", "2024", false, 20240229}, {"29", "2", "2023", false, 0},
        {"31", "2", "2024", false, 0},       {"", "3", "2024", false, 0},          {"5", "13", "2024", false, 0},
        {"x", "3", "2024", false, 0},        {"31", "9", "1445", true, 0},         {"29", "9", "1445", true, 14450929},
        {"1", "1", "2024", true, 0},  // not a Hijri year
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that an accepted date is actually written.
        int date = -1;
        std::string message;
        const bool ok = ReadCalendarDate(c.day, c.month, c.year, c.hijri, date, message, false);
        EXPECT_EQ(ok, c.date != 0) << c.day << "/" << c.month << "/" << c.year;
        // Every refusal gives the same message, whatever the reason.
        if (ok) EXPECT_EQ(date, c.date);
        else EXPECT_EQ(message, "Invalid date value.");
    }
    // The day after the last of a 29-day Hijri month is refused.
    for (int month = 1; month <= 12; ++month) {
        // Only the 29-day months of Hijri year 1445 are tested, found through DaysInMonthInt on
        // their first day.
        if (DaysInMonthInt(MakeDateInt(1445, month, 1)) != 29) continue;
        int date = 0;
        std::string message;
        EXPECT_FALSE(ReadCalendarDate("30", std::to_string(month), "1445", true, date, message, true));
        EXPECT_EQ(message, "قيمة التاريخ غير صحيحة.");
        EXPECT_TRUE(ReadCalendarDate("29", std::to_string(month), "1445", true, date, message, true));
    }
}

}  // namespace
