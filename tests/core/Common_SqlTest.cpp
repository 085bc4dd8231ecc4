/*
 * Checks three SQL text helpers: IsSafeSQLText, which rejects text holding certain words or
 * characters; AddCondition, which joins condition parts; and YearMonthCondition, which builds a
 * year and month filter with an optional table alias.
 */
#include "core/Common_Sql.h"

#include <gtest/gtest.h>

namespace {

// A single quote passes but a doubled one does not, the listed words are rejected in any case and
// inside longer words, and empty text passes.
TEST(CommonSql, IsSafeSQLText) {
    struct Case {
        const char* text;
        bool safe;
    } cases[] = {
        {"Ahmed", true},     {"أحمد", true},       {"Trend", false},   {"TREND", false},
        {"a@b", false},      {"x;y", false},       {"O''Neil", false}, {"O'Neil", true},
        {"Sysadmin", false}, {"TimeTable", false}, {"", true},         {"a--b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeSQLText(c.text), c.safe) << c.text;
}

TEST(CommonSql, AddConditionJoinsOnlyFilledParts) {
    std::string where;
    // A blank part is ignored, and each filled part is put in parentheses and joined with And, or
    // with Or when the last argument is false.
    AddCondition("  ", where);
    EXPECT_EQ(where, "");
    AddCondition("A=1", where);
    EXPECT_EQ(where, "(A=1)");
    AddCondition("B=2", where);
    AddCondition("C=3", where, false);
    EXPECT_EQ(where, "(A=1) And (B=2) Or (C=3)");
}

TEST(CommonSql, YearMonthCondition) {
    std::string c;
    YearMonthCondition(2024, 3, "L", c);
    EXPECT_EQ(c, "(L.Year_id=2024) And (L.Month_id=3)");
    // A blank alias gives unqualified column names.
    YearMonthCondition(2024, 3, " ", c);
    EXPECT_EQ(c, "(Year_id=2024) And (Month_id=3)");
}

}  // namespace
