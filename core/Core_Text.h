#pragma once
// A text search the core units share (equality ignoring case is os::EqualsIgnoreCase).
#include <string_view>

// True when Text contains Part, ignoring ASCII letter case.
bool ContainsTextNoCase(std::string_view Text, std::string_view Part);
