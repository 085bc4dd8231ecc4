/*
 * Puts each day of the month at cell start + day - 1, and records where the selected day falls.
 */
#include "core/Calendar_Grid.h"

CalendarGrid FillCalendarGrid(int FirstWeekday, int DaysInMonth, int SelectedDay) {
    CalendarGrid g;
    const int start = FirstWeekday - 1;
    // Cells past 42 are left out: FirstWeekday 7 with 31 days ends at cell 36, week 6, weekday 2.
    for (int day = 1; day <= DaysInMonth && start + day - 1 < 42; ++day) {
        const int p = start + day - 1;
        g.cells[p].day = day;
        if (day == SelectedDay) {
            g.selectedWeek = p / 7 + 1;
            g.selectedWeekday = p % 7 + 1;
        }
    }
    return g;
}

bool CalendarYearAccepted(int Year, bool Hijri) {
    return Hijri ? Year >= 1334 && Year <= 1482 : Year >= 1911 && Year <= 2049;
}
