/*
 * Checks FillCalendarGrid, which lays a month into a six-week by seven-day grid with 0 in cells
 * outside the month and reports the week and weekday of the selected day, and
 * CalendarYearAccepted, which bounds typed years for each of two calendars.
 */
#include "core/Calendar_Grid.h"

#include <gtest/gtest.h>

namespace {

// Week and weekday are 1-based; for example, week 6, weekday 2 is cell (6 - 1) * 7 + 2 - 1 = 36.
int Cell(const CalendarGrid& g, int week, int weekday) { return g.cells[(week - 1) * 7 + weekday - 1].day; }

TEST(CalendarGrid, MonthStartingOnSaturdayFillsTheFirstButton) {
    CalendarGrid g = FillCalendarGrid(1, 30, 15);
    EXPECT_EQ(Cell(g, 1, 1), 1);
    EXPECT_EQ(Cell(g, 1, 7), 7);
    EXPECT_EQ(Cell(g, 2, 1), 8);
    EXPECT_EQ(g.selectedWeek, 3);
    EXPECT_EQ(g.selectedWeekday, 1);
}

TEST(CalendarGrid, ThirtyOneDaysFromFridayEndInTheSixthWeek) {
    // Starting on weekday 7 puts day 1 in cell 6, so day 31 lands in cell 36, week 6 weekday 2,
    // leaving that week's last five cells empty.
    CalendarGrid g = FillCalendarGrid(7, 31, 31);
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(Cell(g, 1, d), 0);
    EXPECT_EQ(Cell(g, 1, 7), 1);
    EXPECT_EQ(Cell(g, 6, 2), 31);
    for (int d = 3; d <= 7; ++d) EXPECT_EQ(Cell(g, 6, d), 0);
    EXPECT_EQ(g.selectedWeek, 6);
    EXPECT_EQ(g.selectedWeekday, 2);
}

TEST(CalendarGrid, TypedYears) {
    EXPECT_TRUE(CalendarYearAccepted(2049, false));
    EXPECT_FALSE(CalendarYearAccepted(2050, false));
    EXPECT_FALSE(CalendarYearAccepted(1910, false));
    EXPECT_TRUE(CalendarYearAccepted(1334, true));
    EXPECT_FALSE(CalendarYearAccepted(1483, true));
}

}  // namespace
