#pragma once
// Conversions between UTF-8 (every text in the system) and UTF-16 code units (the unit
// some stored encodings are defined on). Invalid input becomes U+FFFD, never an error.
#include <string>
#include <string_view>

namespace os {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Code points of a UTF-8 text (invalid bytes give U+FFFD each).
std::u32string Utf8ToCodePoints(std::string_view text);
std::string CodePointToUtf8(char32_t cp);

}  // namespace os
