/*
 * Tests the list editor, which shows one grid of list names (dataset db, grid G) and one grid of
 * the entries of the list under the cursor (dataset DB2, grid G2). The fixture opens the editor
 * through ShowSetupList, chooses a list by clicking its row in G, and adds an entry through
 * btnAdd, cell edits in G2 and btnSave. The tests check which lists are shown, how new entries are
 * numbered and named, that an entry left in edit is saved before the lists move, and that deleting
 * asks first and follows the user's rights. SetupListCut runs the same fixture with its session
 * cut on the way to the server, and is instantiated for Postgres only.
 */
#include "core/Setup_list_Form.h"

#include <gtest/gtest.h>

#include "platform/db/Dialect.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "tests/core/LookupFormFixture.h"
#include "tests/support/PgCutProxy.h"

namespace {

class SetupListTest : public coretest::LookupFormTest {
protected:
    // Each call rebinds f to the window shown now, so ChooseList, AddEntry and the checks on f
    // always work on the editor opened last; they need Open to have run first.
    TSetupList& Open() {
        harness.Run([] { ShowSetupList(); });
        f = harness.Window<TSetupList>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    void ChooseList(int listId) {
        // Rows are searched by List_Id rather than taken by position, and the click goes to column
        // 1 of the matching grid row; the assert then proves that the dataset cursor followed the
        // click.
        for (int r = 0; r < f->db.recordCount(); ++r)
            if (f->db.valueAt(r, "List_Id").toInt() == listId) {
                harness.Fire(*f->G, "click", {{"row", r}, {"col", 1}});
                ASSERT_EQ(f->db["List_Id"].asInteger(), listId);
                return;
            }
        FAIL() << "list " << listId << " is not shown";
    }
    // A new entry typed into the entries grid and saved with the Save button.
    void AddEntry(const std::string& a, const std::string& e) {
        harness.Click(*f->btnAdd);
        int row = f->G2->CurrentRow();
        // Both cells are set with post false, so the row stays in edit until the Save button posts
        // both names together.
        harness.Fire(*f->G2, "setcell", {{"row", row}, {"col", 1}, {"text", a}, {"post", false}});
        harness.Fire(*f->G2, "setcell", {{"row", row}, {"col", 2}, {"text", e}, {"post", false}});
        harness.Click(*f->btnSave);
    }
    // This counts rows in the table, not in the grid, so it shows only what reached the database.
    int Entries(int list) { return Int("SELECT COUNT(*) FROM Lists WHERE List_Id = " + std::to_string(list)); }
    TSetupList* f = nullptr;
};

TEST_P(SetupListTest, ShowsTheUsersListsAndTheEntriesOfTheOneUnderTheCursor) {
    conn->execute("INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system) VALUES (2, 'نظام', 'System', 1)");
    Open();
    std::vector<int> shown;
    for (int r = 0; r < f->db.recordCount(); ++r) shown.push_back(f->db.valueAt(r, "List_Id").toInt());
    // List 2 is flagged Is_system and does not appear, so only the user's lists 3 to 6 are shown.
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(f->DB2.recordCount(), 9);  // item notes
    ChooseList(6);
    EXPECT_EQ(f->DB2.recordCount(), 12);
    EXPECT_EQ(f->G2->RowCount(), 12);
    EXPECT_TRUE(f->btnAdd->Enabled());
    // Save is disabled here because no entry is being edited yet.
    EXPECT_FALSE(f->btnSave->Enabled());
}

TEST_P(SetupListTest, NewEntriesAreNumberedWithinTheirListAndTakeTheOtherName) {
    // List 4 now holds entries 1 and 2, so the new entry must be numbered 3 within that list.
    conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, 2, 'بسرعة', 'Fast')");
    conn->execute("INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system) VALUES (8, 'فارغة', 'Empty', 0)");
    Open();
    ChooseList(4);
    AddEntry("", "No onion");
    EXPECT_EQ(Text("SELECT Name_a FROM Lists WHERE List_Id = 4 AND Item_Id = 3"), "No onion");
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 4 AND Item_Id = 3"), "No onion");
    ChooseList(8);
    // An English name of blanks counts as empty and takes the Arabic name; list 8 starts empty, so
    // its first entry is numbered 1.
    AddEntry("بدون بصل", "  ");
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 8 AND Item_Id = 1"), "بدون بصل");
    // New rows take the column defaults.
    EXPECT_EQ(Int("SELECT Can_Del + Can_Edit FROM Lists WHERE List_Id = 8 AND Item_Id = 1"), 2);

