/*
 * Dates travel as yyyymmdd integers and times as hhmm integers. They convert to and from the
 * platform DateTime, whose day 0 is 30 December 1899. Years 1300 to 1499 mark a Hijri date,
 * converted to and from Gregorian by integer forms of the arithmetic formulas. Day, month and year
 * shifts run through the Gregorian value, and the text parsers report bilingual error messages.
 */
#include "complib/T11_Dates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "platform/os/Clock.h"
#include "platform/os/Text.h"
#include "platform/web/Session.h"

namespace {
// Any of these may separate day, month and year.
const char* const kDateDelimiters = "-./:\\";

// Parts of a value that lies within the years 1..9999.
bool DecodeParts(db::DateTime value, db::DateTimeParts& parts) {
    // NaN, infinities and days outside the years 1 to 9999 are refused before parts() sees them.
    if (!std::isfinite(value.days) || value.days <= -693594 || value.days >= 2958466) return false;
    parts = value.parts();
    return true;
}
}  // namespace

// No validation, e.g. (2019, 12, 10) gives 20191210.
int MakeDateInt(int year, int month, int day) { return year * 10000 + month * 100 + day; }

void SplitDateInt(int date, int& year, int& month, int& day) {
    year = date / 10000;
    month = date % 10000 / 100;
    day = date % 100;
}

int YearOfDateInt(int date) { return date / 10000; }
int MonthOfDateInt(int date) { return date % 10000 / 100; }
int DayOfDateInt(int date) { return date % 100; }

// Replaces the last two digits, leaving year and month.
void SetDayOfDateInt(int& date, int day) { date = date / 100 * 100 + day; }

// E.g. 1430 gives 14 and 30.
void SplitTimeInt(int time, int& hours, int& minutes) {
    hours = time / 100;
    minutes = time % 100;
}

int DateValueToInt(db::DateTime value) {
    db::DateTimeParts p;
    return DecodeParts(value, p) ? MakeDateInt(p.year, p.month, p.day) : 0;
}

std::optional<db::DateTime> IntToDateValue(int date) {
    int y, m, d;
    SplitDateInt(date, y, m, d);
    return db::DateTime::fromDate(y, m, d);
}

// Zero and negative day counts give 0, unlike DateValueToInt.
int DateToInt(db::DateTime value) { return value.days > 0 ? DateValueToInt(value) : 0; }

db::DateTime IntToDate(int date) { return IntToDateValue(date).value_or(db::DateTime{}); }

int TimeToInt(db::DateTime value) {
    db::DateTimeParts p;
    return DecodeParts(value, p) ? p.hour * 100 + p.minute : 0;
}

db::DateTime IntToTime(int time) {
    int h, m;
    SplitTimeInt(time, h, m);
    // On day 0 itself, so the value carries only the time of day.
    db::DateTimeParts p{1899, 12, 30, h, m};
    return db::DateTime::fromParts(p).value_or(db::DateTime{});
}

db::DateTime NowDateTime() {
    os::LocalTime t = os::Now();
    return db::DateTime::fromParts({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond})
        .value_or(db::DateTime{});
}

db::DateTime IncMonthDateTime(db::DateTime value, int months) {
    db::DateTimeParts p;
    if (!DecodeParts(value, p)) return value;
    // Months counted from year 0: January 2020 + 13 gives 24253, which is year 2021, month 2.
    long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
    // A result outside the years 1 to 9999 returns the value unchanged.
    if (total < 12 || total >= 12LL * 10000) return value;
    p.year = static_cast<int>(total / 12);
    p.month = static_cast<int>(total % 12) + 1;
    // Clamps the day, so 31 January + 1 month gives the end of February.
    p.day = std::min(p.day, db::DaysInMonth(p.year, p.month));
    return db::DateTime::fromParts(p).value_or(value);
}

int WeekdayFromSaturday(db::DateTime value) {
    db::DateTimeParts p;
    if (!DecodeParts(value, p)) return -1;
    // Rebuilding from the date parts drops the time of day; floor handles negative day counts.
    long long day = static_cast<long long>(std::floor(db::DateTime::fromDate(p.year, p.month, p.day)->days));
    // Adding 7 before the second modulo keeps negative day counts in 0 to 6.
    return static_cast<int>(((day % 7) + 7) % 7);  // day 0, 30 December 1899, was a Saturday
}

