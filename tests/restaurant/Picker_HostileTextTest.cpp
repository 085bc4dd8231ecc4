// Texts that break naive SQL, typed into the item picker's and the search picker's filters:
// every statement runs on both engines, finds only what holds the text, and changes nothing.
#include <gtest/gtest.h>

#include "restaurant/General_Search_Sql.h"
#include "restaurant/Select_Item_Sql.h"
#include "tests/core/SchemaFixture.h"
#include "tests/platform/db/EngineFixture.h"
#include "tests/support/HostileTexts.h"

namespace {

class PickerHostileText : public schematest::SchemaDbTest {};

TEST_P(PickerHostileText, EveryTextRunsAndChangesNothing) {
    conn->execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
        "(1, 'شاي', 'Tea', 4, 3), (2, 'قهوة', 'O''Brien''s coffee', 4, 6), (3, 'عصير', '100% juice', 4, 4)");
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali'), (2, 'سالم', 'Salim')");
    const std::string base = "Select Cust_id , Name_e From Customers";
    for (const auto& typed : hostile::Texts()) {
        const std::string text = hostile::AsTyped(typed);  // a NUL never arrives from a browser
        for (bool arabic : {false, true}) {
            EXPECT_NO_THROW(conn->query(ItemsSql(ItemNameCondition(4, text, arabic), 4, "Item_id")))
                << hostile::Label(text);
            EXPECT_NO_THROW(conn->query(ItemsSql(ItemNameCondition(0, text, arabic), 0, ""))) << hostile::Label(text);
        }
        EXPECT_NO_THROW(conn->query(GeneralSearchSql(base, {"Name_a", "Name_e"}, text, false))) << hostile::Label(text);
        EXPECT_NO_THROW(conn->query(GeneralSearchSql(base, {"Name_e"}, text, true))) << hostile::Label(text);
    }
    EXPECT_EQ(conn->query(ItemsSql(ItemNameCondition(0, "O'Brien", false), 0, "")).rows.size(), 1u);
    EXPECT_EQ(conn->query(GeneralSearchSql(base, {"Name_e"}, "x' Or '1'='1", false)).rows.size(), 0u);
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Items").toInt(), 3);
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Customers").toInt(), 2);
}

TORVANE_BOTH_ENGINES(PickerHostileText);

}  // namespace
