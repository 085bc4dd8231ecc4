/*
 * Builds SQL WHERE fragments by appending parenthesised conditions joined with And or Or, and
 * checks typed text against a fixed list of SQL words and symbols.
 */
#include "core/Common_Sql.h"

#include "complib/T11_Text.h"
#include "core/Core_Text.h"

namespace {
// Each entry is matched as a substring ignoring case, so short entries such as "end", "@" or ";"
// reject any text that merely contains them.
constexpr std::string_view kSqlWords[] = {
    "--",       ";--",   ";",      "/*",   "*/",     "''",     "@@",         "@",          "char",  "nchar",  "varchar",
    "nvarchar", "alter", "begin",  "cast", "create", "cursor", "declare",    "delete",     "drop",  "end",    "exec",
    "execute",  "fetch", "insert", "kill", "select", "sys",    "sysobjects", "syscolumns", "table", "update",
};
}  // namespace

void AddCondition(std::string_view Condition, std::string& Where, bool AndJoin) {
    if (IsBlank(Condition)) return;
    // The joiner is added only when Where already holds something. For example, "" plus "A=1"
    // gives "(A=1)", and then "B=2" gives "(A=1) And (B=2)".
    if (!IsBlank(Where)) Where += AndJoin ? " And " : " Or ";
    Where += "(";
    Where += Condition;
    Where += ")";
}

void YearMonthCondition(int Year, int Month, std::string_view Alias, std::string& Condition) {
    std::string p = IsBlank(Alias) ? std::string() : std::string(Alias) + ".";
    Condition = "(" + p + "Year_id=" + std::to_string(Year) + ") And (" + p + "Month_id=" + std::to_string(Month) + ")";
}

bool IsSafeSQLText(std::string_view Text) {
    // Stops with false at the first listed entry found anywhere in Text.
    for (std::string_view word : kSqlWords)
        if (ContainsTextNoCase(Text, word)) return false;
    return true;
}
