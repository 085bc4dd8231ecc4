/*
 * Checks the floor plan's pure rules (label placement, drag snapping, drop clamping, tile
 * arrangement, type ordering, hint panels and menu enabling) with fixed numbers. It then runs the
 * table menu actions against a database on both engines. The database tests build types, units,
 * bills and vouchers through the fixture helpers, read a tile with Tile, call PerformTableMenuItem
 * or DeleteTableRows, and compare both the returned action and the stored rows. The tile is passed
 * by reference and updated by each action, so later steps in a test act on the state earlier steps
 * left behind.
 */
#include "restaurant/Master_Layout_Rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/PostScope.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

TEST(FloorRules, PlacementDragAndClamp) {
    // Widths 37 and 35 give the same point, so both roundings of half the width are covered.
    EXPECT_EQ(CaptionLabelPosition(100, 10, 37), (TPoint{106, 60}));
    EXPECT_EQ(CaptionLabelPosition(100, 10, 35), (TPoint{106, 60}));  // 17.5 rounds to 18
    // The expected points fit origin plus pointer minus grab offset, cut to a multiple of 24: 48 +
    // 40 - 10 = 78 gives 72, and below, 30 + 0 - 5 = 25 gives 24.
    EXPECT_EQ(SnapDraggedTile({48, 48}, {40, 10}, {10, 10}), (TPoint{72, 48}));
    EXPECT_EQ(SnapDraggedTile({10, 30}, {0, 0}, {20, 5}), (TPoint{0, 24}));  // -10 truncates to 0

    // Each case pushes one coordinate past one side of a 640 by 480 area while the other stays
    // inside: left and top stop at 5, while the right keeps 84 and the bottom 93 pixels clear.
    struct Case {
        TPoint in;
        TPoint out;
    } cases[] = {{{3, 50}, {5, 50}}, {{50, -20}, {50, 5}}, {{700, 50}, {640 - 84, 50}}, {{50, 470}, {50, 480 - 93}}};
    for (auto& c : cases) EXPECT_EQ(ClampDroppedTile(c.in, 640, 480), c.out);
}

TEST(FloorRules, ArrangementRowsAndColumns) {
    // Twenty equal tiles with no key fill an area 500 wide.
    std::vector<TArrangeItem> items(20, TArrangeItem{37, ""});
    auto corners = ArrangePositions(items, 500, false);
    ASSERT_EQ(corners.size(), 20u);
    // Columns step 88 from a margin of 4 and rows step 97, so tile 6 lands at x 92 and y 101; the
    // expected corners hold five tiles per row.
    const int xs[] = {4, 92, 180, 268, 356};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(corners[i].X, xs[i % 5]) << i;
        EXPECT_EQ(corners[i].Y, 4 + 97 * (i / 5)) << i;
    }
    // A wide label pushes its tile right by half its overhang; a new key starts a row.
    auto mixed = ArrangePositions({{37, "A"}, {104, "A"}, {37, "B"}}, 1000, true);
    EXPECT_EQ(mixed[0], (TPoint{4, 4}));
    // The wide tile sits at 102 where a plain one would sit at 92, and the third tile, with key B,
    // opens the second row at y 4 + 97 = 101.
    EXPECT_EQ(mixed[1], (TPoint{102, 4}));
    EXPECT_EQ(mixed[2], (TPoint{4, 101}));
}

TEST(FloorRules, ArrangeByTypeGroupsTypeNames) {
    TTileState a, b, c;
    a.TileUnitId = 3;
    a.TileStaticInfo.UnitType_Name_E = "Table";
    b.TileUnitId = 1;
    b.TileStaticInfo.UnitType_Name_E = "Corner";
    c.TileUnitId = 2;
    c.TileStaticInfo.UnitType_Name_E = "Table";
    // The result holds input indexes: Corner (index 1) comes first, then the Tables in unit id
    // order, id 2 (index 2) before id 3 (index 0).
    auto order = ArrangeOrderByType({&a, &b, &c}, false);
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0}));
}

