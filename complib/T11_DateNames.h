#pragma once
// Weekday and month names in English and Arabic, and the long date text.
#include <array>
#include <string>

// Saturday first: 7 English abbreviations, then 7 Arabic names.
extern const std::array<const char*, 14> DayNameTable;
// January..December in English, then in Arabic.
extern const std::array<const char*, 24> MonthNameTable;
// Muharram..Dul-Hija in English, then in Arabic.
extern const std::array<const char*, 24> HijriMonthNameTable;

// Weekday + " " + day + " " + month name + ", " + year ("Tue. 10 December, 2019"); a Hijri
// date names its Hijri month and the weekday of its Gregorian day. Arabic names in an
// Arabic session, else English (also outside a session). Parts that do not exist (month
// 13, an undecodable day) give empty names.
std::string DateIntToLongText(int date);
// The same text in the language asked for (a screen's own language, where that is wanted).
std::string DateIntToLongText(int date, bool arabic);