int TimeIntDiffMinutes(int fromTime, int toTime) {
    int fh, fm, th, tm;
    SplitTimeInt(fromTime, fh, fm);
    SplitTimeInt(toTime, th, tm);
    int diff = (th * 60 + tm) - (fh * 60 + fm);
    // Crossing midnight: 2330 to 0015 gives -1395 + 1440 = 45.
    return toTime < fromTime ? diff + 1440 : diff;
}

int TextToDateInt(const std::string& text) {
    std::string rest = text;
    // Read day first, then month, then year; nothing here validates them.
    int day = ExtractWordAsInteger(rest, kDateDelimiters);
    int month = ExtractWordAsInteger(rest, kDateDelimiters);
    int year = ExtractWordAsInteger(rest, kDateDelimiters);
    return MakeDateInt(year, month, day);
}

bool IsValidDateInt(int date) {
    int y, m, d;
    SplitDateInt(date, y, m, d);
    // A loose check: any day up to 31 passes in any month.
    return date >= 1 && ((y >= 1900 && y <= 2099) || (y >= 1300 && y <= 1499)) && m >= 1 && m <= 12 && d >= 1 &&
           d <= 31;
}

bool IsHijriDateInt(int date) {
    int y = YearOfDateInt(date);
    return y >= 1300 && y <= 1499;
}

// The conversion uses the classic arithmetic formulas with factors 365.25, 30.6, 354.36
// and 29.5. They are evaluated as exact fractions in integers, so that truncation never
// falls one short as it can with binary floating point (30.6 * 4 - 32.4 is exactly 90).
// Integer division in C++ truncates toward zero, as the formulas require.
namespace {
using i64 = std::int64_t;
i64 Trunc365(i64 y) { return (36525 * y - 36500) / 100; }  // Trunc(365.25 * y - 365)
i64 Trunc306(i64 m) { return (306 * m - 324) / 10; }       // Trunc(30.6 * m - 32.4)
// E.g. m = 1 gives 30 and m = 2 gives 59.
i64 Trunc295(i64 m) { return (59 * m + 1) / 2; }           // Trunc(m * 29.5 + 0.5)
i64 GregorianCorrection(i64 y) { return 2 - y / 100 + y / 400 - y / 4000; }
}  // namespace

void GregorianToHijri(int day, int month, int year, int& hDay, int& hMonth, int& hYear) {
    i64 m = month, y = year;
    // January and February count as months 13 and 14 of the previous year, as the 30.6 factor
    // requires.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    i64 n = Trunc365(y) + day + Trunc306(m) + GregorianCorrection(y) - 227015;
    // The guess starts above the answer; the loop lowers it until the start t of year hy lies
    // before day n.
    i64 hy = n * 100 / 35436 + 3;  // Trunc(n / 354.36) + 3
    i64 t;
    do {
        hy -= 1;
        t = ((hy - 1) * 10631 + 14) / 30;
    } while (!(n > t));
    i64 d = n - t;
    // The same step-down search for the month within the year.
    i64 hm = d / 29 + 3;
    i64 u;
    do {
        hm -= 1;
        u = Trunc295(hm - 1);
    } while (!(d > u));
    d -= u;
    // A month 13 is folded back into month 12 by adding 29 days.
    if (hm > 12) {
        hm -= 1;
        d += 29;
    }
    hDay = static_cast<int>(d);
    hMonth = static_cast<int>(hm);
    hYear = static_cast<int>(hy);
}

void HijriToGregorian(int day, int month, int year, int& gDay, int& gMonth, int& gYear) {
    // Zero-based year and month for the cumulative day counts.
    i64 y = i64(year) - 1, m = i64(month) - 1;
    i64 n = (y * 10631 + 14) / 30 + day + Trunc295(m) + 227015;
    i64 gy = n * 100 / 36525 + 3;  // Trunc(n / 365.25) + 3
    i64 e;
    do {
        gy -= 1;
        e = n - (Trunc365(gy) + GregorianCorrection(gy));
    } while (!(e >= 60));
    // Step-down search again, from a guess above the month.
    i64 gm = e * 10 / 306 + 3;  // Trunc(e / 30.6) + 3
    i64 g;
    do {
        gm -= 1;
        g = Trunc306(gm);
    } while (!(g < e));
    i64 d = e - g;
    // Months 13 and 14 are January and February of the next year.
    if (gm > 12) {
        gm -= 12;
        gy += 1;
    }
    gDay = static_cast<int>(d);
    gMonth = static_cast<int>(gm);
    gYear = static_cast<int>(gy);
}

