#pragma once
// The text, number and file-name helpers of the common unit that need no session.
#include <string>
#include <string_view>

#include "platform/db/Money.h"

// The characters up to the next delimiter, after one leading delimiter (ExtractWord on a copy).
void FirstWord(std::string_view Text, std::string_view Delimiters, std::string& Word);
// "____" + Text with blanks, "|" and "." made "_": a valid component name from any text.
void SafeComponentName(std::string_view Text, std::string& Name);
// 32 upper-case hexadecimal digits of a new GUID followed by Suffix.
std::string GuidFileName(std::string_view Suffix);
// The letter code of stored passwords.
std::string EncodeNibbles(std::string_view Text);
// True when Text holds an Arabic letter (U+0621..U+063A, U+0640..U+064A) or U+00D7.
bool HasArabicLetters(std::string_view Text);
// Decimal text of Value left-padded with "0" to Width (taken modulo 16) characters.
std::string PadInt(int Width, long long Value);
// X rounded to the nearest integer, halves to even; 0 when X is not a number or out of range.
int SafeRound(double X);
// Nets two totals: the greater side keeps the difference, the other gets 0.
void SplitBalance(db::Money& Debit, db::Money& Credit, db::Money Debits, db::Money Credits);

// Dates and times given as integers (yyyymmdd, hhmm).
// "yyyy-mm-dd" in an Arabic session, "dd-mm-yyyy" in an English one.
std::string DateIntText(int Date, bool Arabic);
// "h:nn AM" / "h:nn PM" on a 12-hour clock, else "h:nn".
std::string TimeIntText(int Time, bool AmPm);
// Day, month and year as the first three words of Text (split at blank, "-", ".", "/", ":"
// and "\"), each read as a whole number (0 when not one); year * 10000 + month * 100 + day.
int DateTextToInt(std::string_view Text);
