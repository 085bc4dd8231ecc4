#pragma once
// Integer dates (year * 10000 + month * 100 + day, 0 = no date; a year from 1300 to 1499
// marks a Hijri date) and integer times (hour * 100 + minute), with the arithmetic
// Gregorian/Hijri conversion. Pure functions; the conversions never raise.
#include <optional>
#include <string>

#include "platform/db/DateTime.h"

int MakeDateInt(int year, int month, int day);
void SplitDateInt(int date, int& year, int& month, int& day);
int YearOfDateInt(int date);
int MonthOfDateInt(int date);
int DayOfDateInt(int date);
void SetDayOfDateInt(int& date, int day);
void SplitTimeInt(int time, int& hours, int& minutes);

int DateToInt(db::DateTime value);  // 0 for 0, negative or undecodable values
db::DateTime IntToDate(int date);   // 0 when the parts are not a valid date
// The same conversions for calendar work, where a day on or before 30 December 1899 (the
// Gregorian side of the early Hijri years) is a date like any other: nothing / 0 only
// when the value is not a date of years 1..9999.
std::optional<db::DateTime> IntToDateValue(int date);
int DateValueToInt(db::DateTime value);
int TimeToInt(db::DateTime value);  // hour * 100 + minute of the time part
db::DateTime IntToTime(int time);   // hour:minute:00; 0 when not a valid time
// The local date and time now, from the clock tests can set (os::Now).
db::DateTime NowDateTime();
// Calendar months added, the day cut to the last day of a shorter month, the time kept;
// the value is returned unchanged when it or the result is not a date of years 1..9999.
db::DateTime IncMonthDateTime(db::DateTime value, int months);
// 0 = Saturday, 1 = Sunday ... 6 = Friday; -1 for a value that is not a date.
int WeekdayFromSaturday(db::DateTime value);
// Minutes from FromTime to ToTime, across midnight when ToTime is earlier.
int TimeIntDiffMinutes(int fromTime, int toTime);

// Day, month and year split at "-", ".", "/", ":", "\" and joined without any check.
int TextToDateInt(const std::string& text);
bool IsValidDateInt(int date);  // year 1900..2099 or 1300..1499, month 1..12, day 1..31
bool IsHijriDateInt(int date);  // year 1300..1499

// The arithmetic calendar conversion (parts in, parts out).
void GregorianToHijri(int day, int month, int year, int& hDay, int& hMonth, int& hYear);
void HijriToGregorian(int day, int month, int year, int& gDay, int& gMonth, int& gYear);
// A Hijri date converted to Gregorian, any other date to Hijri.
int SwitchCalendar(int date);
// Days of the date's month; for a Hijri month 29 or 30, found by walking its days.
int DaysInMonthInt(int date);

// Date arithmetic; a Hijri date is moved through its Gregorian equivalent (so a month
// added to a Hijri date is a Gregorian month). An invalid date gives 0.
int IncDayInt(int date, int days);
int IncMonthInt(int date, int months);
int IncYearInt(int date, int years);

// Texts of the date and time fields.
// "5-3-2019": day and month without leading zeros, the year in four digits; "" for 0.
std::string DateIntToFieldText(int date);
// "09:05" in 24-hour form; "09:05 am" / "01:00 pm" (" ص" / " م" in an Arabic session).
std::string TimeIntToFieldText(int time, bool format24);

// Parses a date typed into a date field: exactly three whole numbers day, month, year
// separated by "-", ".", "/", ":" or "\"; Gregorian years 1900..2100 must form a real date,
// Hijri years 1300..1500 allow days up to 30. False with the message for the user.
bool TryParseDateText(const std::string& text, int& date, std::string& error);
// Parses a 24-hour time "h", "h:m" or "h.m" (missing minutes are 0); hours above 23 or
// minutes above 59 are refused with "Invalid Time value.".
bool TryParseTime24Text(const std::string& text, int& time, std::string& error);
// Reads a time as the platform's time parser does: "h[:m[:s]]" with an optional am/pm
// (or ص/م) suffix. False when it is not a time.
bool TryStrToTime(const std::string& text, int& hours, int& minutes);

// The field messages in the application's language.
std::string InvalidDateMessage();
std::string InvalidHijriDateMessage();
std::string InvalidTimeMessage();
std::string IncorrectNumberMessage();
