#pragma once
// The date-time value of the data layer: days since 30 December 1899 with the time of day
// as the fraction (the classic OLE representation, which the library's date arithmetic
// and the integer-date conversions build on). 0 means "no date".
#include <optional>
#include <string>
#include <string_view>

namespace db {

struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct DateTime {
    double days = 0;

    friend bool operator==(DateTime a, DateTime b) { return a.days == b.days; }

    // nullopt when the parts do not form a valid date (year 1..9999) and time.
    static std::optional<DateTime> fromParts(const DateTimeParts& p);
    static std::optional<DateTime> fromDate(int year, int month, int day) { return fromParts({year, month, day}); }
    DateTimeParts parts() const;
    // "yyyy-mm-dd hh:nn:ss" (the form both engines read back); the time is left out when it is 0.
    std::string toIso() const;
    // Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.fff]]" (a "T" may separate date and time).
    static std::optional<DateTime> parseIso(std::string_view text);
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace db
