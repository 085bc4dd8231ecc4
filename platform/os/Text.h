#pragma once
// Small text helpers shared by the os helpers: ASCII case folding and trimming. Names in
// configuration files are ASCII, so folding only A-Z is enough and never touches UTF-8.
#include <string>
#include <string_view>

namespace os {

std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Trims blanks and control characters (every byte up to and including the space).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
// Reads a whole integer: optional blanks around, optional sign, decimal digits, or
// hexadecimal with a "0x" or "$" prefix. False for anything else or on overflow.
bool ParseInteger(std::string_view text, long long& value);

// Number text that never follows the process locale: "." is always the decimal point.
// FormatDouble gives the shortest text of up to `significant` digits ("0.1", "12.5", "1e+20").
std::string FormatDouble(double value, int significant = 15);
// Fixed decimals, rounded ("2.50" for 2.5 with 2 decimals).
std::string FormatFixed(double value, int decimals);
// A whole decimal number with optional blanks around; false for anything else.
bool ParseDouble(std::string_view text, double& value);

}  // namespace os