    // With both names blank the save is refused, the row stays in edit with Save enabled, and list
    // 8 keeps its single entry.
    AddEntry(" ", "");
    EXPECT_EQ(LastMessage(), " Lis name  required");
    EXPECT_TRUE(f->btnSave->Enabled());
    EXPECT_EQ(Entries(8), 1);
    harness.Click(*f->btnCancel);
    EXPECT_FALSE(f->DB2.inEditMode());
}

TEST_P(SetupListTest, AnEntryAddedMeanwhileElsewhereDoesNotBlockTheSave) {
    Open();
    ChooseList(4);
    harness.Click(*f->btnAdd);
    // The number 2 is proposed when Add is pressed; the row inserted meanwhile takes 2, and the
    // post below still stores the new entry, as 3, without touching the row named Fast.
    EXPECT_EQ(f->DB2["Item_Id"].asInteger(), 2);
    conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, 2, 'بسرعة', 'Fast')");
    harness.Fire(*f->G2, "setcell", {{"row", f->G2->CurrentRow()}, {"col", 2}, {"text", "No ice"}, {"post", true}});
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 4 AND Item_Id = 3"), "No ice");
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 4 AND Item_Id = 2"), "Fast");
}

TEST_P(SetupListTest, AnEntryBeingEditedIsSavedBeforeAnotherListIsShown) {
    Open();
    ChooseList(3);
    // The edit is left unposted, and choosing list 5 must post it first.
    harness.Fire(*f->G2, "setcell", {{"row", 0}, {"col", 2}, {"text", "Very spicy"}, {"post", false}});
    ChooseList(5);
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 3 AND Item_Id = 1"), "Very spicy");
    // An entry without names keeps the user on its list.
    ChooseList(3);
    harness.Fire(*f->G2, "setcell", {{"row", 1}, {"col", 1}, {"text", ""}, {"post", false}});
    harness.Fire(*f->G2, "setcell", {{"row", 1}, {"col", 2}, {"text", ""}, {"post", false}});
    // Moving to another list with an entry whose names are both empty is refused: the cursor stays
    // on list 3 and entry 2 keeps its stored name.
    harness.Fire(*f->G, "click", {{"row", 2}, {"col", 1}});
    EXPECT_EQ(LastMessage(), " Lis name  required");
    EXPECT_EQ(f->db["List_Id"].asInteger(), 3);
    EXPECT_EQ(Text("SELECT Name_e FROM Lists WHERE List_Id = 3 AND Item_Id = 2"), "Cold");
}

// An entry that cannot be saved when the lists are shown again (another user deleted it
// meanwhile) is told in the session's language: no class prefix, no text of the data layer.
TEST_P(SetupListTest, AnEntryThatCannotBeSavedIsToldInTheSessionsLanguage) {
    const std::string nameA = Text("SELECT Name_a FROM Lists WHERE List_Id = 3 AND Item_Id = 1");
    const std::string nameE = Text("SELECT Name_e FROM Lists WHERE List_Id = 3 AND Item_Id = 1");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        harness.Run([&] { module->SetRTL(arabic); });
        Open();
        ChooseList(3);
        harness.Fire(*f->G2, "setcell", {{"row", 0}, {"col", 2}, {"text", "Very spicy"}, {"post", false}});
        // The entry being edited is deleted behind the editor, so the post made when the lists are
        // read again finds no row; the row is put back after each pass so that the next language
        // starts from the same data.
        conn->execute("DELETE FROM Lists WHERE List_Id = 3 AND Item_Id = 1");
        Open();  // the lists are read again, the entry being edited is saved first
        EXPECT_EQ(LastMessage(), arabic ? "قام مستخدم آخر بتعديل هذا السجل أو حذفه، ولم يتم الحفظ. افتحه مرة أخرى لترى ما "
                                          "تم حفظه."
                                        : "Another user changed or deleted this record, and nothing was saved. Open it "
                                          "again to see it as stored.");
        harness.Click(*f->btnCancel);
        conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (3, 1, " + db::quote(nameA) + ", " +
                      db::quote(nameE) + ")");
    }
}

TEST_P(SetupListTest, DeletingAsksFirstAndListOneIsNeverEmptied) {
    // List 1 has a single entry, so deleting it is refused after the confirmation and the entry
    // stays.
    conn->execute("INSERT INTO List_Names (List_Id, Name_a, Name_e, Is_system) VALUES (1, 'أساسية', 'Basic', 0)");
    conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (1, 1, 'أ', 'A')");
    Open();
    ChooseList(3);
    harness.Click(*f->btnDel);
    harness.AnswerDialog(web::mrNo);
    EXPECT_EQ(Entries(3), 9);
    harness.Click(*f->btnDel);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(Entries(3), 8);
    EXPECT_EQ(f->DB2.recordCount(), 8);

    ChooseList(1);
    harness.Click(*f->btnDel);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(LastMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Entries(1), 1);
}

