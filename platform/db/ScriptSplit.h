#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Splits a script into its statements at ";" outside quoted text ('...', "...") and
// comments (-- to the end of the line, /* ... */). Statements come back trimmed; blank
// ones are left out.
std::vector<std::string> SplitScript(std::string_view script);

}  // namespace db
