/*
 * Converts between the stored value, a day count whose fraction is the time of day, and civil date
 * and time parts, and between either and ISO-style text. fromParts checks the parts, asks
 * std::chrono for the day number counted from 1970, and shifts it to the 1899-12-30 base. parts()
 * does the reverse, rounding the fraction to whole milliseconds. toIso and parseIso build only on
 * these two, so every parsed text passes the same range checks.
 */
#include "platform/db/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace db {
namespace {

namespace chrono = std::chrono;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
    // Only fromParts calls this, after checking month and day, so chrono only sees real dates
    // here.
    const chrono::year_month_day date{chrono::year(y), chrono::month(static_cast<unsigned>(m)),
                                      chrono::day(static_cast<unsigned>(d))};
    return chrono::sys_days{date}.time_since_epoch().count();
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    // z counts days from 1970-01-01, so callers take away kEpochOffset first.
    const chrono::year_month_day date{chrono::sys_days{chrono::days{z}}};
    y = static_cast<int>(date.year());
    m = static_cast<int>(static_cast<unsigned>(date.month()));
    d = static_cast<int>(static_cast<unsigned>(date.day()));
}

// Shifts between chrono's day count and the stored base: chrono gives 1 for 1970-01-02, which is
// stored as 25570.
constexpr long kEpochOffset = 25569;  // 1970-01-01 as days since 1899-12-30
constexpr double kMsPerDay = 86400000.0;

}  // namespace

bool IsLeapYear(int y) { return chrono::year(y).is_leap(); }

int DaysInMonth(int y, int m) {
    if (m < 1 || m > 12) return 0;
    const chrono::year_month_day_last end{chrono::year(y),
                                          chrono::month_day_last{chrono::month(static_cast<unsigned>(m))}};
    return static_cast<int>(static_cast<unsigned>(end.day()));
}

std::optional<DateTime> DateTime::fromParts(const DateTimeParts& p) {
    // February 29 passes only in leap years, because the day limit comes from DaysInMonth.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month))
        return std::nullopt;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
        p.millisecond < 0 || p.millisecond > 999)
        return std::nullopt;
    double date = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) + kEpochOffset);
    // The time in milliseconds; for example, 12:00 gives 43,200,000, which is half of kMsPerDay,
    // so the fraction is 0.5.
    double time = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    // Before 1899-12-30 the time fraction counts away from zero, as the classic value does.
    return DateTime{date < 0 ? date - time / kMsPerDay : date + time / kMsPerDay};
}

DateTimeParts DateTime::parts() const {
    DateTimeParts p;
    // Truncating toward zero and taking the absolute fraction undo fromParts' sign rule: -1.25
    // gives day -1 and 21,600,000 ms, so 1899-12-29 06:00.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    long ms = std::lround(frac * kMsPerDay);
    long dayNo = static_cast<long>(whole);
    // Rounding a fraction just under 1 can reach a whole day; that day is carried away from zero,
    // matching the sign of the stored value.
    if (ms >= 86400000L) {
        ms -= 86400000L;
        dayNo += days < 0 ? -1 : 1;
    }
    CivilFromDays(dayNo - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

std::string DateTime::toIso() const {
    auto p = parts();
    char buf[64];
    // Midnight prints as a bare date, so a date without a time reads back unchanged.
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else if (p.millisecond == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second, p.millisecond);
    return buf;
}

std::optional<DateTime> DateTime::parseIso(std::string_view t) {
    DateTimeParts p;
    std::string s(t);
    int n = 0;
    char sep = 0;
    double sec = 0;
    // %n records where the date ends; if only a date is given, the hour, minute and second stay 0.
    int matched = std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &n);
    if (matched != 3) return std::nullopt;
    std::string rest = s.substr(n);
    if (!rest.empty()) {
        int used = 0;
        // The single %c must be a space or 'T', and both hour and minute must be read, otherwise
        // the text is refused.
        int m2 = std::sscanf(rest.c_str(), "%c%2d:%2d%n", &sep, &p.hour, &p.minute, &used);
        if (m2 < 3 || (sep != ' ' && sep != 'T')) return std::nullopt;
        // Seconds with an optional fraction, read without the process locale ("." always).
        std::string secText = rest.substr(static_cast<std::size_t>(used));
        bool hasSeconds = !secText.empty() && secText[0] == ':';
        if (hasSeconds) {
            secText.erase(0, 1);
            // from_chars reads only digits and dots; text after the seconds number is not read.
            std::size_t end = secText.find_first_not_of("0123456789.");
            auto r = std::from_chars(secText.data(), secText.data() + (end == std::string::npos ? secText.size() : end),
                                     sec);
            if (r.ec != std::errc()) return std::nullopt;
        }
        if (hasSeconds) {
            p.second = static_cast<int>(sec);
            // For example, 12.9996 gives second 12 and rounds to 1000 ms; the cap keeps it at 999
            // instead of moving into the next second.
            p.millisecond = static_cast<int>(std::lround((sec - p.second) * 1000));
            if (p.millisecond > 999) p.millisecond = 999;
        }
    }
    // The range checks happen here, so "2023-02-30" or an hour of 25 gives nullopt.
    return fromParts(p);
}

}  // namespace db
