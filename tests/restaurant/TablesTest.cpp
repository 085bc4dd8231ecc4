/*
 * Tests the table and table-type forms through a session harness: the icon picker's grid geometry,
 * adding and validating tables, and choosing a type by search. It also covers keeping the number
 * of a table with an open bill, naming, picking icons for and deleting types, refused seat counts,
 * permission checks on the first edit, and a picker that stops at a missing icon file. The fixture
 * builds a program folder of copied icons, points the module's AppFolder at it, and adds two types
 * and ten tables, the tenth of type 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "restaurant/Select_Unit_Image.h"
#include "restaurant/Table_Icons.h"
#include "restaurant/Tables_List.h"
#include "restaurant/Tables_Types.h"
#include "tests/restaurant/SessionFixture.h"

namespace fs = std::filesystem;

namespace {

// The cells form rows of 8 on a 52-pixel pitch, starting at 4, and the marker sits 4 pixels up and
// to the left of its cell. Icon 20 lies at index 19, column 3 of row 2, so x = 4 + 3·52 = 160, y =
// 4 + 2·52 = 108, and the marker is at (156, 104).
TEST(TableIconLayout, PickerGridAndMarkerPositions) {
    struct Case {
        int number, x, y, markerLeft, markerTop;
    } cases[] = {
        {1, 4, 4, 0, 0},
        {8, 368, 4, 364, 0},
        {9, 4, 56, 0, 52},
        {20, 160, 108, 156, 104},
    };
    for (const auto& c : cases) {
        int x = 0, y = 0, left = 0, top = 0;
        IconCellPosition(c.number, x, y);
        IconMarkerPosition(c.number, left, top);
        EXPECT_EQ((std::vector<int>{x, y, left, top}), (std::vector<int>{c.x, c.y, c.markerLeft, c.markerTop}))
            << c.number;
    }
    int left = -1, top = -1;
    // Icon 0 places the marker as for icon 1, at (0, 0).
    IconMarkerPosition(0, left, top);  // no icon yet: the first one
    EXPECT_EQ(left + top, 0);
}

// A program folder with 20 icons in the picker's set and 8 large ones.
class TablesForms : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        const fs::path icon = testsupport::SourceDir() / "resources/files/Graphics/Rent/Table_01.ico";
        // Rent holds the picker's 20 icons and Large holds 8, all copies of one file, named with
        // two-digit numbers.
        for (const auto& [set, count] : {std::pair{"Rent", 20}, std::pair{"Large", 8}}) {
            fs::create_directories(program.path() / "files/Graphics" / set);
            for (int i = 1; i <= count; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "Table_%02d.ico", i);
                fs::copy_file(icon, program.path() / "files/Graphics" / set / name);
            }
        }
        module->AppFolder = program.path().string() + "/";
        AddType(1, "صالة", "Hall", 4, 3);
        AddType(2, "ركن", "Corner", 2, 0);
        for (int i = 1; i <= 10; ++i) AddUnit(std::to_string(i), i == 10 ? 2 : 1, 0);
    }
    // Runs the form's show call inside the harness and returns the window it opened, or null if
    // none opened.
    TTablesList* Tables(int unit = 0) {
        harness.Run([&] { ShowTablesList(unit); });
        return harness.Window<TTablesList>();
    }
    TTablesTypes* Types() {
        harness.Run([&] { ShowTablesTypes(0); });
        return harness.Window<TTablesTypes>();
    }
    testsupport::TempDir program;
};

TEST_P(TablesForms, NewTableTakesTheNextNumberAndNeedsAType) {
    TTablesList* f = Tables();
    ASSERT_NE(f, nullptr);
    harness.Click(*f->btnAdd_DB);
    // Numbers are text ("9" is the highest as text) but a new table follows 10.
    EXPECT_EQ(f->xUnit_id->Text(), "11");
    harness.Click(*f->btnSave_DB);
    auto rs = conn->query("SELECT Unit_type, Status_id, Gx, Gy, User_id FROM Units WHERE Unit_id = '11'");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
    EXPECT_EQ(rs.rows[0][1].toInt(), 0);
    // The new row gets type 1, status 0, user 7 and a position whose coordinates add up to 20.
    EXPECT_EQ(rs.rows[0][2].toInt() + rs.rows[0][3].toInt(), 20);
    EXPECT_EQ(rs.rows[0][4].toInt(), 7);

    // A missing type (0) is refused first. Letters, empty text and negative numbers are refused as
    // incorrect numbers. None of these adds a row, so the count stays at the ten fixture tables
    // plus table 11.
    struct Case {
        const char* number;
        int type;
        const char* message;
    } refused[] = {
        {"12", 0, "Please select Table type."},
        {"A1", 1, "Incorrect table number"},
        {"", 1, "Incorrect table number"},
        {"-3", 1, "Incorrect table number"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.number);
        harness.Click(*f->btnAdd_DB);
        harness.Type(*f->xUnit_id, c.number);
        harness.Run([&] { f->DB["Unit_type"].setAsInteger(c.type); });
        harness.Click(*f->btnSave_DB);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.message});
        harness.Click(*f->btnCancel_DB);
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units"), 11);
}

TEST_P(TablesForms, TypeIsChosenFromTheSearchAndShowsItsPicture) {
    TTablesList* f = Tables(10);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DB["Unit_id"].asString(), "10");
    EXPECT_EQ(f->xUnitTypeName->Caption().en, "Corner");
    // The Corner type has image 0, which is shown as icon 1 from the Large folder.
    EXPECT_EQ(f->Img->Url(), "/files/Graphics/Large/Table_01.ico");  // icon 0 reads as 1
    harness.Click(*f->btnType);
    auto* search = harness.Window<TGeneralSearch>();
    ASSERT_NE(search, nullptr);
    // Only one type name matches "hal". Pressing OK sets the type without any message and swaps
    // the picture to the Hall type's image 3.
    harness.Type(*search->edtSearch, "hal");
    ASSERT_EQ(search->GValueList->RowCount(), 1);
    harness.Click(*search->btnOk);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(f->xUnitTypeName->Caption().en, "Hall");
    EXPECT_EQ(f->Img->Url(), "/files/Graphics/Large/Table_03.ico");
    harness.Click(*f->btnSave_DB);
    EXPECT_EQ(Int("SELECT Unit_type FROM Units WHERE Unit_id = '10'"), 1);
    EXPECT_EQ(f->DB["UnitTypeNameE"].asString(), "Hall");
}

TEST_P(TablesForms, ATableWithAnOpenBillKeepsItsNumber) {
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 40 WHERE Unit_id = '3'");
    TTablesList* f = Tables(3);
    ASSERT_NE(f, nullptr);
    // Changing the number of a table with an open bill is refused at Save. After Cancel, other
    // fields of the same table still save.
    harness.Type(*f->xUnit_id, "30");
    harness.Click(*f->btnSave_DB);
    EXPECT_EQ(harness.Messages(),
              std::vector<std::string>{"The number of a table with an open bill cannot be changed"});
    harness.Click(*f->btnCancel_DB);
    harness.Type(*f->xRemarks, "by the window");
    harness.Click(*f->btnSave_DB);
    EXPECT_EQ(Value("SELECT Remarks FROM Units WHERE Unit_id = '3'").toString(), "by the window");

    // A rights entry for this form whose later flags are all false makes Add refuse with a message
    // and leaves the dataset in Browse.
    module->UserRightsArray.push_back(TzSecUsersFormPreviliges{"Tables_List", "", "", true, false, false, false});
    harness.Click(*f->btnAdd_DB);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"You do not have permission to do this task"});
    EXPECT_EQ(f->DB.state(), db::DataSetState::Browse);
}

TEST_P(TablesForms, TypesNamesIconsAndDeletion) {
    TTablesTypes* f = Types();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->img1->Url(), "/files/Graphics/Rent/Table_03.ico");
    harness.Click(*f->btnAdd_DB);
    // A new type takes the next id, 3, and cannot be saved without a name.
    EXPECT_EQ(f->xUnit_type->Text(), "3");
    harness.Click(*f->btnSave_DB);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"You must Enter Table Name"});
    harness.Type(*f->xName_e, "Terrace");
    harness.Click(*f->btnImage);
    auto* picker = harness.Window<TSelectUniTUNIImage>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->Images.size(), 20u);
    // With 20 icons on 8 per row, index 19 lies on the third row, at top 4 + 2·52 = 108.
    EXPECT_EQ(picker->Images[19]->Top(), 108);  // three rows: 8, 8, 4
    EXPECT_EQ(picker->Marker->Left(), 0);       // on the new type's icon 1
    harness.Click(*picker->Images[10]);
    // Index 10 is icon 11, column 2 of row 1, so the marker sits at (108 − 4, 56 − 4) = (104, 52).
    // The chosen number is saved as Image_id 11.
    EXPECT_EQ(picker->Marker->Left() * 1000 + picker->Marker->Top(), 104 * 1000 + 52);
    harness.Click(*picker->btnOk);
    harness.Click(*f->btnSave_DB);
    auto rs = conn->query("SELECT Name_a, Name_e, Image_id FROM UnitTypes WHERE Unit_type = 3");
    ASSERT_EQ(rs.rows.size(), 1u);
    // Name_a holds the typed English name as well.
    EXPECT_EQ(rs.rows[0][0].toString(), "Terrace");
    EXPECT_EQ(rs.rows[0][2].toInt(), 11);
    EXPECT_EQ(f->DB["Unit_type"].asInteger(), 3);  // back on the saved type

    // Deleting type 2, still used by table 10, gives no message but keeps the row. Unused type 3
    // is removed.
    for (int type : {2, 3}) {  // tables use type 2
        harness.Run([&] { f->DB.locate("Unit_type", db::Variant(type)); });
        harness.Click(*f->btnDel_DB);
        harness.AnswerDialog(web::mrYes);
    }
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM UnitTypes WHERE Unit_type = 2"), 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM UnitTypes WHERE Unit_type = 3"), 0);
}

// A seat count that is no whole number keeps its text, drawn as refused, and holds Save; Cancel
// and Exit, pressed by finger, discard it, and the window opened again shows the stored count.
TEST_P(TablesForms, ARefusedSeatCountIsDiscardedByCancelOrExit) {
    TTablesTypes* f = Types();
    ASSERT_NE(f, nullptr);
    const std::string seats = "SELECT Seat_Count FROM UnitTypes WHERE Unit_type = 1";
    const std::string stored = f->xSeat_Count->Text();
    ASSERT_EQ(stored, Value(seats).toString());
    for (bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "Exit" : "Cancel");
        // "1.5" is refused at Save with one message and the field is marked refused. Cancel, or
        // Exit followed by reopening the window, brings back the stored count with the mark
        // cleared.
        harness.Type(*f->xSeat_Count, "1.5");
        harness.Click(*f->btnSave_DB);
        EXPECT_EQ(harness.Messages().size(), 1u);
        EXPECT_TRUE(f->xSeat_Count->Props().value("refused", false));
        harness.Click(exit ? *f->btnExit : *f->btnCancel_DB);
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
        if (exit) {
            EXPECT_FALSE(f->Showing());
            f = Types();
            ASSERT_NE(f, nullptr);
        }
        EXPECT_EQ(f->xSeat_Count->Text(), stored);
        EXPECT_FALSE(f->xSeat_Count->Props().value("refused", true));
    }
    // A whole number then saves with no message.
    harness.Type(*f->xSeat_Count, "6");
    harness.Click(*f->btnSave_DB);
    EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
    EXPECT_EQ(Int(seats), 6);
}

// The first key typed into a stored type's name puts the type into edit state, so Save is
// enabled while the user types, and one press stores the name. A user without the right to edit
// is told once: the name shows the stored one again and takes no typing until the type is shown
// anew.
TEST_P(TablesForms, TheFirstKeyEnablesSaveOrTellsTheMissingRightOnce) {
    TTablesTypes* f = Types();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->btnSave_DB->Enabled());
    // The "edit" event stands for the first key typed, which puts the dataset into edit state and
    // enables Save and Cancel.
    harness.Fire(*f->xName_e, "edit");
    EXPECT_TRUE(f->btnSave_DB->Enabled());
    EXPECT_TRUE(f->btnCancel_DB->Enabled());
    harness.Type(*f->xName_e, "Big hall");
    harness.Click(*f->btnSave_DB);
    EXPECT_EQ(Value("SELECT Name_e FROM UnitTypes WHERE Unit_type = 1").toString(), "Big hall");
    EXPECT_FALSE(f->btnSave_DB->Enabled());

    // With this rights entry, the first key is answered by one message: the dataset stays in
    // Browse and the field turns read-only. The other name field raises its own message.
    module->UserRightsArray.push_back(TzSecUsersFormPreviliges{"Tables_Types", "", "", true, true, false, true});
    harness.Fire(*f->xName_e, "edit");
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"You do not have permission to do this task"});
    EXPECT_EQ(f->DB.state(), db::DataSetState::Browse);
    EXPECT_TRUE(f->xName_e->Props()["readOnly"]);
    harness.Fire(*f->xName_a, "edit");  // another field of the same type: its own attempt, its own box
    EXPECT_EQ(harness.Messages().size(), 1u);
    harness.Type(*f->xName_e, "Hacked");
    harness.Click(*f->btnSave_DB);
    EXPECT_TRUE(harness.Messages().empty());
    EXPECT_EQ(Value("SELECT Name_e FROM UnitTypes WHERE Unit_type = 1").toString(), "Big hall");
    // Moving to another type lifts the read-only mark, so typing there asks for the right again.
    harness.Run([&] { f->DB.next(); });
    EXPECT_FALSE(f->xName_e->Props()["readOnly"]) << "another type takes typing again (and asks again)";
}

TEST_P(TablesForms, AMissingIconEndsThePickerThere) {
    // Without icon 5, the picker keeps icons 1 to 4 and reports one error. The marker still lands
    // on the requested icon 3, at 104.
    fs::remove(program.path() / "files/Graphics/Rent/Table_05.ico");
    harness.Run([] { ShowSelectUnitImage(nullptr, 3); });
    auto* picker = harness.Window<TSelectUniTUNIImage>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Images.size(), 4u);
    ASSERT_EQ(harness.Messages().size(), 1u);
    EXPECT_EQ(harness.Messages()[0], "The action could not be completed. The details are in the server's log.");  // the missing file is named in the log
    EXPECT_EQ(picker->Marker->Left(), 104);  // on icon 3
}

TORVANE_BOTH_ENGINES(TablesForms);

}  // namespace