TEST_P(SetupListTest, RightsGuardEveryChange) {
    struct Case {
        bool add, edit, del;
        bool mayAdd, mayDelete;
    } cases[] = {{true, false, true, false, true}, {false, true, true, false, true}, {true, true, false, true, false}};
    for (const auto& c : cases) {
        module->UserRightsArray.clear();
        SetRight(kSetupListKey, true, c.add, c.edit, c.del);
        Open();
        ChooseList(4);
        const int before = Entries(4);
        harness.Click(*f->btnAdd);
        if (!c.mayAdd) EXPECT_EQ(LastMessage(), "You do not have permission to do this task");
        EXPECT_EQ(f->DB2.inEditMode(), c.mayAdd);
        if (c.mayAdd) {
            harness.Fire(*f->G2, "setcell",
                         {{"row", f->G2->CurrentRow()}, {"col", 2}, {"text", "New"}, {"post", true}});
            // Clicking row 0 moves the cursor off the new row, after the cell edit above has
            // already posted it.
            harness.Fire(*f->G2, "click", {{"row", 0}, {"col", 1}});
        }
        EXPECT_EQ(Entries(4), before + (c.mayAdd ? 1 : 0)) << c.add << c.edit;
        harness.Click(*f->btnDel);
        // The confirmation is answered only when delete is allowed; without the right no question
        // is expected.
        if (c.mayDelete) harness.AnswerDialog(web::mrYes);
        EXPECT_EQ(Entries(4), before + (c.mayAdd ? 1 : 0) - (c.mayDelete ? 1 : 0));
        // Restore list 4 for the next case.
        conn->execute("DELETE FROM Lists WHERE List_Id = 4");
        conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, 1, 'مستعجل', 'Hurry up!')");
        // The lists are read again so that the datasets match the table restored above.
        harness.Run([&] { f->LoadLists(); });
    }
    module->UserRightsArray.clear();
    // The view right is withdrawn, so ShowSetupList must open no window.
    SetRight(kSetupListKey, false, true, true, true);
    harness.CloseBox(*f);
    harness.Run([] { ShowSetupList(); });
    EXPECT_EQ(harness.Window<TSetupList>(), nullptr);
}

TEST_P(SetupListTest, PrintsTheEntriesOfTheCurrentList) {
    UseProgramFiles();
    Open();
    ChooseList(5);
    harness.Click(*f->btnPrint);
    std::string text = NewestPdfText();
    for (const char* s : {"Credit cards types", "Master card", "American Express"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
    // Spicy is an entry of list 3, so the printout holds only the entries of the list chosen.
    EXPECT_EQ(text.find("Spicy"), std::string::npos);
}

TEST_P(SetupListTest, NobodyLoggedInClosesTheEditor) {
    // A user id of 0 means nobody is logged in.
    module->UserInfo.User_id = 0;
    harness.Run([] { ShowSetupList(); });
    EXPECT_EQ(harness.Window<TSetupList>(), nullptr);
}

TORVANE_BOTH_ENGINES(SetupListTest);

// The list's entries are deleted on their own, outside a transaction, on a session connection
// that can be cut on its way to the server.
using SetupListCut = testsupport::CutSession<SetupListTest>;

// The server deleted the entry and the connection died before its answer came: one box says
// it may have been stored, and the entry has left the list, the others untouched.
TEST_P(SetupListCut, AnEntryDeletedWithTheCutIsToldOnceAndLeavesTheList) {
    Open();
    ChooseList(3);
    int gone = f->DB2["Item_Id"].asInteger();
    int others = Int("SELECT COUNT(*) FROM Lists WHERE List_Id <> 3");
    // The server receives and runs the DELETE, and the connection is cut after its answer, before
    // the client reads it.
    proxy->CutAfterAnswerTo("DELETE FROM Lists");
    harness.Click(*f->btnDel);
    harness.AnswerDialog(web::mrYes);
    ASSERT_TRUE(proxy->Cut());
    // One box is shown, the dataset is back in Browse without the entry, and only that entry has
    // left the table.
    EXPECT_EQ(harness.Messages(), testsupport::kMaybeStoredListEntry);
    EXPECT_EQ(f->DB2.state(), db::DataSetState::Browse);
    EXPECT_EQ(f->DB2.recordCount(), 8);
    for (int r = 0; r < f->DB2.recordCount(); ++r) EXPECT_NE(f->DB2.valueAt(r, "Item_Id").toInt(), gone);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Lists WHERE List_Id = 3 AND Item_Id = " + std::to_string(gone)), 0);
    EXPECT_EQ(Entries(3), 8);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Lists WHERE List_Id <> 3"), others);
}

// Only Postgres is instantiated, because the cut is made between the session and a Postgres
// server.
INSTANTIATE_TEST_SUITE_P(Engines, SetupListCut, ::testing::Values(db::Engine::Postgres), testsupport::EngineName);

}  // namespace
