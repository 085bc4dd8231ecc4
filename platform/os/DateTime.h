#pragma once
// The platform date-time value: days since 30 December 1899 as a double, the time of day
// as the fraction (0.5 is noon). 0 means "no date". Day arithmetic is adding whole days;
// decoding rounds to the millisecond so that values built from parts decode to the same
// parts.
namespace os {

struct DateTime {
    double value = 0;
};

bool IsLeapYear(int year);
// Days of the month (0 for a month outside 1..12).
int DaysInMonth(int year, int month);
// True when year 1..9999, month and day form a real Gregorian date.
bool IsValidDate(int year, int month, int day);

// False (and the value untouched) when the parts do not form a valid date / time.
bool TryEncodeDate(int year, int month, int day, DateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out);

// False for values outside year 1..9999 (or not a number).
bool DecodeDate(DateTime value, int& year, int& month, int& day);
void DecodeTime(DateTime value, int& hour, int& minute, int& second, int& millisecond);

// 1 = Sunday ... 7 = Saturday (the classic numbering); 0 for an undecodable value.
int DayOfWeek(DateTime value);

// Adds calendar months keeping the time of day; the day is cut to the last day of a
// shorter month. The value is returned unchanged when the result falls outside 1..9999.
DateTime IncMonth(DateTime value, int months);

}  // namespace os
