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

}  // namespace os
