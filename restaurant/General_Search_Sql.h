#pragma once
// The statement of the general search picker: the caller's base select plus one "contains"
// condition per search column, every one holding the typed text only as a quoted pattern.
#include <string>
#include <vector>

// "Name_a|Name_e" -> {"Name_a", "Name_e"} (blank pieces dropped, pieces trimmed).
std::vector<std::string> SplitSearchFields(const std::string& Fields);

// BaseSQL + " where "/" and " + (F like '%text%' ) And ... ; with NothingUntilTyped and no
// text, a condition that lists nothing. "where" is looked for in any letter case.
std::string GeneralSearchSql(const std::string& BaseSQL, const std::vector<std::string>& SearchFields,
                             const std::string& Typed, bool NothingUntilTyped);
