/*
 * Tests the table-tile helpers: parsing table numbers, building captions and icon paths, and
 * copying tiles. Against a database fixture, it computes each table's status, publishes it to the
 * CurrentUnitsInfo cache, and refreshes a second session's tile from that cache. RecomputeTile
 * leaves both the tile and the cached row filled. RefreshTileIfChanged reloads only when the
 * cached row differs from the tile, and computes a missing row while the table still exists. Tile
 * positions are seeded per user from Units and then saved to UserUnitLocation. A last test checks
 * the sizes of the shipped icon pictures.
 */
#include "restaurant/Table_State.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/picture/Decode.h"
#include "tests/restaurant/FloorFixture.h"
#include "tests/support/TempDir.h"

namespace {

using floortest::FloorDbTest;

TEST(TableState, NumbersCaptionsAndIconPaths) {
    struct {
        const char* text;
        int number;
    } numbers[] = {{"7", 7}, {" 12 ", 12}, {"abc", 0}, {"", 0}, {"3a", 0}};
    for (auto& n : numbers) EXPECT_EQ(TableNumberFromText(n.text), n.number) << n.text;

    TTileState t;
    t.TileUnitId = 7;
    // The caption pads the unit number with two spaces on each side, so 7 becomes "  7  ".
    EXPECT_EQ(TileCaption(t), "  7  ");

    IconInfoRec icon;
    icon.FolderName = "Busy";
    icon.ImgID = 7;
    // ImgID is zero-padded to two digits (7 gives "Table_07") but is not cut (100 gives
    // "Table_100"), and a trailing slash on the folder is not doubled. An ImgID of 0 or an empty
    // folder name gives an empty path.
    EXPECT_EQ(TileIconPath("/opt/tv", icon), "/opt/tv/files/Graphics/Busy/Table_07.ico");
    icon.ImgID = 100;
    EXPECT_EQ(TileIconPath("/opt/tv/", icon), "/opt/tv/files/Graphics/Busy/Table_100.ico");
    icon.ImgID = 0;
    EXPECT_EQ(TileIconPath("/opt/tv", icon), "");
    icon.ImgID = 3;
    icon.FolderName.clear();
    EXPECT_EQ(TileIconPath("/opt/tv", icon), "");
}

TEST(TableState, CopyTileKeepsTheTargetsPositionAndClearsWithoutSource) {
    TTileState source, hint;
    source.TileUnitId = 4;
    source.TileIcon = {100, 200, 3, -1, "Busy", ""};
    source.TileStatus.Status_ID = 2;
    source.TileBill.Bill_id = 12;
    hint.TileIcon.GX = 76;
    hint.TileIcon.GY = 2;
    // Everything is taken from the source except the target's own icon position, so GX keeps the
    // hint's 76.
    CopyTile(hint, &source);
    EXPECT_EQ(hint.TileUnitId, 4);
    EXPECT_EQ(hint.TileIcon.FolderName, "Busy");
    EXPECT_EQ(hint.TileIcon.GX, 76);
    EXPECT_EQ(hint.TileBill.Bill_id, 12);
    // Without a source, the unit id drops to -1, the status to kStatusNone and the icon folder to
    // empty. The icon position and the bill stay.
    CopyTile(hint, nullptr);
    EXPECT_EQ(hint.TileUnitId, -1);
    EXPECT_EQ(hint.TileStatus.Status_ID, kStatusNone);
    EXPECT_EQ(hint.TileIcon.FolderName, "");
    EXPECT_EQ(hint.TileIcon.GY, 2);
    EXPECT_EQ(hint.TileBill.Bill_id, 12);  // the bill is left as it was
}

// Each type gets an id, an Arabic and an English name, a seat count and an image id. The Corner
// type's 6 and 7 reappear below as Seat_Count and ImgID.
class TableStateDb : public FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 3);
        AddType(2, "ركن", "Corner", 6, 7);
    }
    // The column name is pasted into the SQL, so only fixed column names from the tests are
    // passed.
    std::string Cache(int unit, const std::string& column) {
        return Value("SELECT " + column + " FROM CurrentUnitsInfo WHERE Unit_id = " + std::to_string(unit)).toString();
    }
};

