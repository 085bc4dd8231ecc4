/*
 * Converts between calendar parts and the day-count double through a day number counted from
 * 0001-01-01 and shifted by kEpochOffset. Decoding first turns the double into whole milliseconds
 * (ToMs), then walks the Gregorian 400-, 100-, 4- and 1-year cycles back to year, month and day;
 * IncMonth and DayOfWeek build on that pair.
 */
#include "platform/os/DateTime.h"

#include <cmath>
#include <cstdint>

namespace os {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t kEpochOffset = 693594;

// Days since 0001-01-01 counted from 1 for a valid date.
std::int64_t DayNumber(int y, int m, int d) {
    std::int64_t days = d;
    for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
    std::int64_t py = y - 1;
    // Worked for 1899-12-30: 30 days plus 334 for January to November, then py = 1898 gives 692770
    // + 474 - 18 + 4, for 693594 in all, the epoch offset, so that date encodes to 0.
    return days + py * 365 + py / 4 - py / 100 + py / 400;
}

// Milliseconds since the epoch, rounded; false when not representable.
bool ToMs(DateTime v, std::int64_t& ms) {
    // The bound lies above the last decodable date (9999-12-31 is 2958465 days) and keeps the
    // millisecond product inside a 64-bit integer.
    if (!std::isfinite(v.value) || std::fabs(v.value) > 3.0e6) return false;
    // Negative values count days back but the time of day forward, as the classic value does.
    double day = std::trunc(v.value);
    double frac = std::fabs(v.value - day);
    // Example: -1.25 gives day -1 and fraction 0.25, so -86400000 + 21600000 ms; DecodeDate floors
    // that to 1899-12-29 and DecodeTime reads 06:00.
    ms = static_cast<std::int64_t>(day) * kMsPerDay + std::llround(frac * kMsPerDay);
    return true;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
    if (!IsValidDate(year, month, day)) return false;
    out.value = static_cast<double>(DayNumber(year, month, day) - kEpochOffset);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    out.value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
    return true;
}

bool DecodeDate(DateTime value, int& year, int& month, int& day) {
    std::int64_t ms;
    if (!ToMs(value, ms)) return false;
    std::int64_t days = ms / kMsPerDay;
    if (ms < 0 && ms % kMsPerDay != 0) days -= 1;  // floor for the negative side
    std::int64_t n = days + kEpochOffset;           // day number from 0001-01-01 = 1
    if (n < 1 || n > DayNumber(9999, 12, 31)) return false;
    // Walk 400-, 100-, 4- and 1-year cycles.
    std::int64_t t = n - 1;
    std::int64_t y = 1;
    y += 400 * (t / 146097), t %= 146097;
    std::int64_t c = t / 36524;
    // The last day of a 400-year cycle gives 4 here; clamping to 3 keeps it in the fourth century
    // as its day 36524.
    if (c == 4) c = 3;
    y += 100 * c, t -= c * 36524;
    y += 4 * (t / 1461), t %= 1461;
    std::int64_t k = t / 365;
    // The same for the last day of a leap year closing a 4-year cycle, where t is 1460.
    if (k == 4) k = 3;
    y += k, t -= k * 365;
    int m = 1;
    while (t >= DaysInMonth(static_cast<int>(y), m)) t -= DaysInMonth(static_cast<int>(y), m++);
    year = static_cast<int>(y);
    month = m;
    day = static_cast<int>(t) + 1;
    return true;
}

void DecodeTime(DateTime value, int& hour, int& minute, int& second, int& millisecond) {
    std::int64_t ms;
    if (!ToMs(value, ms)) ms = 0;
    ms %= kMsPerDay;
    if (ms < 0) ms += kMsPerDay;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    millisecond = static_cast<int>(ms % 1000);
}

int DayOfWeek(DateTime value) {
    int y, m, d;
    if (!DecodeDate(value, y, m, d)) return 0;
    std::int64_t n = DayNumber(y, m, d);  // 0001-01-01 was a Monday
    // Day 1 is a Monday, so 1 % 7 + 1 = 2, Monday in the 1 = Sunday numbering.
    return static_cast<int>(n % 7) + 1;
}

DateTime IncMonth(DateTime value, int months) {
    int y, m, d;
    if (!DecodeDate(value, y, m, d)) return value;
    long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
    long long ny = total / 12, nm = total % 12 + 1;
    // Negative totals give ny of 0 or less, so a shift that would end before year 1 also returns
    // the value unchanged.
    if (ny < 1 || ny > 9999) return value;
    int nd = d > DaysInMonth(static_cast<int>(ny), static_cast<int>(nm)) ? DaysInMonth(static_cast<int>(ny), static_cast<int>(nm)) : d;
    DateTime date;
    TryEncodeDate(static_cast<int>(ny), static_cast<int>(nm), nd, date);
    int h, mi, s, ms;
    DecodeTime(value, h, mi, s, ms);
    DateTime time;
    TryEncodeTime(h, mi, s, ms, time);
    // A negative date carries its time of day as a subtracted fraction, as ToMs reads it, so the
    // time is subtracted there.
    date.value += date.value < 0 ? -time.value : time.value;
    return date;
}

}  // namespace os
