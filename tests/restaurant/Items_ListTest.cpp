#include "restaurant/Items_List.h"

#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class ItemsEditor : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
                      "(1, 'شاي', 'Tea', 4, 3), (9, 'كنافة', 'Kunafa', 5, 12)");
        conn->execute("INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty) VALUES (1, 1, 3, 1)");
        harness.Run([&] { ShowItemsList(0); });
        f = harness.Window<TItemsList>();
        ASSERT_NE(f, nullptr);
        harness.Choose(*f->G, 3);  // category 4, Drinks
    }
    TItemsList* f = nullptr;
};

TEST_P(ItemsEditor, NewItemsAndTheNameRule) {
    ASSERT_EQ(f->G2->Items().size(), 1u);
    struct Case {
        const char *a, *e, *storedA, *storedE;
    } cases[] = {{"", "Cola", "Cola", "Cola"}, {"ماء", "  ", "ماء", "ماء"}};
    int next = 10;  // after the highest number of all categories
    for (const auto& c : cases) {
        harness.Click(*f->btnAdd);
        harness.Type(*f->xName_a, c.a);
        harness.Type(*f->xName_e, c.e);
        harness.Type(*f->xPrice, "2.5");
        harness.Click(*f->btnSave);
        auto rs = conn->query("SELECT Name_a, Name_e, Cat_id, Price FROM Items WHERE Item_id = " + std::to_string(next));
        ASSERT_EQ(rs.rows.size(), 1u) << c.e;
        EXPECT_EQ(rs.rows[0][0].toString(), c.storedA);
        EXPECT_EQ(rs.rows[0][1].toString(), c.storedE);
        EXPECT_EQ(rs.rows[0][2].toInt(), 4);
        EXPECT_EQ(rs.rows[0][3].toMoney(), M("2.5"));
        ++next;
    }
    harness.Click(*f->btnAdd);
    harness.Type(*f->xName_a, "   ");
    harness.Click(*f->btnSave);
    EXPECT_EQ(harness.Messages().back(), "Item name required");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items"), 4);
}

TEST_P(ItemsEditor, AnItemInUseStays) {
    harness.Choose(*f->G2, 0);
    harness.Click(*f->btnDelete);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(harness.Messages().back(), "This record can't be deleted because it's aleady used");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Item_id = 1"), 1);
}

TORVANE_BOTH_ENGINES(ItemsEditor);

}  // namespace