TEST_P(TableStateDb, RecomputePublishesEachStatus) {
    AddUnit("1", 1, 0);
    AddUnit("2", 1, 1);
    // Table 3 is busy on bill 40, whose total of 90 has a voucher of 25 against it. Table 4 has
    // status 5, for which the published status is 255, with empty texts and no icon folder.
    AddUnit("3", 2, 2, 40);
    AddUnit("4", 1, 5);
    AddBill(40, 3, "90");
    AddVoucher(0, 1, 40, "25", "0");
    struct Expect {
        int unit;
        int status;
        const char* folder;
        const char* nameE;
        const char* hintA;
    };
    const Expect cases[] = {
        {1, 0, "Normal", "Available", "الحالة : متاح"},
        {2, 1, "NA", "Maintenance", "الحالة : تحت الصيانة"},
        {3, 2, "Busy", "Busy", "الحالة : مشغول"},
        {4, 255, "", "", ""},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.unit);
        TTileState t = Tile(e.unit);
        RecomputeTile(Db(), t);
        EXPECT_EQ(t.TileStatus.Status_ID, e.status);
        EXPECT_EQ(t.TileIcon.FolderName, e.folder);
        EXPECT_EQ(Cache(e.unit, "ActualStatus_ID"), std::to_string(e.status));
        EXPECT_EQ(Cache(e.unit, "Status_Name_e"), e.nameE);
        EXPECT_EQ(Cache(e.unit, "Status_Hint_1_a"), e.hintA);
        EXPECT_EQ(Cache(e.unit, "Status_Hint_2_e"), "");
        // Every publication is stamped with the fixture clock's date and minute.
        EXPECT_EQ(Cache(e.unit, "LastUpdate_Date"), "20260314");
        EXPECT_EQ(Cache(e.unit, "LastUpdate_Time"), "1000");
    }
    TTileState busy = Tile(3);
    RecomputeTile(Db(), busy);
    EXPECT_EQ(busy.TileStaticInfo.UnitType_Name_E, "Corner");
    // Tiles of the same status and type hold one copy of its texts, whatever session made them.
    TTileState again = Tile(3);
    bool deleted = false;
    RefreshTileIfChanged(Db(), again, deleted);
    EXPECT_EQ(&again.TileStatus.Texts.All(), &busy.TileStatus.Texts.All());
    EXPECT_EQ(&again.TileStaticInfo.UnitType_Name_A.str(), &busy.TileStaticInfo.UnitType_Name_A.str());
    EXPECT_EQ(busy.TileStaticInfo.Seat_Count, 6);
    EXPECT_EQ(busy.TileIcon.ImgID, 7);
    EXPECT_EQ(busy.TileBill.Bill_id, 40);
    // Dues are the bill total less the voucher credits: 90 − 25 = 65. They are both written to the
    // bill and kept on the tile.
    EXPECT_EQ(busy.TileBill.Dues, M("65"));
    EXPECT_EQ(Amount("SELECT Total_Cost FROM CurrentUnitsInfo WHERE Unit_id = 3"), M("90"));
    EXPECT_EQ(Amount("SELECT Credits FROM CurrentUnitsInfo WHERE Unit_id = 3"), M("25"));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 40"), M("65"));
}

// Type 77 does not exist, so the type names are empty, the seat count is 0, ImgID stays -1 and no
// icon path is built.
TEST_P(TableStateDb, TableWithDeletedTypeLoadsWithoutIcon) {
    AddUnit("9", 77, 0);
    TTileState t = Tile(9);
    RecomputeTile(Db(), t);
    EXPECT_EQ(t.TileStaticInfo.UnitType_Name_A, "");
    EXPECT_EQ(t.TileStaticInfo.Seat_Count, 0);
    EXPECT_EQ(t.TileIcon.ImgID, -1);
    EXPECT_EQ(TileIconPath("/p", t.TileIcon), "");
}