TEST(FloorRules, HintContentsAndHeight) {
    TTileState busy;
    // Only the status texts, bill number and amounts are set; the Arabic text is stored beside the
    // English one.
    busy.TileStatus.Status_ID = kStatusBusy;
    busy.TileStatus.Texts.Set(Status_Hint_1_e, "Status : Busy");
    busy.TileStatus.Texts.Set(Status_Hint_1_a, "الحالة : مشغول");
    busy.TileBill.Bill_id = 12;
    busy.TileBill.Total_Cost = db::Money::fromText("90");
    busy.TileBill.Credits = db::Money::fromText("25.125");
    busy.TileBill.Dues = db::Money::fromText("64.875");
    THintContent h = FillHint(busy, false);
    EXPECT_EQ(h.Lines[0], "Status : Busy");
    EXPECT_EQ(h.BillID, "12");
    EXPECT_EQ(h.TotalCost, "90.00");
    // The total gains two decimals while credits keep their third, so amounts are not cut to two
    // places.
    EXPECT_EQ(h.Credits, "25.125");
    // A busy tile shows the bill box but no table box or title, and only the first hint line has
    // text.
    EXPECT_TRUE(h.ShowBillBox);
    EXPECT_FALSE(h.ShowTableBox);
    EXPECT_FALSE(h.ShowTitle);
    EXPECT_EQ(h.ShowLine, (std::array<bool, 3>{true, false, false}));
    // The height drops each hidden part: the title, the table box and the two empty lines.
    EXPECT_EQ(h.Height, kHintPanelHeight - kHintTitleHeight - kHintTableBoxHeight - 2 * kHintLineHeight);
    // Passing true asks for the Arabic text.
    EXPECT_EQ(FillHint(busy, true).Lines[0], "الحالة : مشغول");

    TTileState free;
    free.TileStatus.Status_ID = kStatusFree;
    free.TileStaticInfo.Seat_Count = 4;
    // A free tile with no status text shows the table box with the seat count instead of the bill.
    h = FillHint(free, false);
    EXPECT_TRUE(h.ShowTableBox);
    EXPECT_FALSE(h.ShowBillBox);
    EXPECT_EQ(h.SeatCount, "4");
    // Here all three lines and the bill box are taken off.
    EXPECT_EQ(h.Height, kHintPanelHeight - kHintTitleHeight - kHintBillBoxHeight - 3 * kHintLineHeight);

    // Near the top left the hint sits 48 pixels right of and below the point; near the bottom
    // right of an 800 by 600 area it is placed up and left of it instead.
    EXPECT_EQ(PlaceHint({100, 100}, 200, 300, 800, 600), (TPoint{148, 148}));
    EXPECT_EQ(PlaceHint({500, 400}, 200, 300, 800, 600), (TPoint{300, 100}));
}

TEST(FloorRules, MenuEnablingPerState) {
    struct Case {
        const char* name;
        int status;
        bool closed, paid;
        const char* dues;
        const char* enabled;  // one letter per item in menu order: 1 enabled, 0 disabled
    };
    // The status numbers follow the case names: 0 free, 1 preparing, 2 busy, and 255 enables no
    // item; the busy rows differ by closed, paid and dues.
    const Case cases[] = {
        {"free", 0, false, false, "0", "100000111"},
        {"preparing", 1, false, false, "0", "000001111"},
        {"busy open with dues", 2, false, false, "15", "011110000"},
        {"busy closed, dues 0", 2, true, false, "0", "010010000"},
        {"busy closed and paid, overpaid", 2, true, true, "-20", "010100000"},
        {"not computed", 255, false, false, "0", "000000000"},
    };
    for (const Case& c : cases) {
        TTileState t;
        t.TileStatus.Status_ID = static_cast<std::uint8_t>(c.status);
        t.TileBill.IsClosed = c.closed;
        t.TileBill.Paid = c.paid;
        t.TileBill.Dues = db::Money::fromText(c.dues);
        auto enabled = TableMenuEnabling(t);
        std::string got;
        // The flags become one string so a failing row shows its whole pattern next to its name.
        for (bool e : enabled) got += e ? '1' : '0';
        EXPECT_EQ(got, c.enabled) << c.name;
    }
}

class FloorMenuDb : public FloorDbTest {
protected:
    // Unit type 1 gives every test of this fixture a type for its tables; setup stops before
    // adding it when IsSkipped reports true.
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 3);
    }
};

