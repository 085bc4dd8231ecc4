#pragma once
// Small text comparisons the core units share.
#include <string_view>

// Equal ignoring ASCII letter case (screen keys, action words, procedure names).
bool SameTextNoCase(std::string_view a, std::string_view b);
// True when Text contains Part, ignoring ASCII letter case.
bool ContainsTextNoCase(std::string_view Text, std::string_view Part);