TEST_P(TableStateDb, PositionIsSeededPerUserThenSaved) {
    AddUnit("5", 1, 0, 0, 120, 240);
    TTileState t = Tile(5);
    // The first load for user 7 copies the table's Units position (120, 240) into a new
    // UserUnitLocation row for that user.
    LoadTile(Db(7), t);
    EXPECT_EQ(t.TilePosition.GX, 120);
    EXPECT_EQ(t.TilePosition.GY, 240);
    EXPECT_EQ(Int("SELECT Gx FROM UserUnitLocation WHERE User_id = 7 AND Unit_id = 5"), 120);

    t.TileIcon.GX = 48;
    t.TileIcon.GY = 72;
    // SyncTilePosition stores the icon's current GX/GY, not TilePosition, as this user's location.
    SyncTilePosition(Db(7), t);
    TTileState again = Tile(5);
    LoadTile(Db(7), again);
    EXPECT_EQ(again.TilePosition.GX, 48);
    EXPECT_EQ(again.TilePosition.GY, 72);
    TTileState otherUser = Tile(5);
    // User 8 has no row yet, so it gets its own copy seeded from Units. That makes two rows in
    // all, with user 7's saved position left untouched.
    LoadTile(Db(8), otherUser);
    EXPECT_EQ(otherUser.TilePosition.GX, 120);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM UserUnitLocation"), 2);
}

TEST_P(TableStateDb, SecondSessionSeesChangesThroughTheCache) {
    AddUnit("3", 1, 0);
    TTileState mine = Tile(3), theirs = Tile(3);
    RecomputeTile(Db(), mine);
    // The flag starts true to show that a successful refresh clears it.
    bool deleted = true;
    ASSERT_TRUE(RefreshTileIfChanged(OtherDb(), theirs, deleted));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(theirs.TileStatus.Status_ID, 0);
    EXPECT_EQ(theirs.TileIcon.FolderName, "Normal");
    EXPECT_EQ(theirs.TileStatus.Texts[Status_Name_e], "Available");

    // Unchanged cache: no reload, even though Units changed meanwhile.
    conn->execute("UPDATE Units SET Status_id = 1 WHERE Unit_id = '3'");
    // The refresh compares against the cache, not Units, so the Units change stays unseen until
    // some session recomputes and publishes.
    EXPECT_FALSE(RefreshTileIfChanged(OtherDb(), theirs, deleted));
    EXPECT_EQ(theirs.TileStatus.Status_ID, 0);

    // The same minute, another state: seen by status and totals.
    AddBill(8, 3, "30");
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 8 WHERE Unit_id = '3'");
    RecomputeTile(Db(), mine);
    // The stamp has not moved, since the clock is still on the same minute, so the change is found
    // by comparing status and totals. OldFolderName keeps the previous folder.
    ASSERT_TRUE(RefreshTileIfChanged(OtherDb(), theirs, deleted));
    EXPECT_EQ(theirs.TileStatus.Status_ID, 2);
    EXPECT_EQ(theirs.TileIcon.FolderName, "Busy");
    EXPECT_EQ(theirs.TileIcon.OldFolderName, "Normal");
    EXPECT_EQ(theirs.TileBill.Bill_id, 8);
    EXPECT_EQ(theirs.TileBill.Dues, M("30"));

    // A later minute with the same figures publishes nothing: the stamp stays, nobody reloads.
    SetClock(20260314, 1001);
    const auto writes = Session().Connection()->writeStatements();
    RecomputeTile(Db(), mine);
    EXPECT_EQ(Session().Connection()->writeStatements(), writes);
    EXPECT_EQ(mine.TileLastUpdate.Time, 1000);
    EXPECT_FALSE(RefreshTileIfChanged(OtherDb(), theirs, deleted));

    // Another figure in a later minute is published with the new stamp.
    conn->execute("UPDATE Bill SET Total_cost = 35 WHERE Bill_id = 8");
    RecomputeTile(Db(), mine);
    EXPECT_TRUE(RefreshTileIfChanged(OtherDb(), theirs, deleted));
    EXPECT_EQ(theirs.TileLastUpdate.Time, 1001);
    EXPECT_EQ(theirs.TileBill.Dues, M("35"));
}