TEST_P(FloorMenuDb, CloseThenPaidThenFree) {
    // Table 7 starts busy (status 2) on bill 30 of 40.
    AddUnit("7", 1, 2, 30);
    AddBill(30, 7, "40");
    TTileState t = Tile(7);
    // Paid is refused while the bill is open, and the unit stays busy.
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::Paid), TTableAction::Nothing);  // not closed yet
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 2);

    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::CloseBill), TTableAction::Refreshed);
    EXPECT_TRUE(t.TileBill.IsClosed);
    // Closing alone is not enough; dues of 40 still refuse Paid.
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::Paid), TTableAction::Nothing);  // dues 40 remain

    AddVoucher(0, 1, 30, "40", "0");
    // A voucher of 40 credits settles the bill, so Payments has nothing to open.
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::Payments), TTableAction::Nothing);  // dues now 0
    // Paying moves the table to preparing (1), not free, and unlinks the bill: 0 in Units, -1 on
    // the tile.
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::Paid), TTableAction::Refreshed);
    EXPECT_EQ(Int("SELECT Paid FROM Bill WHERE Bill_id = 30"), 1);
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 1);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units"), 0);
    EXPECT_EQ(t.TileStatus.Status_ID, 1);
    EXPECT_EQ(t.TileBill.Bill_id, -1);
    EXPECT_EQ(Int("SELECT ActualStatus_ID FROM CurrentUnitsInfo WHERE Unit_id = 7"), 1);

    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::ChangeToFree), TTableAction::Refreshed);
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 0);
    EXPECT_EQ(t.TileStatus.Status_ID, 0);
    // Asking for the state the table already has returns Nothing.
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::ChangeToFree), TTableAction::Nothing);
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::ChangeToPreparing), TTableAction::Refreshed);
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 1);
}

// "Paid" stores the paid bill, the freed table and its published state in one commit; when
// one write fails, none of them is kept and the tile shows what the database holds.
TEST_P(FloorMenuDb, PaidIsStoredWholeOrNotAtAll) {
    AddUnit("7", 1, 2, 30);
    AddBill(30, 7, "40");
    AddVoucher(0, 1, 30, "40", "0");
    TTileState t = Tile(7);
    ASSERT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::CloseBill), TTableAction::Refreshed);

    // The copy keeps the real session but makes any statement starting with "Update Units" report
    // failure without running it; rfind at position 0 is a prefix test.
    TTableDb failing = Db();
    failing.Exec = [&](const std::string& sql) { return sql.rfind("Update Units", 0) != 0 && Session().Exec(sql); };
    EXPECT_EQ(PerformTableMenuItem(failing, t, TTableMenuItem::Paid), TTableAction::NotStored);
    // Bill, unit and tile keep their busy state after NotStored, so none of the action's earlier
    // writes was kept.
    EXPECT_EQ(Int("SELECT Paid FROM Bill WHERE Bill_id = 30"), 0);
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 2);
    EXPECT_EQ(t.TileStatus.Status_ID, 2);
    EXPECT_EQ(t.TileBill.Bill_id, 30);

    int commits = 0;
    // Counts COMMIT statements to prove the paid bill, the freed table and the published state go
    // out in one commit.
    Session().Connection()->setStatementRecorder([&](const std::string& sql) { commits += sql == "COMMIT"; });
    EXPECT_EQ(PerformTableMenuItem(Db(), t, TTableMenuItem::Paid), TTableAction::Refreshed);
    // The recorder captures the local counter by reference, so it is cleared before the test goes
    // on.
    Session().Connection()->setStatementRecorder({});
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Int("SELECT Paid FROM Bill WHERE Bill_id = 30"), 1);
    EXPECT_EQ(Int("SELECT Status_id FROM Units"), 1);
    EXPECT_EQ(Int("SELECT ActualStatus_ID FROM CurrentUnitsInfo WHERE Unit_id = 7"), 1);
}

