// Texts that break naive SQL or LIKE patterns, typed as category and list-entry names and as
// the category search: each name is stored as typed (trimmed) or refused with a message,
// nothing else changes, and the search finds a category that begins with the typed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "core/Ask_Dialogs.h"
#include "core/Items_Types.h"
#include "core/Setup_list_Form.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "tests/core/LookupFormFixture.h"
#include "tests/support/HostileTexts.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

class LookupsHostileText : public coretest::LookupFormTest {
protected:
    // Types text into column col of a new row of grid and saves it; true when a row was stored.
    bool AddNamed(web::SpeedButton& add, web::SpeedButton& cancel, web::DBGrid& grid, int col, const std::string& text,
                  const std::string& table, const std::string& where) {
        const int before = Int("SELECT COUNT(*) FROM " + table + where);
        harness.Click(add);
        harness.Fire(grid, "setcell", {{"row", grid.CurrentRow()}, {"col", col}, {"text", text}, {"post", true}});
        const std::string expected = os::Trim(hostile::AsTyped(text));
        const int after = Int("SELECT COUNT(*) FROM " + table + where);
        if (after == before) {
            EXPECT_FALSE(LastMessage().empty()) << hostile::Label(text);
            if (grid.DataSet()->inEditMode()) harness.Click(cancel);
            return false;
        }
        EXPECT_EQ(after, before + 1) << hostile::Label(text);
        EXPECT_FALSE(expected.empty()) << hostile::Label(text);
        return true;
    }
};

TEST_P(LookupsHostileText, CategoryNamesAndTheSearch) {
    const std::string listsBefore = Dump("Lists", "List_Id, Item_Id") + Dump("secUsers", "User_id");
    harness.Run([] { ShowItemsTypes(0); });
    auto* f = harness.Window<TItemsTypes>();
    ASSERT_NE(f, nullptr);
    std::vector<std::string> stored;
    for (const auto& text : hostile::Texts()) {
        if (!AddNamed(*f->btnAdd, *f->btnCancel, *f->G, 2, text, "Items_Cat", "")) continue;
        const std::string expected = os::Trim(hostile::AsTyped(text));
        EXPECT_EQ(Text("SELECT Name_e FROM Items_Cat WHERE Item_id = (SELECT MAX(Item_id) FROM Items_Cat)"), expected)
            << hostile::Label(text);
        stored.push_back(expected);
    }
    EXPECT_GE(stored.size(), 40u);
    EXPECT_EQ(Dump("Lists", "List_Id, Item_Id") + Dump("secUsers", "User_id"), listsBefore);

    for (const auto& name : stored) {
        // Wildcards and the backslash (an escape in PostgreSQL patterns) match more than themselves.
        if (name.find_first_of("%_*\\") != std::string::npos) continue;
        harness.Click(*f->btnFind);
        auto* ask = harness.Window<TUniFormAskFor>();
        ASSERT_NE(ask, nullptr);
        harness.Type(*ask->F1, name);
        harness.Click(*ask->btnOk);
        const std::string found = f->db["Name_e"].asString();
        EXPECT_EQ(Lower(found).rfind(Lower(name), 0), 0u) << hostile::Label(name) << " found " << hostile::Label(found);
    }
}

TEST_P(LookupsHostileText, ListEntryNames) {
    const std::string before = Dump("Lists WHERE List_Id <> 3", "List_Id, Item_Id") + Dump("Items_Cat", "Item_id");
    harness.Run([] { ShowSetupList(); });
    auto* f = harness.Window<TSetupList>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->db["List_Id"].asInteger(), 3);
    int stored = 0;
    for (const auto& text : hostile::Texts()) {
        if (!AddNamed(*f->btnAdd, *f->btnCancel, *f->G2, 2, text, "Lists", " WHERE List_Id = 3")) continue;
        EXPECT_EQ(Text("SELECT Name_a FROM Lists WHERE List_Id = 3 AND Item_Id = (SELECT MAX(Item_Id) FROM Lists "
                       "WHERE List_Id = 3)"),
                  os::Trim(hostile::AsTyped(text)))
            << hostile::Label(text);
        ++stored;
    }
    EXPECT_GE(stored, 40);
    EXPECT_EQ(Dump("Lists WHERE List_Id <> 3", "List_Id, Item_Id") + Dump("Items_Cat", "Item_id"), before);
}

TORVANE_BOTH_ENGINES(LookupsHostileText);

}  // namespace