TEST_P(TableStateDb, MissingCacheRowIsComputedWhileTheTableExists) {
    AddUnit("6", 1, 1);
    TTileState t = Tile(6);
    bool deleted = true;
    // With no cached row but an existing table, the refresh computes and publishes the row itself
    // and answers true.
    EXPECT_TRUE(RefreshTileIfChanged(Db(), t, deleted));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(t.TileStatus.Status_ID, 1);
    EXPECT_EQ(Cache(6, "ActualStatus_ID"), "1");

    conn->execute("DELETE FROM Units; DELETE FROM CurrentUnitsInfo");
    // Once both the table and its row are gone, the refresh answers false, sets deleted and leaves
    // the tile as it was.
    EXPECT_FALSE(RefreshTileIfChanged(Db(), t, deleted));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(t.TileStatus.Status_ID, 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo"), 0);
}

TEST_P(TableStateDb, TwoPublishersOfANewRowBothSucceed) {
    AddUnit("2", 1, 0);
    TTileState a = Tile(2), b = Tile(2);
    LoadTile(Db(), a);
    // Both sessions compute before either publishes, so both see no cached row. Session b is then
    // recomputed for status 1, with DBStatus_ID set by hand as if b had read the new Units value.
    ComputeTileStatus(Db(), a);
    LoadTile(OtherDb(), b);
    ComputeTileStatus(OtherDb(), b);
    conn->execute("UPDATE Units SET Status_id = 1");
    b.TileStatus.DBStatus_ID = 1;
    ComputeTileStatus(OtherDb(), b);
    PublishTileStatus(Db(), a);
    // The second publisher finds the row inserted by the first, and its status 1 ends up in the
    // single row.
    PublishTileStatus(OtherDb(), b);  // the row exists by now
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo"), 1);
    EXPECT_EQ(Cache(2, "ActualStatus_ID"), "1");
}

TEST_P(TableStateDb, TextsWithApostrophesArePublishedIntact) {
    AddUnit("4", 1, 0);
    TTileState t = Tile(4);
    LoadTile(Db(), t);
    t.TileStatus.Texts.Set(Status_Hint_2_e, "Mind the 'reserved' sign");
    PublishTileStatus(Db(), t);
    EXPECT_EQ(Cache(4, "Status_Hint_2_e"), "Mind the 'reserved' sign");
}

// Each table's statements are recorded separately. Every statement sent for the free table must
// also appear, in identical text, among the busy table's statements. Publishing never creates a
// UserUnitLocation row.
TEST_P(TableStateDb, APublicationReadsEveryTableWithTheSameStatementsAndWritesNoPosition) {
    AddUnit("1", 1, 0);
    AddUnit("2", 2, 2, 40);
    AddBill(40, 2, "90");
    AddVoucher(0, 1, 40, "25", "0");
    std::vector<std::vector<std::string>> sent(2);
    for (int unit : {1, 2}) {
        Session().Connection()->setStatementRecorder([&](const std::string& s) { sent[unit - 1].push_back(s); });
        PublishTable(Db(), unit);
    }
    Session().Connection()->setStatementRecorder({});
    EXPECT_EQ(Cache(2, "Credits"), "25");
    EXPECT_EQ(Cache(1, "ActualStatus_ID"), "0");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM UserUnitLocation"), 0);
    // The busy table also reads its bill and that bill's vouchers; what both read is sent alike,
    // so that the engine keeps it compiled.
    for (const std::string& s : sent[0])
        EXPECT_TRUE(std::find(sent[1].begin(), sent[1].end(), s) != sent[1].end()) << s;
}

TORVANE_BOTH_ENGINES(TableStateDb);

}  // namespace

namespace {

// Every status folder holds every drawn table icon, as a picture of the tile's size.
TEST(TableIcons, EachStatusFolderHoldsEveryIcon) {
    const std::string resources = (testsupport::SourceDir() / "resources").string();
    // Icons 1 to 8 are checked in every folder. Large icons are 96 pixels square and the rest 48.
    for (const char* folder : {"Normal", "NA", "Busy", "Rent", "Large"}) {
        for (int number = 1; number <= 8; ++number) {
            IconInfoRec icon;
            icon.FolderName = folder;
            icon.ImgID = number;
            picture::Image image = picture::LoadFile(TileIconPath(resources, icon));
            int size = std::string(folder) == "Large" ? 96 : 48;
            EXPECT_EQ(image.width(), size) << folder << number;
            EXPECT_EQ(image.height(), size) << folder << number;
        }
    }
    picture::Image frame = picture::LoadFile(resources + "/files/Graphics/SelectionFrame.png");
    EXPECT_EQ(frame.width(), 84);
    EXPECT_EQ(frame.height(), 93);
}

}  // namespace
