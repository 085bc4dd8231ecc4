/*
 * Tests the screen that edits item categories, run against a fresh database for each engine. The
 * fixture adds one item, Tea, in category 4, opens the screen and keeps its window. The helpers
 * then drive the screen's grid, buttons and Find or Goto prompts through the harness, and read the
 * table back over the test's own connection. This shows what each action stored or refused.
 */
#include "core/Items_Types.h"

#include <gtest/gtest.h>

#include "core/Ask_Dialogs.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "tests/core/LookupFormFixture.h"

namespace {

class ItemsTypesTest : public coretest::LookupFormTest {
protected:
    void SetUp() override {
        LookupFormTest::SetUp();
        if (IsSkipped()) return;
        // Tea uses category 4, so that category starts out in use and the others start out free.
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'شاي', 'Tea', 4, 3)");
        harness.Run([] { ShowItemsTypes(0); });
        f = harness.Window<TItemsTypes>();
        ASSERT_NE(f, nullptr);
    }
    void GoToCategory(int id) {
        // Grid rows are zero-based and the seeded categories are numbered from 1 in row order, so
        // category id sits on row id - 1. The assert checks that the click moved the record.
        harness.Fire(*f->G, "click", {{"row", id - 1}, {"col", 1}});
        ASSERT_EQ(f->db["Item_id"].asInteger(), id);
    }
    void SetCell(int col, const std::string& text, bool post = false) {
        // With post false the edit stays pending until a button such as Save ends it; with post
        // true the cell is posted at once.
        harness.Fire(*f->G, "setcell", {{"row", f->G->CurrentRow()}, {"col", col}, {"text", text}, {"post", post}});
    }
    // Answers the open Find or Goto prompt with Text.
    void Prompt(web::SpeedButton& button, const std::string& text) {
        harness.Click(button);
        auto* ask = harness.Window<TUniFormAskFor>();
        ASSERT_NE(ask, nullptr);
        harness.Type(*ask->F1, text);
        harness.Click(*ask->btnOk);
    }
    // Reads the stored English name straight from the table, so an edit that was refused shows up
    // as the old name.
    std::string CatName(int id) { return Text("SELECT Name_e FROM Items_Cat WHERE Item_id = " + std::to_string(id)); }
    TItemsTypes* f = nullptr;
};

TEST_P(ItemsTypesTest, ACategoryInUseIsLockedUntilNoItemUsesIt) {
    // The seed rows give six categories.
    EXPECT_EQ(f->db.recordCount(), 6);
    GoToCategory(4);  // Drinks, used by Tea
    EXPECT_TRUE(f->InUse());
    // The posted rename is refused while the category is in use, so the stored name stays Drinks.
    SetCell(2, "Beverages", true);
    EXPECT_EQ(CatName(4), "Drinks");
    harness.Click(*f->btnDelete);
    EXPECT_EQ(LastMessage(), "Can't delete this record because it is already deployed.");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items_Cat WHERE Item_id = 4"), 1);

    // With no item left in category 4, the test goes to another row and back so that category 4 is
    // entered again after the change.
    conn->execute("UPDATE Items SET Cat_id = 5");
    GoToCategory(3);
    GoToCategory(4);
    EXPECT_FALSE(f->InUse());
    SetCell(2, "Beverages", true);
    EXPECT_EQ(CatName(4), "Beverages");
    harness.Click(*f->btnDelete);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items_Cat WHERE Item_id = 4"), 0);
}

TEST_P(ItemsTypesTest, ACategoryTakenByAnItemMeanwhileIsNotDeleted) {
    GoToCategory(2);
    ASSERT_FALSE(f->InUse());
    // The item is added after the row was entered and found free, so the refusal comes from a
    // check made when Delete is pressed.
    conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (2, 'كبسة', 'Kabsa', 2, 30)");
    harness.Click(*f->btnDelete);
    EXPECT_EQ(LastMessage(), "Can't delete this record because it is already deployed.");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items_Cat WHERE Item_id = 2"), 1);
}

