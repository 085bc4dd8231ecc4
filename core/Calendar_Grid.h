#pragma once
// The day grid of the calendar dialog: 6 week columns by 7 weekday rows (Saturday first),
// the month's days filled weekday after weekday from the weekday of its first day.
#include <array>

struct CalendarCell {
    int day = 0;  // 0: an empty, disabled button
};

struct CalendarGrid {
    // cells[(week - 1) * 7 + (weekday - 1)] is the button "W" + week + weekday.
    std::array<CalendarCell, 42> cells{};
    int selectedWeek = 0, selectedWeekday = 0;  // the button of the selected day (0 when off the grid)
};

// FirstWeekday: 1 Saturday ... 7 Friday.
CalendarGrid FillCalendarGrid(int FirstWeekday, int DaysInMonth, int SelectedDay);

// Whether a typed year is within the range the calendar accepts.
bool CalendarYearAccepted(int Year, bool Hijri);
