#include "restaurant/Items_List.h"

#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PgCutProxy.h"

namespace {

enum Col { kNumber, kArabic, kEnglish, kPrice };

class ItemsEditor : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 3), (9, 'كنافة', 'Kunafa', 5, 12)");
        conn->execute("INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty) VALUES (1, 1, 3, 1)");
        harness.Run([&] { ShowItemsList(0); });
        f = harness.Window<TItemsList>();
        ASSERT_NE(f, nullptr);
        harness.Choose(*f->G, 3);  // category 4, Drinks
    }
    // Types into a cell of the item grid's current row, as the grid's cell editor sends it.
    void TypeCell(Col col, const std::string& text, bool post = false) {
        harness.Fire(*f->G2, "setcell",
                     {{"row", f->G2->CurrentRow()}, {"col", int(col)}, {"text", text}, {"post", post}});
    }
    // The grid row of an item (a new item stands where the cursor was when it was added).
    int RowOf(int itemId) const {
        for (int r = 0; r < f->DB2.recordCount(); ++r)
            if (f->DB2.valueAt(r, "Item_id").toInt() == itemId) return r;
        return -1;
    }
    // Save, Cancel, Add, Delete: which are enabled.
    std::string Buttons() const {
        std::string s;
        for (const web::SpeedButton* b : {f->btnSave, f->btnCancel, f->btnAdd, f->btnDelete})
            s += b->Enabled() ? '1' : '0';
        return s;
    }
    TItemsList* f = nullptr;
};

TEST_P(ItemsEditor, ItemsTypedInTheGridAndTheNameRule) {
    EXPECT_EQ(f->db["Item_id"].asInteger(), 4);
    ASSERT_EQ(f->G2->RowCount(), 1);
    struct Case {
        const char *a, *e, *price, *storedA, *storedE;
    } cases[] = {{"", "Cola", "2.5", "Cola", "Cola"}, {"ماء", "  ", "0.125", "ماء", "ماء"}};
    int next = 10;  // after the highest number of all categories
    for (const auto& c : cases) {
        harness.Click(*f->btnAdd);
        EXPECT_EQ(f->DB2["Item_id"].asInteger(), next);
        TypeCell(kArabic, c.a);
        TypeCell(kEnglish, c.e);
        TypeCell(kPrice, c.price, true);  // Enter in the cell saves the row
        auto rs =
            conn->query("SELECT Name_a, Name_e, Cat_id, Price FROM Items WHERE Item_id = " + std::to_string(next));
        ASSERT_EQ(rs.rows.size(), 1u) << c.e;
        EXPECT_EQ(rs.rows[0][0].toString(), c.storedA);
        EXPECT_EQ(rs.rows[0][1].toString(), c.storedE);
        EXPECT_EQ(rs.rows[0][2].toInt(), 4);
        EXPECT_EQ(rs.rows[0][3].toMoney(), M(c.price));
        ++next;
    }
    EXPECT_EQ(f->G2->RowCount(), 3);

    // Another session takes the number drawn for a new row: the save takes the next one.
    harness.Click(*f->btnAdd);
    EXPECT_EQ(f->DB2["Item_id"].asInteger(), 12);
    conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (12, 'قهوة', 'Coffee', 4, 4)");
    TypeCell(kEnglish, "Juice", true);
    EXPECT_EQ(Int("SELECT Item_id FROM Items WHERE Name_e = 'Juice'"), 13);

    // A name of blanks only is no name: the save is refused and the row stays to be mended.
    harness.Click(*f->btnAdd);
    TypeCell(kArabic, "   ");
    harness.Click(*f->btnSave);
    EXPECT_EQ(harness.Messages().back(), "Item name required");
    EXPECT_EQ(f->DB2.state(), db::DataSetState::Insert);
    harness.Click(*f->btnCancel);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items"), 6);

    // An existing item edited in place; a price that is no number is refused and not stored.
    harness.Choose(*f->G2, RowOf(1));
    TypeCell(kPrice, "abc");
    EXPECT_FALSE(harness.Messages().empty());
    TypeCell(kEnglish, "Black tea");
    TypeCell(kPrice, "3.75", true);
    auto rs = conn->query("SELECT Name_a, Name_e, Price FROM Items WHERE Item_id = 1");
    EXPECT_EQ(rs.rows[0][0].toString(), "شاي");
    EXPECT_EQ(rs.rows[0][1].toString(), "Black tea");
    EXPECT_EQ(rs.rows[0][2].toMoney(), M("3.75"));
}

