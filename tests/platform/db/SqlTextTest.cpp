// What paging and the statement cache ask of a statement's text: comments and quoted text
// never count as the statement's own words or separators.
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace {

// SubqueryBody drops trailing blanks, the closing semicolon and comments after it, so the text can
// be wrapped as a subquery. A second statement, or no statement at all, gives an empty string. A
// semicolon inside quotes or a block comment is not a separator.
TEST(SqlText, SubqueryBodyDropsWhatClosesTheStatementAndRefusesASecondOne) {
    struct Case {
        const char* sql;
        const char* body;
    } cases[] = {
        {"SELECT a FROM t", "SELECT a FROM t"},
        {"SELECT a FROM t ;  \n", "SELECT a FROM t"},
        {"SELECT a FROM t; -- the list\n", "SELECT a FROM t"},
        {"SELECT a FROM t -- the list", "SELECT a FROM t"},
        {"SELECT a FROM t WHERE b = 'x;y'", "SELECT a FROM t WHERE b = 'x;y'"},
        {"SELECT a FROM t /* ; */ WHERE b = 1", "SELECT a FROM t /* ; */ WHERE b = 1"},
        {"SELECT a FROM t; SELECT b FROM u", ""},
        {"DELETE FROM t; --", "DELETE FROM t"},
        {" ; ", ""},
    };
    // The streamed text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(db::SubqueryBody(c.sql), c.body) << c.sql;
}

// WithoutOrder removes a final ORDER BY only at the statement's own level. Case and the spacing
// between ORDER and BY do not matter. It keeps the ordering when LIMIT or OFFSET follows, since
// those rows depend on it. Text in parentheses, comments or quotes, and an identifier such as
// q.order, are left alone.
TEST(SqlText, WithoutOrderCutsOnlyTheClosingOrderOfTheStatementItself) {
    struct Case {
        const char* sql;
        const char* cut;
    } cases[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t"},
        {"select a from t\norder  by a desc, b", "select a from t"},
        {"SELECT a FROM t -- order by b\nWHERE c = 1", "SELECT a FROM t -- order by b\nWHERE c = 1"},
        {"SELECT a FROM t -- by day\nORDER BY a", "SELECT a FROM t"},
        {"SELECT a FROM t WHERE b = 'order by' /* order by */", "SELECT a FROM t WHERE b = 'order by' /* order by */"},
        {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) q",
         "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) q"},
        {"SELECT a FROM t ORDER BY a LIMIT 5", "SELECT a FROM t ORDER BY a LIMIT 5"},
        {"SELECT a FROM t ORDER BY a OFFSET 5", "SELECT a FROM t ORDER BY a OFFSET 5"},
        {"SELECT q.order FROM t", "SELECT q.order FROM t"},
        {"SELECT \"order by\" FROM t", "SELECT \"order by\" FROM t"},
    };
    for (const Case& c : cases) EXPECT_EQ(db::WithoutOrder(c.sql), c.cut) << c.sql;
}

// Only whitespace, comments and semicolons count as no statement. A quoted '--' is a literal, and
// a line comment ends at its newline.
TEST(SqlText, HoldsNoStatementSeesThroughBlanksCommentsAndSemicolons) {
    struct Case {
        const char* sql;
        bool none;
    } cases[] = {
        {"", true},     {" ;\r\n\t; ", true}, {"; -- done", true}, {"/* a */ ;", true},
        {"; x", false}, {"'--'", false},      {"-- a\nb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(db::HoldsNoStatement(c.sql), c.none) << c.sql;
}

// BaseTableOf returns the table named after the outer FROM. It drops any schema prefix and unwraps
// double quotes, where a doubled quote becomes one, and brackets. A FROM inside comments, quotes
// or a select-list subquery is passed over. A derived table or a missing FROM gives an empty
// string.
TEST(SqlText, BaseTableOfReadsTheNameAfterTheStatementsOwnFrom) {
    struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        {"SELECT a FROM Bills", "Bills"},
        {"select a\nfrom\tBills b WHERE c = 1", "Bills"},
        {"SELECT a FROM dbo.Bills", "Bills"},
        {"SELECT a FROM \"Bill \"\"Days\"\"\" WHERE b = 1", "Bill \"Days\""},
        {"SELECT a FROM public.\"Bills\"", "Bills"},
        {"SELECT a FROM [Bill Lines]", "Bill Lines"},
        {"SELECT a -- from the notes\nFROM Bills", "Bills"},
        {"SELECT a /* ( */ FROM Bills", "Bills"},
        {"SELECT \"a from b\" FROM Bills", "Bills"},
        {"SELECT 'x from y' AS a FROM Bills", "Bills"},
        {"SELECT (SELECT max(b) FROM Items) FROM Bills", "Bills"},
        {"SELECT a FROM/* the bills */Bills", "Bills"},
        {"SELECT a FROM (SELECT a FROM Bills) q", ""},
        {"SELECT 1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(db::BaseTableOf(c.sql), c.table) << c.sql;
}

}  // namespace
