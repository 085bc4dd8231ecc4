// What the lookup editors save is what the bill's pickers offer next time they open.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Items_Types.h"
#include "core/Setup_list_Form.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class LookupReaders : public floortest::SessionFormTest {
protected:
    // Matches on the English text only, e.g. '7: Soups'.
    static bool Offers(const web::ComboBox& combo, const std::string& text) {
        const auto& items = combo.Items();
        return std::any_of(items.begin(), items.end(), [&](const web::BiText& t) { return t.en == text; });
    }
    // Writes one cell of the grid's current row with post true, so the new row is stored at once.
    static void TypeNew(web::Harness& h, web::DBGrid& grid, int col, const std::string& text) {
        h.Fire(grid, "setcell", {{"row", grid.CurrentRow()}, {"col", col}, {"text", text}, {"post", true}});
    }
};

TEST_P(LookupReaders, TheItemPickerAndTheBillOfferWhatTheEditorsSaved) {
    AddType(1, "صالة", "Hall", 4, 1);
    AddUnit("5", 1, 0);
    harness.Run([] { ShowItemsTypes(0); });
    auto* types = harness.Window<TItemsTypes>();
    ASSERT_NE(types, nullptr);
    // Add starts a new category row whose English name, column 2, becomes Soups; the picker later
    // lists it with its id as 7.
    harness.Click(*types->btnAdd);
    TypeNew(harness, *types->G, 2, "Soups");

    harness.Run([] { ShowSetupList(); });
    auto* lists = harness.Window<TSetupList>();
    ASSERT_NE(lists, nullptr);
    harness.Fire(*lists->G, "click", {{"row", 1}, {"col", 1}});  // order notes
    // Row 1 of the setup lists must be list 4 before a note is added to it.
    ASSERT_EQ(lists->db["List_Id"].asInteger(), 4);
    harness.Click(*lists->btnAdd);
    TypeNew(harness, *lists->G2, 2, "No ice");

    harness.Run([] { ShowSelectItem(nullptr); });
    auto* picker = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(Offers(*picker->cmbCat, "7: Soups"));
    harness.CloseBox(*picker);
    // The bill of unit 5, added above, offers the new note under id 2 among its notes.
    EXPECT_TRUE(Offers(*OpenBill(5).dlBillNotes, "2: No ice"));
}

TORVANE_BOTH_ENGINES(LookupReaders);

}  // namespace
