#include "platform/db/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace db {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long kEpochOffset = 25569;  // 1970-01-01 as days since 1899-12-30
constexpr double kMsPerDay = 86400000.0;

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

std::optional<DateTime> DateTime::fromParts(const DateTimeParts& p) {
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month))
        return std::nullopt;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
        p.millisecond < 0 || p.millisecond > 999)
        return std::nullopt;
    double date = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) + kEpochOffset);
    double time = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    // Before 1899-12-30 the time fraction counts away from zero, as the classic value does.
    return DateTime{date < 0 ? date - time / kMsPerDay : date + time / kMsPerDay};
}

DateTimeParts DateTime::parts() const {
    DateTimeParts p;
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    long ms = std::lround(frac * kMsPerDay);
    long dayNo = static_cast<long>(whole);
    if (ms >= 86400000L) { ms -= 86400000L; dayNo += days < 0 ? -1 : 1; }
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
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else if (p.millisecond == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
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
    int matched = std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &n);
    if (matched != 3) return std::nullopt;
    std::string rest = s.substr(n);
    if (!rest.empty()) {
        int used = 0;
        int m2 = std::sscanf(rest.c_str(), "%c%2d:%2d%n", &sep, &p.hour, &p.minute, &used);
        if (m2 < 3 || (sep != ' ' && sep != 'T')) return std::nullopt;
        // Seconds with an optional fraction, read without the process locale ("." always).
        std::string secText = rest.substr(static_cast<std::size_t>(used));
        bool hasSeconds = !secText.empty() && secText[0] == ':';
        if (hasSeconds) {
            secText.erase(0, 1);
            std::size_t end = secText.find_first_not_of("0123456789.");
            auto r = std::from_chars(secText.data(), secText.data() + (end == std::string::npos ? secText.size() : end), sec);
            if (r.ec != std::errc()) return std::nullopt;
        }
        if (hasSeconds) {
            p.second = static_cast<int>(sec);
            p.millisecond = static_cast<int>(std::lround((sec - p.second) * 1000));
            if (p.millisecond > 999) p.millisecond = 999;
        }
    }
    return fromParts(p);
}

}  // namespace db
