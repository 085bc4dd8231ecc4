/*
 * Checks the SQL text built by the general search and item picker helpers. It then runs built
 * statements on both engines against seeded items and customers to show that typed text only
 * filters: quotes, LIKE wildcards, backslashes and injection attempts match literally or not at
 * all.
 */
#include <gtest/gtest.h>

#include "restaurant/General_Search_Sql.h"
#include "restaurant/Select_Item_Sql.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

// The statement texts the picker is known by; what quoted text finds is shown on both engines below.
TEST(GeneralSearchSql, StatementShapes) {
    // SplitSearchFields splits on "|", trims each piece and drops the empty ones.
    auto both = SplitSearchFields(" Name_a | Name_e |  ");
    ASSERT_EQ(both, (std::vector<std::string>{"Name_a", "Name_e"}));
    const std::string base = "Select Cust_id, Name_a, Name_e From Customers";
    // Each field gets its own LIKE on %text% with backslash as the escape, and the conditions are
    // joined by And, so a row must match in every field. "where" is added only when the base has
    // none; otherwise "and" joins the existing clause.
    EXPECT_EQ(GeneralSearchSql(base, both, "ali", false),
              base + " where (Name_a like '%ali%' ESCAPE '\\' ) And (Name_e like '%ali%' ESCAPE '\\' )");
    EXPECT_EQ(GeneralSearchSql("Select * From secUsers WHERE Parent_id>0", {"User_name"}, "a", false),
              "Select * From secUsers WHERE Parent_id>0 and (User_name like '%a%' ESCAPE '\\' )");
    // With the last flag set, blank or all-space text yields the always-false (1=2), so nothing is
    // listed.
    EXPECT_EQ(GeneralSearchSql(base, both, "  ", true), base + " where (1=2)");
    EXPECT_EQ(GeneralSearchSql(base + " where Active=1", both, "", true), base + " where Active=1 and (1=2)");
}

TEST(SelectItemSql, CategoryNameAndOrder) {
    // Category 0 adds no condition, and an empty order field adds no Order by.
    EXPECT_EQ(ItemsSql("", 0, ""), "Select * From Items");
    EXPECT_EQ(ItemsSql("", 4, "Name_e"), "Select * From Items Where (Cat_id=4) Order by Name_e");
    EXPECT_EQ(ItemNameCondition(4, "Ch", false), "(Cat_id=4) And (Name_e Like 'Ch%' ESCAPE '\\')");
    // The bool picks Name_a over Name_e. Item names match as a prefix, not as %text% like the
    // general search.
    EXPECT_EQ(ItemNameCondition(0, "ش", true), "(Name_a Like 'ش%' ESCAPE '\\')");
    EXPECT_EQ(ItemNameCondition(4, "  ", true), "(Cat_id=4)");
}

using floortest::FloorDbTest;
class PickerSql : public FloorDbTest {};

// What the typed text finds on both engines, quotes and statement text included.
TEST_P(PickerSql, TypedTextOnlyFilters) {
    conn->execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
        "(1, 'شاي', 'Chai', 4, 3), (2, 'شوكولا', 'Chocolate', 5, 6), (3, 'عصير', 'cherry juice', 4, 4), "
        "(4, 'ماء', 'Water''s best', 4, 1)");
    conn->execute(
        "INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali'), (2, 'سالم', 'Salim O''Neil')");
    auto count = [&](const std::string& sql) { return static_cast<int>(conn->query(sql).rows.size()); };

    // "ch" finds "Chai" and "cherry juice" in category 4, so the match ignores case on both
    // engines. Without the category, Chocolate joins them for 3.
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(4, "ch", false), 4, "")), 2);  // Chai, cherry juice
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "Ch", false), 0, "")), 3);
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "شو", true), 0, "")), 1);
    // The stored doubled quote matches the typed single quote, so the typed quote reaches the LIKE
    // escaped rather than ending the literal.
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "Water's", false), 0, "")), 1);
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "x' Or '1'='1", false), 0, "")), 0);
    // Like's own characters typed are matched as themselves (a trailing backslash included).
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "_hai", false), 0, "")), 0);
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "%", false), 0, "")), 0);
    // "*" acts as a wildcard here: "Ch*te" finds Chocolate.
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "Ch*te", false), 0, "")), 1);
    EXPECT_EQ(count(ItemsSql(ItemNameCondition(0, "Chai\\", false), 0, "")), 0);

    const std::string base = "Select Cust_id , Name_e From Customers";
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "o'neil", false)), 1);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "' Or 1=1 --", false)), 0);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "li\\", false)), 0);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "_", false)), 0);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "%", false)), 0);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "", false)), 2);
    // With the last flag set, empty text lists nothing even though both customers would match.
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_e"}, "", true)), 0);
    EXPECT_EQ(count(GeneralSearchSql(base, {"Name_a", "Name_e"}, "ali", false)), 0);  // must match both columns
}

// Instantiates the parameterised test once per database engine.
TORVANE_BOTH_ENGINES(PickerSql);

}  // namespace
