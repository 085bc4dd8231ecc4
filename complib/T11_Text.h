#pragma once
// Text tests and conversions used everywhere. Number texts never depend on the process
// locale: the decimal separator is always ".".
//
// Word extraction works on UTF-8 bytes with delimiters given as ASCII characters; bytes
// of multi-byte characters are never delimiters, so no character is ever split.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

bool IsBlank(std::string_view text);           // empty once blanks and control characters are trimmed
bool TextIsTrue(std::string_view text);        // equals "TRUE" ignoring case
int StrToIntZero(std::string_view text);       // the integer, or 0 when the text is not one
double StrToFloatZero(std::string_view text);  // the number, or 0 when the text is not one
// Decimal text left-padded with "0" to Width characters (Width taken modulo 16); a longer
// text is not cut. A negative value keeps its sign in front of the zeros.
std::string IntToStrZero(int width, std::int64_t value);
std::string IntToText(std::int64_t value);
std::string BoolToText(bool flag);  // "True" / "False"
// Shortest text of up to 15 significant digits ("12.5", "3", "-0.25").
std::string FloatToText(double value);

enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
// The text with OldPattern replaced (the first occurrence, or all with rfReplaceAll);
// rfIgnoreCase ignores the case of ASCII letters.
std::string StrReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern, unsigned flags);

// True when c is one of the ASCII delimiters.
bool IsWordDelimiter(char c, std::string_view delimiters);
// Removes one leading delimiter, then moves the characters up to the next delimiter (or
// the end) from Text into the result; the ending delimiter stays at the front of Text.
std::string ExtractWord(std::string& text, std::string_view delimiters);
int ExtractWordAsInteger(std::string& text, std::string_view delimiters);
bool ExtractWordAsBoolean(std::string& text, std::string_view delimiters);
// The number of maximal runs of non-delimiter characters.
int WordCount(std::string_view text, std::string_view delimiters);

// Brings the open form of that name to the front and answers whether one was found. The
// forms live in the web layer: app/ installs the finder at start; without one nothing is
// found.
bool BringFormToFront(const std::string& name);
void SetBringFormToFrontHandler(std::function<bool(const std::string&)> handler);
