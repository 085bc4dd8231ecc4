/*
 * Checks the database value type: conversion between text, numbers, money, booleans, null and
 * dates, equality and ordering across kinds, and the day-counted DateTime with its ISO text and
 * full calendar range. Each test builds values and reads them back through the public converters,
 * so a change to rounding, parsing or day numbering shows up here.
 */
#include "platform/db/Variant.h"

#include <gtest/gtest.h>

#include <cmath>

using db::Money;
using db::Variant;

TEST(Variant, ConvertsBetweenKinds) {
    EXPECT_EQ(Variant("12").toInt(), 12);
    EXPECT_EQ(Variant(" 2.5 ").toDouble(), 2.5);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, not the even neighbour 2.
    EXPECT_EQ(Variant(2.5).toInt64(), 3);
    EXPECT_EQ(Variant(-2.5).toInt64(), -3);
    EXPECT_EQ(Variant(Money::fromText("2.5")).toInt64(), 3);
    EXPECT_EQ(Variant(1.15).toMoney().toString(), "1.15");
    // Money keeps four decimals and rounds the fifth, so 1.23456 becomes 1.2346.
    EXPECT_EQ(Variant("1.23456").toMoney().toString(), "1.2346");
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(0.1).toString(), "0.1");
    EXPECT_EQ(Variant::null().toString(), "");
    EXPECT_EQ(Variant::null().toInt(), 0);
    EXPECT_TRUE(Variant(5).toBool());
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_THROW(Variant("abc").toInt(), db::VariantError);
    // Five billion is beyond the 32-bit range, so toInt throws.
    EXPECT_THROW(Variant(5000000000LL).toInt(), db::VariantError);
    EXPECT_EQ(Variant("2019-03-05").toDateTime(), *db::DateTime::fromDate(2019, 3, 5));
}

TEST(Variant, EqualityAndOrder) {
    // Numeric kinds compare by value, so an int 3, a double 3.0 and money 3 are all equal, while
    // null equals only null.
    EXPECT_EQ(Variant(3), Variant(3.0));
    EXPECT_EQ(Variant(3), Variant(Money::fromInt(3)));
    EXPECT_EQ(Variant(), Variant::null());
    EXPECT_FALSE(Variant(0) == Variant::null());
    EXPECT_FALSE(Variant("a") == Variant("A"));
    EXPECT_EQ(Variant::compare(Variant("a"), Variant("A"), true), 0);
    EXPECT_LT(Variant::compare(Variant::null(), Variant(0)), 0);
    // Numbers order by value, 2 before 10, where text order would put 10 first.
    EXPECT_LT(Variant::compare(Variant(2), Variant(10)), 0);
}

TEST(DateTime, RoundTripsPartsAndIsoText) {
    auto d = db::DateTime::fromParts({2019, 12, 10, 13, 45, 30});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toIso(), "2019-12-10 13:45:30");
    EXPECT_EQ(db::DateTime::fromDate(1899, 12, 30)->days, 0);
    EXPECT_EQ(db::DateTime::fromDate(1900, 1, 1)->days, 2);
    // February 29 exists only in leap years: none in 2019, one in 2020.
    EXPECT_FALSE(db::DateTime::fromDate(2019, 2, 29));
    EXPECT_TRUE(db::DateTime::fromDate(2020, 2, 29));
    EXPECT_EQ(db::DateTime::parseIso("2019-12-10T13:45:30")->toIso(), "2019-12-10 13:45:30");
    EXPECT_FALSE(db::DateTime::parseIso("10/12/2019"));
    EXPECT_EQ(db::DateTime::parseIso("2019-12-10 13:45:30.250")->parts().millisecond, 250);  // "." in every locale
}

TEST(DateTime, CalendarDaysFromTheFirstYearToTheLast) {
    struct Case {
        int year, month, day;
        double days;  // from 1899-12-30; NAN: no such day
    } cases[] = {
        {1, 1, 1, -693593},      {1600, 2, 29, -109512}, {1899, 12, 30, 0},  {1900, 2, 29, NAN},
        {1970, 1, 1, 25569},     {2000, 2, 29, 36585},   {2100, 2, 29, NAN}, {2024, 12, 31, 45657},
        {9999, 12, 31, 2958465}, {2023, 4, 31, NAN},     {2023, 13, 1, NAN},
    };
    for (const Case& c : cases) {
        auto d = db::DateTime::fromDate(c.year, c.month, c.day);
        // A date that does not exist must yield no value; NAN marks those rows, among them
        // February 29 of 1900 and 2100, century years that are not leap years.
        ASSERT_EQ(d.has_value(), !std::isnan(c.days)) << c.year << "-" << c.month << "-" << c.day;
        if (d) {
            EXPECT_EQ(d->days, c.days) << c.year << "-" << c.month << "-" << c.day;
        }
    }
    // Every day reads back as the date it was made from, one day after the day before.
    double previous = -693594;
    for (int y = 1; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int day = 1; day <= db::DaysInMonth(y, m); ++day) {
                const double n = db::DateTime::fromDate(y, m, day)->days;
                ASSERT_EQ(n, previous + 1) << y << "-" << m << "-" << day;
                previous = n;
                const db::DateTimeParts p = db::DateTime{n}.parts();
                // Packs year, month and day into one number so a single assert compares all three;
                // the largest, year 9999 month 12 day 31, gives 99991231, well within int range.
                ASSERT_EQ(p.year * 10000 + p.month * 100 + p.day, y * 10000 + m * 100 + day);
            }
    EXPECT_EQ(previous, 2958465);
}