int SwitchCalendar(int date) {
    int y, m, d, ry, rm, rd;
    SplitDateInt(date, y, m, d);
    // The direction is chosen by the year range alone; the result is not validated.
    if (IsHijriDateInt(date)) HijriToGregorian(d, m, y, rd, rm, ry);
    else GregorianToHijri(d, m, y, rd, rm, ry);
    return MakeDateInt(ry, rm, rd);
}

int DaysInMonthInt(int date) {
    int y, m, d;
    SplitDateInt(date, y, m, d);
    if (!IsHijriDateInt(date)) return db::DaysInMonth(y, m);
    int gd, gm, gy;
    // The Hijri month's length is counted by walking Gregorian days from its first day until the
    // converted month changes, at most 30.
    HijriToGregorian(1, m, y, gd, gm, gy);
    auto day = db::DateTime::fromDate(gy, gm, gd);
    // A first day the platform cannot represent gives 0.
    if (!day) return 0;
    int count = 0;
    while (count < 30) {
        int hd, hm, hy;
        db::DateTimeParts p = day->parts();
        GregorianToHijri(p.day, p.month, p.year, hd, hm, hy);
        if (hm != m || hy != y) break;
        ++count;
        day->days += 1;
    }
    return count;
}

namespace {
// Moves a date through the platform date-time value, via its Gregorian equivalent for a
// Hijri date; 0 when the date (or the result) is not a valid date.
template <typename Step>
int ShiftDateInt(int date, Step step) {
    const bool hijri = IsHijriDateInt(date);
    const std::optional<db::DateTime> value = IntToDateValue(hijri ? SwitchCalendar(date) : date);
    if (!value) return 0;
    int moved = DateValueToInt(step(*value));
    // A step that leaves the representable range gives 0.
    if (moved == 0) return 0;
    return hijri ? SwitchCalendar(moved) : moved;
}
}  // namespace

int IncDayInt(int date, int days) {
    // Adds whole days to the day count.
    return ShiftDateInt(date, [days](db::DateTime v) { return db::DateTime{v.days + days}; });
}

int IncMonthInt(int date, int months) {
    return ShiftDateInt(date, [months](db::DateTime v) { return IncMonthDateTime(v, months); });
}

// Years are 12 months, so 29 February + 1 year clamps to 28 February.
int IncYearInt(int date, int years) { return IncMonthInt(date, years * 12); }

std::string DateIntToFieldText(int date) {
    if (date == 0) return "";
    int y, m, d;
    SplitDateInt(date, y, m, d);
    // E.g. 20190305 gives "5-3-2019".
    return std::to_string(d) + "-" + std::to_string(m) + "-" + IntToStrZero(4, y);
}

std::string TimeIntToFieldText(int time, bool format24) {
    int h, m;
    SplitTimeInt(time, h, m);
    if (format24) return IntToStrZero(2, h) + ":" + IntToStrZero(2, m);
    // Hour 0 shows as 12 am, 12 as 12 pm and 13 as 01 pm.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    const bool am = h < 12;
    // The suffix language comes from the session.
    std::string suffix = web::SessionRightToLeft() ? (am ? " ص" : " م") : (am ? " am" : " pm");
    return IntToStrZero(2, h12) + ":" + IntToStrZero(2, m) + suffix;
}

std::string InvalidDateMessage() { return BiText("قيمة التاريخ غير صحيحة.", "Invalid date value."); }
std::string InvalidHijriDateMessage() { return BiText("قيمة التاريخ الهجري غير صحيحة.", "Invalid Hijri date."); }
std::string InvalidTimeMessage() { return BiText("قيمة الوقت غير صحيحة.", "Invalid Time value."); }
std::string IncorrectNumberMessage() { return BiText("الرقم غير صحيح.", "Incorrect number."); }

