/*
 * Table-driven checks of three pure rules for form buttons. The first gives the glyph files a
 * button name maps to, with right-to-left layout swapping the direction glyphs. The second splits
 * a name into a record action and a data set name. The third decides whether a record button is
 * enabled, given the data set's mode and whether it has records.
 */
#include "core/Button_Rules.h"

#include <gtest/gtest.h>

namespace {

using Files = std::vector<std::string>;

// Matching ignores letter case, as btnFIND and btnlast_db show, and a name can match more than one
// rule, giving one file per match. Under right-to-left, First and Last swap, as do Next and Prev,
// and btnPreview gets a glyph only in that layout. Names such as btnAdditionType and btn_Post_add
// get no file although they contain add.
TEST(ButtonRules, GlyphFilesByName) {
    struct Case {
        const char* name;
        bool rtl;
        Files files;
    } cases[] = {
        {"btnPrintAll", false, {"imgs\\Print.bmp"}},
        {"btn_del_db", false, {"imgs\\Delete2.bmp"}},
        {"btnAddItem", false, {"imgs\\add.bmp"}},
        {"btnAdditionType", false, {}},
        {"btn_Post_add", false, {}},
        {"btn_Up", false, {"imgs\\Up.bmp"}},
        {"btn_UpEdit", false, {"imgs\\Up.bmp"}},                      // rule 2 skipped after rule 1
        {"btnEdit_db", false, {"imgs\\Edit.bmp", "imgs\\Edit.bmp"}},  // rule 2 and rule 9
        {"btnPayCancel", false, {"imgs\\Pay.bmp", "imgs\\cancel.bmp"}},
        {"btnSave_db", false, {"imgs\\save.bmp"}},
        {"btnClose", false, {"imgs\\Exit.bmp"}},
        {"btnFirst", true, {"imgs\\Last.bmp"}},
        {"btnFirst", false, {"imgs\\First.bmp"}},
        {"btnNext", true, {"imgs\\Prev.bmp"}},
        {"btnlast_db", true, {"imgs\\First.bmp"}},
        {"btnPreview", false, {}},
        {"btnPreview", true, {"imgs\\Next.bmp"}},
        {"btn_Prev", false, {"imgs\\Prev.bmp"}},
        {"btnJump", false, {"imgs\\select.bmp"}},
        {"btnFIND", false, {"imgs\\Search.bmp"}},
        {"UniSpeedButton1", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ButtonGlyphFiles(c.name, c.rtl), c.files) << c.name << " rtl=" << c.rtl;
}

// The action word follows a btn or btn_ prefix in any case, and whatever is left once the prefix,
// the word and its underscore are removed is the data set name. In click order Edit is found
// first, so removing btn_Edit_ leaves btn_Add_db. A name with no action word gives None and an
// empty name.
TEST(ButtonRules, RecordButtonNames) {
    struct Case {
        const char* name;
        bool click;
        RecordAction action;
        const char* dataset;
    } cases[] = {
        {"btnSave_db", false, RecordAction::Save, "db"},
        {"btn_Save_db", false, RecordAction::Save, "db"},
        {"btn_add_db2", false, RecordAction::Add, "db2"},
        {"BTNDEL_dbItems", true, RecordAction::Delete, "dbItems"},
        {"btnFirst_db", true, RecordAction::First, "db"},
        {"btnLast_db", false, RecordAction::Last, "db"},
        {"btnCancel_db", true, RecordAction::Cancel, "db"},
        {"btnPrint", true, RecordAction::None, ""},
        // Both prefixes: the state update tests Add first, the click handler Edit first.
        {"btn_Add_btn_Edit_db", false, RecordAction::Add, "btn_Edit_db"},
        {"btn_Add_btn_Edit_db", true, RecordAction::Edit, "btn_Add_db"},
    };
    for (const auto& c : cases) {
        RecordButton b = ParseRecordButton(c.name, c.click);
        EXPECT_EQ(b.action, c.action) << c.name;
        EXPECT_EQ(b.dataSetName, c.dataset) << c.name;
    }
}

// Each row gives the expected state in browse mode with and without records, in edit mode and in
// insert mode. Add and Edit depend on neither records nor mode, and Save and Cancel are on only
// while editing or inserting. Delete and the moves need a browsed data set with records, and None
// is never enabled.
TEST(ButtonRules, EnabledStateMatrix) {
    using A = RecordAction;
    using M = DataSetMode;
    struct Case {
        A action;
        bool browseFull, browseEmpty, editing, inserting;
    } cases[] = {
        {A::Add, true, true, false, false},     {A::Edit, true, true, false, false},
        {A::Save, false, false, true, true},    {A::Cancel, false, false, true, true},
        {A::Delete, true, false, false, false}, {A::First, true, false, false, false},
        {A::Prior, true, false, false, false},  {A::Next, true, false, false, false},
        {A::Last, true, false, false, false},   {A::None, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordButtonEnabled(c.action, M::Browse, true), c.browseFull);
        EXPECT_EQ(RecordButtonEnabled(c.action, M::Browse, false), c.browseEmpty);
        EXPECT_EQ(RecordButtonEnabled(c.action, M::Edit, true), c.editing);
        EXPECT_EQ(RecordButtonEnabled(c.action, M::Insert, true), c.inserting);
    }
}

}  // namespace