// A table action finds the bill's credits changed (a third session's voucher) once it holds the
// bill's row, and settles them; a payment in another session holds the numbering lock and then
// writes the bill. Settling takes the bill's row, not the numbering lock, so neither waits for
// the other in a circle, which PostgreSQL breaks by failing one of the two saves.
TEST_P(FloorMenuDb, ATableActionAndAPaymentOfTheSameBillAtOnceBothSave) {
    if (!isPg()) GTEST_SKIP() << "SQLite has one write lock for every save";
    AddUnit("7", 1, 2, 30);
    AddBill(30, 7, "40");
    // Credits of 0 and dues of 40 give the voucher inserted later something to change.
    conn->execute("UPDATE Bill SET Credits = 0, Dues = 40 WHERE Bill_id = 30");  // settled until the voucher
    TTileState t = Tile(7);
    auto payment = open(), third = open();
    // When the action issues its close of the bill, a third session inserts a voucher of 40, so
    // the credits change while the action runs.
    Session().Connection()->setStatementRecorder([&](const std::string& sql) {
        if (sql.rfind("Update Bill Set IsClosed", 0) == 0)
            third->execute(
                "INSERT INTO Vouchers (Voucher_type, Voucher_id, Bill_id, Credits, Debits, Deleted) "
                "VALUES (0, 1, 30, 40, 0, 0)");
    });
    std::thread action;
    TTableAction done = TTableAction::Nothing;
    std::string failed;
    try {
        // The action thread starts inside the payment's scope, and the payment writes the bill
        // only after the pause.
        db::PostScope::run(*payment, [&] {
            action = std::thread([&] {
                try {
                    done = PerformTableMenuItem(Db(), t, TTableMenuItem::CloseBill);
                } catch (const std::exception& e) {
                    failed = e.what();
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the action settles meanwhile
            payment->execute("Update Bill set Voucher_id = 1 Where Bill_ID = 30");
        });
    } catch (const std::exception& e) {
        failed += e.what();
    }
    // The thread is joined on every path, since destroying a joinable std::thread calls
    // std::terminate.
    action.join();
    Session().Connection()->setStatementRecorder({});
    // Errors from both sides gather in failed, so an empty string means neither save was refused.
    EXPECT_EQ(failed, "");
    EXPECT_EQ(done, TTableAction::Refreshed);
    EXPECT_EQ(Int("SELECT IsClosed FROM Bill WHERE Bill_id = 30"), 1);
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 30"), 1);
    // Credits of 40 show the action settled the voucher into the bill.
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 30"), M("40"));
}

TEST_P(FloorMenuDb, ActionsThatOpenFormsFollowTheRefreshedState) {
    AddUnit("1", 1, 0);
    AddUnit("2", 1, 2, 31);
    AddBill(31, 2, "50");
    AddVoucher(0, 1, 31, "70", "0");
    TTileState free = Tile(1), busy = Tile(2);
    // A free table opens a new bill and can be edited, but has no bill to open.
    EXPECT_EQ(PerformTableMenuItem(Db(), free, TTableMenuItem::RestBill), TTableAction::OpenBill);
    EXPECT_EQ(PerformTableMenuItem(Db(), free, TTableMenuItem::Edit), TTableAction::EditTable);
    EXPECT_EQ(PerformTableMenuItem(Db(), free, TTableMenuItem::OpenBill), TTableAction::Nothing);
    // Credits of 70 against a bill of 50 leave money to pay back, so Payments asks for an outlay.
    EXPECT_EQ(PerformTableMenuItem(Db(), busy, TTableMenuItem::Payments), TTableAction::OutlayVoucher);
    conn->execute(
        "INSERT INTO Vouchers (Voucher_type, Voucher_id, Bill_id, Credits, Debits, Deleted) "
        "VALUES (1, 1, 31, 0, 30, 0)");
    // A debit of 30 leaves 40 against 50, so Payments now asks to collect.
    EXPECT_EQ(PerformTableMenuItem(Db(), busy, TTableMenuItem::Payments), TTableAction::CollectVoucher);
    // Another session made the free table busy: its menu follows the database, and a new bill
    // asked for there is that session's bill.
    AddBill(32, 1, "5");
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 32 WHERE Unit_id = '1'");
    // The tile still says free, yet the action reads the database and returns OpenTakenBill for
    // bill 32; deleting the now busy table gives Nothing.
    EXPECT_EQ(PerformTableMenuItem(Db(), free, TTableMenuItem::RestBill), TTableAction::OpenTakenBill);
    EXPECT_EQ(PerformTableMenuItem(Db(), free, TTableMenuItem::Delete), TTableAction::Nothing);
}

TEST_P(FloorMenuDb, DeleteRechecksTheStateAfterTheAnswer) {
    AddUnit("4", 1, 0);
    AddUnit("5", 1, 1);
    TTileState four = Tile(4), five = Tile(5);
    // Free (0) and preparing (1) tables both ask for confirmation.
    EXPECT_EQ(PerformTableMenuItem(Db(), four, TTableMenuItem::Delete), TTableAction::ConfirmDelete);
    EXPECT_EQ(PerformTableMenuItem(Db(), five, TTableMenuItem::Delete), TTableAction::ConfirmDelete);
    // Between the question and the answer table 4 became busy in another session.
    AddBill(33, 4, "12");
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 33 WHERE Unit_id = '4'");
    // DeleteTableRows reads the state again, so the table made busy in the meantime is refused.
    EXPECT_EQ(DeleteTableRows(Db(), four), TTableDeletion::Refused);
    EXPECT_EQ(DeleteTableRows(Db(), five), TTableDeletion::Deleted);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units"), 1);
    // The deleted table's row in CurrentUnitsInfo goes with its unit.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo WHERE Unit_id = 5"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM UserUnitLocation WHERE Unit_id = 5"), 1);  // left in place
}

// Instantiates the fixture's tests for each engine; the concurrency test skips itself unless the
// engine is PostgreSQL.
TORVANE_BOTH_ENGINES(FloorMenuDb);

}  // namespace