namespace {
// A whole number as the strict platform conversion reads it.
bool StrictInteger(const std::string& word, int& value, std::string& error) {
    long long v;
    // Besides the strict parse, the value must fit in 32 bits; the message quotes the word.
    if (!os::ParseInteger(word, v) || v < -2147483648LL || v > 2147483647LL) {
        error = "'" + word + "' is not a valid integer value";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}
}  // namespace

bool TryParseDateText(const std::string& text, int& date, std::string& error) {
    // Exactly three delimited words, so "10-12" or "1-2-3-4" fail here.
    if (WordCount(text, kDateDelimiters) != 3) {
        error = InvalidDateMessage();
        return false;
    }
    std::string rest = text;
    int day, month, year;
    if (!StrictInteger(ExtractWord(rest, kDateDelimiters), day, error) ||
        !StrictInteger(ExtractWord(rest, kDateDelimiters), month, error) ||
        !StrictInteger(ExtractWord(rest, kDateDelimiters), year, error))
        return false;
    // The year range here runs to 2100 and 1500, wider than IsValidDateInt.
    if (day < 1 || day > 31 || month < 1 || month > 12 ||
        !((year >= 1900 && year <= 2100) || (year >= 1300 && year <= 1500))) {
        error = InvalidDateMessage();
        return false;
    }
    // In this branch the year is Hijri, whose months never exceed 30 days.
    if (year <= 1500 && day > 30) {
        error = InvalidHijriDateMessage();
        return false;
    }
    // A Gregorian day is checked against the real month length, so "29-2-2019" fails.
    if (year >= 1900 && day > db::DaysInMonth(year, month)) {
        error = InvalidDateMessage();
        return false;
    }
    date = MakeDateInt(year, month, day);
    return true;
}

bool TryParseTime24Text(const std::string& text, int& time, std::string& error) {
    std::string rest = text;
    std::string hourWord = ExtractWord(rest, ".:");
    std::string minuteWord = ExtractWord(rest, ".:");
    // Minutes default to 0, so "9" gives 0900.
    int hours, minutes = 0;
    if (!StrictInteger(hourWord, hours, error)) return false;
    if (!os::TrimView(minuteWord).empty() && !StrictInteger(minuteWord, minutes, error)) return false;
    if (!os::TrimView(rest).empty()) {  // a third part ("10:30:15") is not a 24-hour time text
        error = InvalidTimeMessage();
        return false;
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
        error = InvalidTimeMessage();
        return false;
    }
    time = hours * 100 + minutes;
    return true;
}

bool TryStrToTime(const std::string& text, int& hours, int& minutes) {
    std::string t = os::Trim(text);
    int shift = -1;  // -1 no suffix, 0 am, 12 pm
    struct Suffix {
        const char* text;
        int shift;
    };
    static const Suffix kSuffixes[] = {{"am", 0}, {"pm", 12}, {"ص", 0}, {"م", 12}, {"a", 0}, {"p", 12}};
    for (const auto& s : kSuffixes) {
        std::string suffix = s.text;
        // Case-insensitive; the first matching suffix wins, and at least one character must
        // precede it.
        if (t.size() > suffix.size() && os::EqualsIgnoreCase(t.substr(t.size() - suffix.size()), suffix)) {
            shift = s.shift;
            t = os::Trim(t.substr(0, t.size() - suffix.size()));
            break;
        }
    }
    // Only digits and colons remain, so stoi sees digit strings only.
    if (t.empty() || t.find_first_not_of("0123456789:") != std::string::npos) return false;
    int parts[3] = {0, 0, 0}, count = 0;
    std::string rest = t;
    while (!rest.empty()) {
        if (count == 3) return false;
        std::string word = ExtractWord(rest, ":");
        // Empty parts ("10::30") fail, and the four-digit cap keeps stoi from overflowing.
        if (word.empty() || word.size() > 4) return false;
        parts[count++] = std::stoi(word);
    }
    int h = parts[0], m = parts[1], s = parts[2];
    if (shift >= 0) {
        if (h < 0 || h > 12) return false;
        // 12 am becomes 0, 12 pm stays 12, and 1 pm becomes 13.
        h = h % 12 + shift;
    }
    // Seconds are checked but not returned.
    if (h > 23 || m > 59 || s > 59) return false;
    hours = h;
    minutes = m;
    return true;
}