TEST_P(ItemsTypesTest, NewCategoriesTakeTheNextNumberAndNeedAName) {
    harness.Click(*f->btnAdd);
    SetCell(2, "Soups");
    harness.Click(*f->btnSave);
    // Six seeded categories, so the new one takes 7. Only the English name was typed, yet the
    // Arabic name holds it too.
    EXPECT_EQ(CatName(7), "Soups");
    EXPECT_EQ(Text("SELECT Name_a FROM Items_Cat WHERE Item_id = 7"), "Soups");
    EXPECT_FALSE(f->btnSave->Enabled());

    harness.Click(*f->btnAdd);
    // A name of blanks in the first column counts as no name: nothing is stored, the count stays 7
    // and Save stays enabled.
    SetCell(1, "  ");
    harness.Click(*f->btnSave);
    EXPECT_EQ(LastMessage(), "Please enter Arabic and English names.");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items_Cat"), 7);
    EXPECT_TRUE(f->btnSave->Enabled());
}

TEST_P(ItemsTypesTest, FindAndGotoLocateACategory) {
    conn->execute(
        "INSERT INTO Items_Cat (Item_id, Name_a, Name_e) VALUES (7, 'سلطات', 'Salads'), (8, 'صلصات', 'Sauces')");
    harness.Run([&] { f->LoadData(); });
    struct Case {
        const char* typed;
        int found;  // 0: not found
    } finds[] = {{"sal", 7}, {"SAU", 8}, {"s*s", 7}, {"مشرو", 4}, {"O'Neil", 0}, {"zzz", 0}};
    for (const auto& c : finds) {
        // Each search starts from row 1, so a miss shows up as the record staying on category 1.
        GoToCategory(1);
        Prompt(*f->btnFind, c.typed);
        EXPECT_EQ(f->db["Item_id"].asInteger(), c.found ? c.found : 1) << c.typed;
        if (!c.found) EXPECT_EQ(LastMessage(), "The specified record number not found.") << c.typed;
    }
    harness.Key(*f->G, "F5");  // the Goto prompt, as its button
    ASSERT_NE(harness.Window<TUniFormAskFor>(), nullptr);
    // The prompt F5 opened is shut by its close box before the Goto button opens its own.
    harness.CloseBox(*harness.Window<TUniFormAskFor>());
    Prompt(*f->btnGoto, "5");
    EXPECT_EQ(f->db["Item_id"].asInteger(), 5);
    // An id with no row leaves the record where it was, here on category 5.
    Prompt(*f->btnGoto, "50");
    EXPECT_EQ(LastMessage(), "The specified record number not found.");
    EXPECT_EQ(f->db["Item_id"].asInteger(), 5);
}

TEST_P(ItemsTypesTest, RightsGuardEveryChange) {
    module->UserRightsArray.clear();
    // Only opening is allowed, so Add, a posted edit and Delete are each refused, and the table
    // keeps its six rows and old names.
    SetRight(kItemsTypesKey, true, false, false, false);
    GoToCategory(2);
    harness.Click(*f->btnAdd);
    EXPECT_EQ(LastMessage(), "You do not have permission to do this task");
    SetCell(2, "Mains", true);
    EXPECT_EQ(CatName(2), "Main dish");
    harness.Click(*f->btnDelete);
    EXPECT_EQ(LastMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Items_Cat"), 6);
}

TEST_P(ItemsTypesTest, PrintsEveryCategoryInTheSessionsLanguage) {
    UseProgramFiles();
    harness.Click(*f->btnPrint);
    std::string text = NewestPdfText();
    for (const char* s : {"Items types", "First dish", "Others"})
        EXPECT_NE(text.find(s), std::string::npos) << s << text;
    // After the session switches to right-to-left, the same report prints the Arabic names.
    harness.Run([&] { module->SetRTL(true); });
    harness.Click(*f->btnPrint);
    text = NewestPdfText();
    EXPECT_NE(text.find("طبق رئيسي"), std::string::npos) << text;
}

// Instantiates every parameterized test above once for each database engine.
TORVANE_BOTH_ENGINES(ItemsTypesTest);

}  // namespace
