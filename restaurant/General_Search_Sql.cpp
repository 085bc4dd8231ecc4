/*
 * Turns the picker's base select, search columns and typed text into one statement. The column
 * list is split from the caller's bar-separated text, and each column adds a contains condition
 * joined to the base with where or and.
 */
#include "restaurant/General_Search_Sql.h"

#include <algorithm>
#include <cctype>

#include "core/Common_Sql.h"
#include "platform/db/Dialect.h"

namespace {

std::string Trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool HasWhere(const std::string& sql) {
    std::string lower(sql);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Any occurrence counts, including one inside a column or table name, and such a base gets "
    // and " rather than " where ".
    return lower.find("where") != std::string::npos;
}

}  // namespace

std::vector<std::string> SplitSearchFields(const std::string& Fields) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Using <= lets the piece after the last bar be read even when it is empty; "A||B " gives
    // {"A", "B"}.
    while (start <= Fields.size()) {
        std::size_t bar = Fields.find('|', start);
        std::string piece = Trimmed(Fields.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!piece.empty()) out.push_back(piece);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

std::string GeneralSearchSql(const std::string& BaseSQL, const std::vector<std::string>& SearchFields,
                             const std::string& Typed, bool NothingUntilTyped) {
    std::string base = Trimmed(BaseSQL);
    bool where = HasWhere(base);
    // Blank or whitespace-only text with NothingUntilTyped adds the always-false (1=2), so no rows
    // come back.
    if (Trimmed(Typed).empty() && NothingUntilTyped) return base + (where ? " and (1=2)" : " where (1=2)");
    std::string filter;
    // The typed text matches itself inside the pattern ("*" is the wildcard); a quote cannot end it.
    for (const auto& f : SearchFields) AddCondition(f + " like " + db::likeText("*" + Typed + "*") + " ", filter, true);
    // With no search columns the base select runs unfiltered.
    if (filter.empty()) return base;
    return base + (where ? " and " : " where ") + filter;
}
