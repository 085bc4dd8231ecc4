/*
 * Tests integer dates written as YYYYMMDD and times written as HHMM, in both the Gregorian and
 * Hijri calendars. The tests cover their conversion to and from db::DateTime, whose `days` counts
 * from 30 December 1899, and date arithmetic. They also cover the long and field texts and the
 * parsers for typed dates and times. Throughout, 0 means "no date", and invalid input comes back
 * as 0 or as a refusal rather than as a wrong date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "complib/T11_DateNames.h"
#include "complib/T11_Dates.h"
#include "platform/os/Clock.h"

// The time 905 splits into hour 9 and minute 5, since the hour is the value divided by 100.
TEST(DateInts, SplitJoinAndParts) {
    int y, m, d, h, mi;
    SplitDateInt(20191210, y, m, d);
    EXPECT_EQ(MakeDateInt(y, m, d), 20191210);
    EXPECT_EQ(YearOfDateInt(20191210), 2019);
    EXPECT_EQ(MonthOfDateInt(20191210), 12);
    EXPECT_EQ(DayOfDateInt(20191210), 10);
    int date = 20190305;
    SetDayOfDateInt(date, 28);
    EXPECT_EQ(date, 20190328);
    SplitTimeInt(905, h, mi);
    EXPECT_EQ(h * 100 + mi, 905);
    EXPECT_EQ(h, 9);
}

// The value 43809 is the day count for 10 December 2019. The fraction .75 is three quarters of a
// day, which converts to time 1800. An impossible date such as 31 February, a negative value or a
// huge value all map to 0 days or to the 0 date. Times with hour 24, minute 60 or a negative value
// give 0.
TEST(DateInts, ConversionsToThePlatformValue) {
    EXPECT_EQ(DateToInt(IntToDate(20190305)), 20190305);
    EXPECT_EQ(IntToDate(20191210).days, 43809);
    EXPECT_EQ(IntToDate(0).days, 0);
    EXPECT_EQ(IntToDate(20190231).days, 0);
    EXPECT_EQ(DateToInt(db::DateTime{0}), 0);
    EXPECT_EQ(DateToInt(db::DateTime{-5}), 0);
    EXPECT_EQ(DateToInt(db::DateTime{1e300}), 0);
    EXPECT_EQ(DateToInt(db::DateTime{43809.75}), 20191210);
    EXPECT_EQ(TimeToInt(IntToTime(2359)), 2359);
    EXPECT_EQ(TimeToInt(db::DateTime{43809.75}), 1800);
    EXPECT_EQ(IntToTime(2400).days, 0);
    EXPECT_EQ(IntToTime(1060).days, 0);
    EXPECT_EQ(IntToTime(-5).days, 0);
}

// NowDateTime reads the test clock while one is set. It is cleared at the end so later tests are
// not pinned to this moment.
TEST(DateInts, NowFollowsTheTestClock) {
    os::SetTestClock({2019, 12, 10, 21, 5, 30, 0});
    EXPECT_EQ(DateToInt(NowDateTime()), 20191210);
    EXPECT_EQ(TimeToInt(NowDateTime()), 2105);
    os::ClearTestClock();
}

// Weekdays count from Saturday as 0, so a Tuesday is 3. Day -1.25 falls on Friday 29 December
// 1899, and NaN gives -1. Adding a month to 31 January clamps the day to 28 February and keeps the
// hour. Moving the date outside the years 1 to 9999 leaves it unchanged.
TEST(DateInts, WeekdaysAndMonthSteps) {
    EXPECT_EQ(WeekdayFromSaturday(IntToDate(20000101)), 0);  // a Saturday
    EXPECT_EQ(WeekdayFromSaturday(IntToDate(20191210)), 3);  // a Tuesday
    EXPECT_EQ(WeekdayFromSaturday(db::DateTime{-1.25}), 6);  // Friday 29 December 1899
    EXPECT_EQ(WeekdayFromSaturday(db::DateTime{NAN}), -1);
    auto noon = db::DateTime::fromParts({2019, 1, 31, 12, 0});
    auto moved = IncMonthDateTime(*noon, 1).parts();
    EXPECT_EQ(std::vector<int>({moved.year, moved.month, moved.day, moved.hour}), std::vector<int>({2019, 2, 28, 12}));
    EXPECT_EQ(IncMonthDateTime(*noon, -12 * 3000).days, noon->days);  // outside the years 1..9999
}

// When the end time is earlier than the start, the difference runs past midnight: from 2330 to
// 0030 is 60 minutes.
TEST(DateInts, TimeDifferencesCrossMidnight) {
    EXPECT_EQ(TimeIntDiffMinutes(2330, 30), 60);
    EXPECT_EQ(TimeIntDiffMinutes(930, 1015), 45);
    EXPECT_EQ(TimeIntDiffMinutes(1200, 1200), 0);
}

// TextToDateInt reads the day first and accepts /, . or - between the parts, without checking the
// day against the month. IsValidDateInt accepts Hijri integers too. It refuses 18991231 and
// 21000101 at its edges, month 13 and day 0. IsHijriDateInt refuses year 1500.
TEST(DateInts, TextToDateIntAndValidity) {
    EXPECT_EQ(TextToDateInt("5/3/2019"), 20190305);
    EXPECT_EQ(TextToDateInt("5.3.2019"), 20190305);
    EXPECT_EQ(TextToDateInt("31-2-2019"), 20190231);  // no check here
    EXPECT_EQ(TextToDateInt("x"), 0);
    EXPECT_TRUE(IsValidDateInt(20190305));
    EXPECT_TRUE(IsValidDateInt(14410413));
    EXPECT_TRUE(IsValidDateInt(20190231));  // day 1..31 is all it asks
    EXPECT_FALSE(IsValidDateInt(0));
    EXPECT_FALSE(IsValidDateInt(18991231));
    EXPECT_FALSE(IsValidDateInt(21000101));
    EXPECT_FALSE(IsValidDateInt(20191301));
    EXPECT_FALSE(IsValidDateInt(20190100));
    EXPECT_TRUE(IsHijriDateInt(14410413));
    EXPECT_FALSE(IsHijriDateInt(15000101));
}

// SwitchCalendar picks its direction from the integer itself. A Gregorian integer becomes Hijri
// and a Hijri integer becomes Gregorian.
TEST(Hijri, KnownDatesConvertBothWays) {
    struct Case {
        int gregorian, hijri;
    };
    const Case cases[] = {{20000101, 14200925}, {20080901, 14290901}, {20191210, 14410413}};
    for (const auto& c : cases) {
        EXPECT_EQ(SwitchCalendar(c.gregorian), c.hijri);
        EXPECT_EQ(SwitchCalendar(c.hijri), c.gregorian);
    }
}

// Walks every day from 1900 to 2077 through both conversions. Note their day, month, year argument
// order. SwitchCalendar is round-tripped only up to 20761126, because after that the Hijri year is
// 1500, which is no longer read as a Hijri integer. That stretch is about 64,600 days, which the
// final count checks.
TEST(Hijri, EveryDayFrom1900To2077RoundTrips) {
    db::DateTime day = IntToDate(19000101), last = IntToDate(20771231);
    int switchedDays = 0;
    for (; day.days <= last.days; day.days += 1) {
        int hd, hm, hy, gd, gm, gy;
        auto parts = day.parts();
        const int y = parts.year, m = parts.month, d = parts.day;
        GregorianToHijri(d, m, y, hd, hm, hy);
        ASSERT_TRUE(hm >= 1 && hm <= 12 && hd >= 1 && hd <= 30) << y << "-" << m << "-" << d;
        HijriToGregorian(hd, hm, hy, gd, gm, gy);
        ASSERT_EQ(MakeDateInt(gy, gm, gd), MakeDateInt(y, m, d));
        const int date = MakeDateInt(y, m, d);
        if (date <= 20761126) {
            ASSERT_EQ(SwitchCalendar(SwitchCalendar(date)), date);
            ++switchedDays;
        }
    }
    // The day after 2076-11-26 is in Hijri year 1500, no longer a Hijri integer date.
    EXPECT_EQ(YearOfDateInt(SwitchCalendar(20761127)), 1500);
    EXPECT_EQ(YearOfDateInt(SwitchCalendar(20761126)), 1499);
    EXPECT_GT(switchedDays, 64000);
}

// Gregorian month lengths follow leap years, so February has 29 days in 2020 and 28 in 2019.
TEST(Hijri, DaysInMonth) {
    EXPECT_EQ(DaysInMonthInt(20200210), 29);
    EXPECT_EQ(DaysInMonthInt(20190210), 28);
    EXPECT_EQ(DaysInMonthInt(20191210), 31);
    // Hijri months are 29 or 30 days, found by walking the days.
    int dayAfter = SwitchCalendar(IncDayInt(SwitchCalendar(14410101), 29));  // day 30 or 1 of Safar
    // Adding 29 days to 1 Muharram gives 30 Muharram if the month is 30 days long, or 1 Safar if
    // it is 29.
    EXPECT_EQ(DaysInMonthInt(14410101), DayOfDateInt(dayAfter) == 30 ? 30 : 29);
    int lengths[2] = {0, 0};
    for (int m = 1; m <= 12; ++m) {
        int n = DaysInMonthInt(MakeDateInt(1441, m, 1));
        ASSERT_TRUE(n == 29 || n == 30) << m;
        // The index n - 29 counts 29-day months in slot 0 and 30-day months in slot 1, so both
        // lengths must occur within the year 1441.
        ++lengths[n - 29];
    }
    EXPECT_GT(lengths[0], 0);
    EXPECT_GT(lengths[1], 0);
}

// IncDayInt keeps a Hijri integer Hijri and crosses month and year ends. IncMonthInt clamps the
// day, so 31 January plus one month is 28 February, and IncYearInt turns 29 February into 28
// February. An invalid date or 0 gives 0.
TEST(DateInts, Arithmetic) {
    EXPECT_EQ(IncDayInt(20191231, 1), 20200101);
    EXPECT_EQ(IncDayInt(20200301, -1), 20200229);
    EXPECT_EQ(IncDayInt(14410413, 1), 14410414);
    EXPECT_EQ(IncDayInt(14410413, -13), SwitchCalendar(20191127));
    EXPECT_EQ(IncMonthInt(20190131, 1), 20190228);
    EXPECT_EQ(IncMonthInt(20191215, 1), 20200115);
    EXPECT_EQ(IncYearInt(20200229, 1), 20210228);
    // A month added to a Hijri date is a Gregorian month of its Gregorian equivalent.
    EXPECT_EQ(IncMonthInt(14410413, 1), SwitchCalendar(20200110));
    EXPECT_EQ(IncDayInt(20190231, 1), 0);
    EXPECT_EQ(IncMonthInt(0, 1), 0);
}

// Hijri 1300-01-01 .. 1317-08-27 lie on Gregorian days up to 30 December 1899: they are
// dates like any other, while 0 keeps meaning "no date".
TEST(DateInts, EarlyHijriYearsBeforeGregorian1900) {
    // Hijri 1317-08-27 falls on 30 December 1899, which is day 0. The Hijri integers still add and
    // print normally, while a Gregorian 18991230 converted back reads as no date.
    EXPECT_EQ(IncYearInt(13070516, 10), 13170906);
    EXPECT_EQ(IncDayInt(13170826, 1), 13170827);  // 29 -> 30 December 1899
    EXPECT_EQ(IncDayInt(13170827, 1), 13170828);  // 30 -> 31 December 1899
    EXPECT_EQ(IncDayInt(13000101, 1), 13000102);
    EXPECT_EQ(IncMonthInt(13000101, 0), 13000101);
    EXPECT_EQ(IncDayInt(19000101, -2), 18991230);
    EXPECT_EQ(SwitchCalendar(13170827), 18991230);
    EXPECT_EQ(DateToInt(IntToDate(18991230)), 0);  // 0 is still "no date" for the field classes
    EXPECT_EQ(IntToDate(0).days, 0);
    EXPECT_EQ(DateIntToLongText(13000101), "Sat. 1 Muharram, 1300");
    EXPECT_EQ(DateIntToLongText(13070516), "Tue. 16 Jumada 1st, 1307");
    EXPECT_EQ(DateIntToLongText(13170827), "Sat. 27 Sha'ban, 1317");
    EXPECT_EQ(DateIntToLongText(13000101, true), "السبت 1 محرم، 1300");
}

// The long text is the weekday abbreviation, the day, then the month name and year, and the month
// names come from the text's own calendar. Month 13 leaves the weekday and month names empty.
// Passing true gives the Arabic names and comma.
TEST(DateInts, LongText) {
    EXPECT_EQ(DateIntToLongText(20191210), "Tue. 10 December, 2019");
    EXPECT_EQ(DateIntToLongText(14410413), "Tue. 13 Rabei 2nd, 1441");
    EXPECT_EQ(DateIntToLongText(20000101), "Sat. 1 January, 2000");
    EXPECT_EQ(DateIntToLongText(20191303), " 3 , 2019");  // nothing indexes out of range
    EXPECT_EQ(DateIntToLongText(20191210, true), "الثلاثاء 10 ديسمبر، 2019");
    EXPECT_EQ(DateIntToLongText(14410413, true), "الثلاثاء 13 ربيع ثان، 1441");
}

// Field texts are day-month-year without zero padding, and 0 gives an empty text. In 12-hour form,
// hour 0 shows as 12 am, 1245 as 12:45 pm and 1300 as 01:00 pm.
TEST(DateFields, Texts) {
    EXPECT_EQ(DateIntToFieldText(20190305), "5-3-2019");
    EXPECT_EQ(DateIntToFieldText(14410413), "13-4-1441");
    EXPECT_EQ(DateIntToFieldText(0), "");
    struct Case {
        int time;
        const char* t24;
        const char* t12;
    };
    const Case cases[] = {{905, "09:05", "09:05 am"},
                          {0, "00:00", "12:00 am"},
                          {1245, "12:45", "12:45 pm"},
                          {1300, "13:00", "01:00 pm"},
                          {2359, "23:59", "11:59 pm"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimeIntToFieldText(c.time, true), c.t24);
        EXPECT_EQ(TimeIntToFieldText(c.time, false), c.t12);
    }
}

// A parse succeeds exactly when its error text is empty, and the date stays 0 on failure. Hijri
// years are checked against Hijri month lengths, so 30 Safar 1441 passes but 31 Muharram 1440 does
// not. Year 1800 is refused, while 1500 passes. A part that is not a number gives the integer
// conversion's own message.
TEST(DateFields, ParsingDateTexts) {
    struct Case {
        const char* text;
        int date;
        const char* error;
    };
    const Case cases[] = {
        {"5/3/2019", 20190305, ""},
        {"5.3.2019", 20190305, ""},
        {"5-3-2019", 20190305, ""},
        {"29-2-2020", 20200229, ""},
        {"1-1-1500", 15000101, ""},  // accepted, though not a Hijri integer date
        {"30-2-1441", 14410230, ""},
        {"31-1-1440", 0, "Invalid Hijri date."},
        {"30-2-2019", 0, "Invalid date value."},
        {"31-4-2019", 0, "Invalid date value."},
        {"1-13-2019", 0, "Invalid date value."},
        {"1-1-1800", 0, "Invalid date value."},
        {"1-1", 0, "Invalid date value."},
        {"1-1-2019-5", 0, "Invalid date value."},
        {"a-1-2019", 0, "'a' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        int date = 0;
        std::string error;
        bool ok = TryParseDateText(c.text, date, error);
        EXPECT_EQ(ok, *c.error == 0) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Hour and minute may be split by . or :, and an hour alone means minute 0. Hour 24, minute 60,
// letters and an empty text are refused.
TEST(DateFields, ParsingTimeTexts) {
    struct Case {
        const char* text;
        int time;
        bool ok;
    };
    const Case cases[] = {{"10.30", 1030, true}, {"10:30", 1030, true}, {"9", 900, true},
                          {"0:0", 0, true},      {"23:59", 2359, true}, {"24:00", 0, false},
                          {"10:60", 0, false},   {"x:10", 0, false},    {"", 0, false}};
    for (const auto& c : cases) {
        int time = 0;
        std::string error;
        EXPECT_EQ(TryParseTime24Text(c.text, time, error), c.ok) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
    }
    std::string error;
    int time;
    TryParseTime24Text("24:00", time, error);
    EXPECT_EQ(error, "Invalid Time value.");

    struct Clock {
        const char* text;
        int h, m;
        bool ok;
    };
    // The 12-hour suffix is read without regard to case, and the Arabic م counts as pm. 12 am
    // becomes hour 0, and hour 13 with pm is refused. Seconds after the minutes are ignored.
    const Clock clocks[] = {{"9:05", 9, 5, true},       {"09:05 am", 9, 5, true},   {"12:00 AM", 0, 0, true},
                            {"12:45 pm", 12, 45, true}, {"1:00 pm", 13, 0, true},   {"1:00 م", 13, 0, true},
                            {"13:00 pm", 0, 0, false},  {"10:30:15", 10, 30, true}, {"25:00", 0, 0, false},
                            {"", 0, 0, false},          {"ab", 0, 0, false}};
    for (const auto& c : clocks) {
        int h = 0, m = 0;
        EXPECT_EQ(TryStrToTime(c.text, h, m), c.ok) << c.text;
        // The hour and minute are compared only after a successful parse, since a refused text
        // makes no promise about them.
        if (c.ok) {
            EXPECT_EQ(h * 100 + m, c.h * 100 + c.m) << c.text;
        }
    }
}