TEST_P(ItemsEditor, ButtonStatesFollowTheItems) {
    EXPECT_EQ(Buttons(), "0011");
    harness.Click(*f->btnAdd);
    EXPECT_EQ(Buttons(), "1100");
    harness.Click(*f->btnCancel);
    EXPECT_EQ(Buttons(), "0011");
    TypeCell(kEnglish, "Green tea");  // the first key typed puts the row in edit
    EXPECT_EQ(Buttons(), "1100");
    harness.Click(*f->btnSave);
    EXPECT_EQ(Buttons(), "0011");
    EXPECT_EQ(Value("SELECT Name_e FROM Items WHERE Item_id = 1").toString(), "Green tea");

    // Choosing another category saves the item being typed first.
    harness.Click(*f->btnAdd);
    TypeCell(kEnglish, "Lemonade");
    harness.Choose(*f->G, 4);
    EXPECT_EQ(f->db["Item_id"].asInteger(), 5);
    EXPECT_EQ(Int("SELECT Cat_id FROM Items WHERE Name_e = 'Lemonade'"), 4);
    EXPECT_EQ(f->G2->RowCount(), 1);  // the kunafa
    EXPECT_EQ(Buttons(), "0011");

    // With no categories there are no items to work on.
    conn->execute("DELETE FROM Items_Cat");
    harness.Run([] { ShowItemsList(0); });
    EXPECT_FALSE(f->DB2.active());
    EXPECT_EQ(Buttons(), "0000");
}

TEST_P(ItemsEditor, DeleteAnItemButNotOneInUse) {
    harness.Click(*f->btnAdd);
    TypeCell(kEnglish, "Cola", true);
    ASSERT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Item_id = 10"), 1);
    harness.Click(*f->btnDelete);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Item_id = 10"), 0);
    EXPECT_EQ(f->G2->RowCount(), 1);
    EXPECT_EQ(Buttons(), "0011");

    harness.Choose(*f->G2, RowOf(1));
    harness.Click(*f->btnDelete);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(harness.Messages().back(), "This record can't be deleted because it's aleady used");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Item_id = 1"), 1);
}

TORVANE_BOTH_ENGINES(ItemsEditor);

// The items list saves an item on its own, outside a transaction, on a session connection that
// can be cut on its way to the server.
using ItemsEditorCut = testsupport::CutSession<ItemsEditor>;

// The server stored the new item and the connection died before its answer came: the user
// reads that it may have been stored, and saving again stores no second item.
TEST_P(ItemsEditorCut, ANewItemCutAfterItWasStoredIsToldSoAndSavedOnce) {
    harness.Click(*f->btnAdd);
    TypeCell(kEnglish, "Cola");
    proxy->CutAfterAnswerTo("INSERT INTO Items");
    harness.Click(*f->btnSave);
    ASSERT_TRUE(proxy->Cut());
    EXPECT_EQ(harness.Messages(), testsupport::kMaybeStoredItem);
    EXPECT_EQ(f->DB2.state(), db::DataSetState::Browse);
    EXPECT_EQ(Buttons(), "0011");

    harness.Click(*f->btnSave);
    TypeCell(kEnglish, "Cola", true);  // Enter in the cell
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Name_e = 'Cola'"), 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items"), 3);

    // The list read again shows the item as stored, and it is edited on the new connection.
    harness.Choose(*f->G, 4);
    harness.Choose(*f->G, 3);
    ASSERT_EQ(f->G2->RowCount(), 2);
    harness.Choose(*f->G2, RowOf(10));
    TypeCell(kPrice, "2.5", true);
    EXPECT_EQ(Amount("SELECT Price FROM Items WHERE Item_id = 10"), M("2.5"));
}

// The server deleted the item and the connection died before its answer came: the user reads
// once that it may have been stored, and the item has left the list as a delete leaves it, so
// that no second delete tells of another user's change.
TEST_P(ItemsEditorCut, AnItemDeletedWithTheCutIsToldOnceAndLeavesTheList) {
    harness.Choose(*f->G, 4);  // category 5, the kunafa alone
    ASSERT_EQ(f->G2->RowCount(), 1);
    proxy->CutAfterAnswerTo("DELETE FROM Items");
    harness.Click(*f->btnDelete);
    harness.AnswerDialog(web::mrYes);
    ASSERT_TRUE(proxy->Cut());
    EXPECT_EQ(harness.Messages(), testsupport::kMaybeStoredItem);
    EXPECT_EQ(f->DB2.state(), db::DataSetState::Browse);
    EXPECT_EQ(f->DB2.recordCount(), 0);
    EXPECT_EQ(f->G2->RowCount(), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items WHERE Item_id = 9"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items"), 1);
    EXPECT_EQ(Value("SELECT Name_e FROM Items WHERE Item_id = 1").toString(), "Tea");

    // The tea, shown again on the new connection, is edited as before, with nothing more to tell.
    harness.Choose(*f->G, 3);
    ASSERT_EQ(f->G2->RowCount(), 1);
    TypeCell(kPrice, "3.5", true);
    EXPECT_EQ(Amount("SELECT Price FROM Items WHERE Item_id = 1"), M("3.5"));
    EXPECT_TRUE(harness.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ItemsEditorCut, ::testing::Values(db::Engine::Postgres), testsupport::EngineName);

}  // namespace
