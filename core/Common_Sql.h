#pragma once
// Builders of SQL condition texts and the SQL word filter of typed input (part of the common
// helpers every form uses).
#include <string>
#include <string_view>

// When Condition is not blank: appends " And " (AndJoin) or " Or " when Where is not blank,
// then "(" + Condition + ")".
void AddCondition(std::string_view Condition, std::string& Where, bool AndJoin = true);
// "(P.Year_id=Year) And (P.Month_id=Month)", P being Alias + "." or nothing for a blank alias.
void YearMonthCondition(int Year, int Month, std::string_view Alias, std::string& Condition);
// False when Text holds any word of the SQL word list, in any letter case, as a substring
// ("Trend" holds "end"). The login tests typed names with it.
bool IsSafeSQLText(std::string_view Text);
