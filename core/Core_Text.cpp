/*
 * Case-insensitive substring search: std::search over Text with a comparer that lower-cases both
 * characters.
 */
#include "core/Core_Text.h"

#include <algorithm>
#include <cctype>

namespace {
bool SameCharNoCase(char x, char y) {
    // Casting to unsigned char keeps negative char values out of std::tolower.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}
}  // namespace

bool ContainsTextNoCase(std::string_view Text, std::string_view Part) {
    return std::search(Text.begin(), Text.end(), Part.begin(), Part.end(), SameCharNoCase) != Text.end();
}
