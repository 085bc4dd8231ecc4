/*
 * Drives the floor plan (TMasterLayout) against a seeded database and checks its tiles, panels,
 * menu, messages and writes. PlanHost is a form with a scroll box; its Build deletes any previous
 * plan and makes, sizes and loads a new one, so tiles fetched before a rebuild belong to the
 * deleted plan. The fixture seeds three tables of one type and a bill on the third. Through
 * SetFloorPlanServices it gives the plan user 7's database, its settings record and a delete check
 * that records what it was asked, and TearDown clears these services. Outages and lost connections
 * are made with TDbFault.
 */
#include "restaurant/Master_Layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/web/Harness.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Recalc_Lock.h"
#include "platform/os/Abort.h"
#include "tests/restaurant/DbFaults.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

class PlanHost : public web::Form {
public:
    PlanHost() : web::Form("PlanHost") { Scroll = new web::ScrollBox(this, "Scroll"); }
    web::ScrollBox* Scroll;
    TMasterLayout* Plan = nullptr;
    // Deleting the old plan first means each Build starts from a fresh load; 640 by 480 is the
    // area that drags are clamped to.
    void Build() {
        delete Plan;
        Plan = new TMasterLayout(Scroll);
        Plan->InitLayout(640, 480);
        Plan->LoadLayout();
    }
};

class FloorPlan : public FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 3);
        // Units 1, 2 and 3 get the third argument 0, 1 and 2 and lie 100 apart in x; the tests
        // read them as the Normal, NA and Busy tiles, the third tied to bill 50 of 45.
        AddUnit("1", 1, 0, 0, 100, 100);
        AddUnit("2", 1, 1, 0, 200, 100);
        AddUnit("3", 1, 2, 50, 300, 100);
        AddBill(50, 3, "45");
        // Positional services: user 7's database, the settings record by reference, and a delete
        // check that logs 'key:action' into asked and answers mayDelete; the empty entries stay
        // default.
        SetFloorPlanServices({[this] { return Db(7); },
                              [this]() -> TAppSetupDataRec& { return settings; },
                              {},
                              [this](const std::string& key, const std::string& action) {
                                  asked.push_back(key + ":" + action);
                                  return mayDelete;
                              },
                              {}});
        host = &harness.Open<PlanHost>();
    }
    void TearDown() override {
        // The services capture this, so they are cleared before the fixture goes away.
        SetFloorPlanServices({});
        FloorDbTest::TearDown();
    }
    // Returns the new plan; any TileOf reference taken earlier must be fetched again.
    TMasterLayout& Build() {
        harness.Run([&] { host->Build(); });
        return *host->Plan;
    }
    TVelaTable& TileOf(int unit) {
        TVelaTable* t = host->Plan->FindTableById(unit);
        EXPECT_NE(t, nullptr) << unit;
        return *t;
    }
    // One character per menu item in order, '1' when enabled: busy table 3 gives 011110000 and
    // free table 1 gives 100000111.
    std::string Enabled() {
        std::string s;
        for (auto* item : host->Plan->MenuItems) s += item->Enabled() ? '1' : '0';
        return s;
    }

    web::Harness harness;
    PlanHost* host = nullptr;
    TAppSetupDataRec settings;
    bool mayDelete = true;
    std::vector<std::string> asked;
};

TEST_P(FloorPlan, FirstLoadRecalculatesThenTheNextIsCached) {
    TMasterLayout& plan = Build();
    ASSERT_EQ(plan.Tiles.size(), 3u);
    // Captions are padded with two spaces on each side.
    EXPECT_EQ(TileOf(1).Caption(), "  1  ");
    EXPECT_EQ(TileOf(1).TileIcon.FolderName, "Normal");
    EXPECT_EQ(TileOf(2).TileIcon.FolderName, "NA");
    EXPECT_EQ(TileOf(3).TileIcon.FolderName, "Busy");
    EXPECT_EQ(TileOf(2).Left(), 200);
    EXPECT_EQ(plan.SelectedTile, &TileOf(1));
    EXPECT_EQ(settings.Recalc_EndDate, 20260314);
    EXPECT_EQ(ReadRecalcLock(Db()).EndTime, 1000);

    std::vector<std::string> sent;
    // Records every statement of the second build, which must not update any bill, since the first
    // load cached the tiles.
    Session().Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
    TMasterLayout& again = Build();
    Session().Connection()->setStatementRecorder({});
    EXPECT_EQ(again.Tiles.size(), 3u);
    EXPECT_EQ(TileOf(3).TileIcon.FolderName, "Busy");
    for (auto& s : sent) EXPECT_EQ(s.find("Update Bill"), std::string::npos) << s;
    EXPECT_TRUE(harness.Messages().empty());
}

// Reading the plan writes nothing once it holds what it shows: a cached load, a refresh of
// every tile and a menu opening leave the database as it was, and a full recalculation
// writes only the user's recalculation stamps.
TEST_P(FloorPlan, ReadingAnUnchangedPlanWritesNothing) {
    // A 20 credit on bill 50 of 45 leaves dues of 25, checked below on tile 3.
    AddVoucher(0, 1, 50, "20", "0");
    Build();
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 50"), M("20"));  // the first load stores them
    db::Connection& c = *Session().Connection();
    // writeStatements counts the writes so far; the cached build, the refreshes, the selection and
    // the menu state must add none.
    const auto before = c.writeStatements();
    Build();
    harness.Run([&] {
        for (int unit : {1, 2, 3}) host->Plan->RefreshTable(unit);
        host->Plan->SelectTable(&TileOf(3));
        host->Plan->UpdateMenuState();
    });
    EXPECT_EQ(c.writeStatements(), before);
    EXPECT_EQ(TileOf(3).TileBill.Dues, M("25"));

    // The two stamps alone, written for a scratch settings record, give the writes one
    // recalculation may make: if they take 2 writes, the count after RecalcAllTables is 4 over
    // before.
    TAppSetupDataRec scratch;
    MarkRecalcStart(Db(), scratch);
    MarkRecalcEnd(Db(), scratch);
    const auto stamps = c.writeStatements() - before;
    harness.Run([&] { host->Plan->RecalcAllTables(); });
    EXPECT_EQ(c.writeStatements() - before, 2 * stamps);
}

// The first load of a room writes every table's position and cache row in one commit; a
// later full recalculation of the published room begins no transaction at all.
TEST_P(FloorPlan, AFirstLoadCommitsOnceAndALaterRecalculationTakesNoLock) {
    std::vector<std::string> sent;
    Session().Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
    Build();
    auto starts = [](const std::string& s, const char* head) { return s.rfind(head, 0) == 0; };
    // first starts past the end, so the ASSERT_LT below fails when no location or cache insert was
    // sent.
    std::size_t first = sent.size(), last = 0;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (starts(sent[i], "Insert Into UserUnitLocation") || starts(sent[i], "Insert Into CurrentUnitsInfo")) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, sent.size());
    int begun = 0, committed = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // One BEGIN before the first insert and no COMMIT between the first and last insert: all
        // rows go in one transaction.
        if (starts(sent[i], "BEGIN") && i < first) ++begun;
        if (starts(sent[i], "COMMIT") && i > first && i < last) ++committed;
    }
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo"), 3);

    sent.clear();
    harness.Run([&] { host->Plan->RecalcAllTables(); });
    for (const std::string& s : sent) EXPECT_FALSE(starts(s, "BEGIN")) << s;
    Session().Connection()->setStatementRecorder({});
}

TEST_P(FloorPlan, ClockBehindTheLockIsReportedAndRecalculates) {
    TAppSetupDataRec other;
    // Another session of user 7 stamps the lock at 1100; the clock then goes back to 1000, behind
    // the lock's end.
    SetClock(20260314, 1100);
    MarkRecalcStart(OtherDb(7), other);
    MarkRecalcEnd(OtherDb(7), other);
    SetClock(20260314, 1000);
    TMasterLayout& plan = Build();
    EXPECT_EQ(plan.Tiles.size(), 3u);
    ASSERT_EQ(harness.Messages().size(), 1u);
    EXPECT_EQ(harness.Messages()[0], "System Data/Time Changed");
    // After telling the user once, the plan restarts the lock at the present clock, 1000.
    EXPECT_EQ(ReadRecalcLock(Db()).StartTime, 1000);
}

TEST_P(FloorPlan, LoadFailureShowsItsMessageAndLeavesThePlanEmpty) {
    // A database getter that returns a default TTableDb makes the load fail.
    SetFloorPlanServices({[] { return TTableDb{}; }, {}, {}, {}, {}});
    TMasterLayout& plan = Build();
    EXPECT_TRUE(plan.Tiles.empty());
    ASSERT_EQ(harness.Messages().size(), 1u);
    EXPECT_EQ(harness.Messages()[0], "Error while loading Tables,please restart the application");
}

// While the database cannot be reached the plan says so once in the session's language (the
// finder too, instead of calling the table incorrect) and loads by itself when it is back.
TEST_P(FloorPlan, ADatabaseOutageIsToldAndThePlanLoadsByItselfAfterwards) {
    billtest::TDbFault fault(*Session().Connection(), *conn);
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const std::vector<std::string> told{
            arabic ? "تعذر الوصول إلى قاعدة البيانات حالياً. سيتم تحميل الطاولات تلقائياً فور استجابتها."
                   : "The database cannot be reached at the moment. The tables are loaded by themselves as soon as "
                     "it answers."};
        harness.Run([&] { host->SetRightToLeft(arabic); });
        // The outage is armed with a large count, so it lasts through the build and the first
        // tick; each Messages check here sees only what was said since the previous one.
        fault.Arm(billtest::TFault::Unreachable, "", 0, 1000000);
        TMasterLayout& plan = Build();
        EXPECT_TRUE(plan.Tiles.empty());
        EXPECT_EQ(harness.Messages(), told);
        ASSERT_TRUE(plan.ReloadTimer->Enabled());
        harness.Tick(*plan.ReloadTimer);  // still down: nothing more is said
        EXPECT_TRUE(harness.Messages().empty());
        // While waiting, the finder aborts and repeats the outage message rather than reporting
        // the table as wrong.
        harness.Run([&] { EXPECT_THROW(plan.FindTableByText("1"), os::EAbort); });
        EXPECT_EQ(harness.Messages(), told);

        fault.Disarm();
        // Once disarmed, the next tick loads the three tiles without a message and stops the
        // timer.
        harness.Tick(*plan.ReloadTimer);
        EXPECT_TRUE(harness.Messages().empty());
        EXPECT_EQ(plan.Tiles.size(), 3u);
        EXPECT_FALSE(plan.ReloadTimer->Enabled());
        harness.Run([&] { EXPECT_EQ(plan.FindTableByText("1"), &TileOf(1)); });
    }
}

// A plan waiting for the database that then fails to load for another reason says so once and
// stops trying by itself: no box comes at every tick.
TEST_P(FloorPlan, AnotherFailureWhileWaitingForTheDatabaseEndsTheWaiting) {
    billtest::TDbFault fault(*Session().Connection(), *conn);
    fault.Arm(billtest::TFault::Unreachable, "", 0, 1000000);
    TMasterLayout& plan = Build();
    ASSERT_TRUE(plan.ReloadTimer->Enabled());
    EXPECT_EQ(harness.Messages().size(), 1u);  // the outage's

    // Switching to stopped writes while the timer waits: the tick fails for another reason, tells
    // the load-failure message and disables the timer.
    fault.Arm(billtest::TFault::WritesStopped, "", 0, 1000000);
    harness.Tick(*plan.ReloadTimer);
    EXPECT_EQ(harness.Messages(),
              std::vector<std::string>{"Error while loading Tables,please restart the application"});
    EXPECT_FALSE(plan.ReloadTimer->Enabled());
    EXPECT_TRUE(plan.Tiles.empty());
}

TEST_P(FloorPlan, DragSnapsClampsAndPersistsPerUser) {
    TMasterLayout& plan = Build();
    TVelaTable& one = TileOf(1);
    harness.Run([&] {
        plan.FormMouseDown(one, TMouseButton::Left, 10, 10);
        plan.FormMouseMove(&one, 40, 10);  // 100 + 30 = 130 -> 120
    });
    EXPECT_EQ(one.Left(), 120);
    // The caption follows the tile, and the selection box sits 4 to its left, at 116; mouse up
    // then stores Gx 120 for user 7.
    EXPECT_EQ(one.CaptionLeft(), 120);
    EXPECT_EQ(plan.Box->Left(), 116);
    harness.Run([&] { plan.FormMouseUp(one, TMouseButton::Left); });
    EXPECT_EQ(Int("SELECT Gx FROM UserUnitLocation WHERE User_id = 7 AND Unit_id = 1"), 120);

    TVelaTable& two = TileOf(2);
    harness.Run([&] {
        plan.FormMouseDown(two, TMouseButton::Left, 0, 0);
        // A move far left and down is clamped: left to 5, and top to 480 minus the selection box
        // height.
        plan.FormMouseMove(&two, -300, 1000);
        plan.FormMouseUp(two, TMouseButton::Left);
    });
    EXPECT_EQ(two.Left(), 5);
    EXPECT_EQ(two.Top(), 480 - kSelectionBoxHeight);

    // The rebuild reads each position back from user 7's rows.
    Build();
    EXPECT_EQ(TileOf(1).Left(), 120);
    EXPECT_EQ(TileOf(2).Left(), 5);

    // The settings record is held by reference, so the lock counts without a rebuild; the drag
    // leaves tile 1 at 120.
    settings.LockDesktop = true;
    // After the rebuild above, the plan and the tile are fetched afresh.
    TMasterLayout& locked = *host->Plan;
    TVelaTable& lockedOne = TileOf(1);
    harness.Run([&] {
        locked.FormMouseDown(lockedOne, TMouseButton::Left, 0, 0);
        locked.FormMouseMove(&lockedOne, 100, 0);
    });
    EXPECT_EQ(lockedOne.Left(), 120);
}

TEST_P(FloorPlan, PageEventsDragTilesAndOpenTheMenu) {
    TMasterLayout& plan = Build();
    TVelaTable& two = TileOf(2);
    EXPECT_EQ(two.DragGrid(), kDragGrid);
    harness.Fire(two, "mousedown", {{"button", 0}, {"x", 10}, {"y", 10}});
    EXPECT_TRUE(plan.HinTUniPanel->Visible());
    // The page dragged the tile on its grid and releases it past the left edge.
    harness.Fire(two, "mouseup", {{"button", 0}, {"x", 10}, {"y", 10}, {"left", 0}, {"top", 96}});
    // The page's left 0 becomes 5, the same least left as a clamped drag, and top 96 is kept; Gx 5
    // is stored for user 7.
    EXPECT_EQ(two.Left(), 5);
    EXPECT_EQ(two.Top(), 96);
    EXPECT_EQ(Int("SELECT Gx FROM UserUnitLocation WHERE User_id = 7 AND Unit_id = 2"), 5);

    // Button 2 is the right one: one popup opens, with the busy table's items enabled.
    harness.Fire(TileOf(3), "mousedown", {{"button", 2}, {"x", 1}, {"y", 1}});
    EXPECT_EQ(harness.CommandsOf("popup").size(), 1u);
    EXPECT_EQ(Enabled(), "011110000");

    // A locked desktop: tiles cannot be dragged, and a drag already under way is undone.
    settings.LockDesktop = true;
    harness.Fire(two, "mousedown", {{"button", 0}, {"x", 1}, {"y", 1}});
    // Under the lock, a mouse down gives DragGrid 0, so the page does not drag the tile.
    EXPECT_EQ(two.DragGrid(), 0);
    harness.Fire(TileOf(1), "mousedown", {{"button", 0}, {"x", 1}, {"y", 1}});
    TileOf(1).SetDragGrid(kDragGrid);  // the page started the drag before it knew of the lock
    harness.Fire(TileOf(1), "mouseup", {{"button", 0}, {"x", 1}, {"y", 1}, {"left", 300}, {"top", 300}});
    // The page's release at 300 is undone: tile 1 stays at 100 on screen and in its stored row.
    EXPECT_EQ(TileOf(1).Left(), 100);
    EXPECT_EQ(Int("SELECT Gx FROM UserUnitLocation WHERE User_id = 7 AND Unit_id = 1"), 100);
}

TEST_P(FloorPlan, DoubleClickMakesTheNextMouseDownIgnored) {
    TMasterLayout& plan = Build();
    harness.Run([&] {
        // A double click sets IgnoreNextMouseDown; the next mouse down clears it without dragging
        // or selecting tile 3.
        plan.Table_DoubleClick();
        plan.FormMouseDown(TileOf(3), TMouseButton::Left, 0, 0);
    });
    EXPECT_FALSE(plan.Dragging);
    EXPECT_EQ(plan.SelectedTile, &TileOf(1));
    EXPECT_FALSE(plan.IgnoreNextMouseDown);
}

TEST_P(FloorPlan, RightClickOpensTheMenuWithItemsOfTheState) {
    TMasterLayout& plan = Build();
    harness.Run([&] { plan.FormMouseDown(TileOf(3), TMouseButton::Left, 5, 5); });
    // For busy table 3 the hint shows the bill panel with bill 50's 45.00, not the free unit
    // panel.
    EXPECT_TRUE(plan.HinTUniPanel->Visible());
    EXPECT_TRUE(plan.RenTUniPanel->Visible());
    EXPECT_FALSE(plan.UniTUniPanel->Visible());
    EXPECT_EQ(plan.lblTotalCost->Caption().en, "45.00");
    EXPECT_EQ(plan.lblStatusText[0]->Caption().en, "Status : Busy");
    harness.Run([&] { plan.FormMouseUp(TileOf(3), TMouseButton::Left); });

    harness.Run([&] { plan.FormMouseDown(TileOf(3), TMouseButton::Right, 5, 5); });
    EXPECT_EQ(harness.CommandsOf("popup").size(), 1u);
    EXPECT_EQ(Enabled(), "011110000");
    // A right click hides the hint while the menu is open.
    EXPECT_FALSE(plan.HinTUniPanel->Visible());

    harness.Run([&] { plan.FormMouseDown(TileOf(1), TMouseButton::Left, 5, 5); });
    EXPECT_FALSE(plan.RenTUniPanel->Visible());
    EXPECT_TRUE(plan.UniTUniPanel->Visible());
    // Free table 1 shows the unit panel with the type's 4 seats.
    EXPECT_EQ(plan.lblSeatCount->Caption().en, "4");
    harness.Run([&] { plan.FormMouseUp(TileOf(1), TMouseButton::Left); });
    harness.Run([&] { plan.FormMouseDown(TileOf(1), TMouseButton::Right, 5, 5); });
    EXPECT_EQ(Enabled(), "100000111");

    harness.Run([&] { plan.Menu_Click(TTableMenuItem::ChangeToPreparing); });
    // Changing to preparing stores status 1 and gives the NA icon, like unit 2, which was seeded
    // with status 1.
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '1'"), 1);
    EXPECT_EQ(TileOf(1).TileIcon.FolderName, "NA");
    EXPECT_FALSE(plan.HinTUniPanel->Visible());
}

TEST_P(FloorPlan, DeleteAsksTheRightAndTheUserAndRechecksTheTable) {
    TMasterLayout& plan = Build();
    harness.Run([&] {
        plan.SelectTable(&TileOf(2));
        plan.Menu_Click(TTableMenuItem::Delete);
    });
    // The delete check is asked first, with the window key and the action.
    EXPECT_EQ(asked, (std::vector<std::string>{"Tables_List:Delete"}));
    ASSERT_EQ(harness.PendingDialogs().size(), 1u);
    // Answer 7 keeps the table; answer 6 below deletes it from the plan, from Units and from
    // CurrentUnitsInfo.
    harness.AnswerDialog(7);
    EXPECT_EQ(plan.Tiles.size(), 3u);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units"), 3);

    harness.Run([&] {
        plan.SelectTable(&TileOf(2));
        plan.Menu_Click(TTableMenuItem::Delete);
    });
    harness.AnswerDialog(6);
    EXPECT_EQ(plan.Tiles.size(), 2u);
    EXPECT_EQ(plan.FindTableById(2), nullptr);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Unit_id = '2'"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo WHERE Unit_id = 2"), 0);

    // Asked, then made busy elsewhere before the Yes: nothing is deleted.
    harness.Run([&] {
        plan.SelectTable(&TileOf(1));
        plan.Menu_Click(TTableMenuItem::Delete);
    });
    // Table 1 is made busy on another connection between the question and the answer; the delete
    // checks the table again and keeps it.
    AddBill(51, 1, "5");
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 51 WHERE Unit_id = '1'");
    harness.AnswerDialog(6);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Unit_id = '1'"), 1);
    EXPECT_NE(plan.FindTableById(1), nullptr);

    // With the check refusing, DeleteTable shows one message and asks no question.
    mayDelete = false;
    harness.Run([&] {
        plan.SelectTable(&TileOf(3));
        plan.DeleteTable("3", true, true);
    });
    EXPECT_TRUE(harness.PendingDialogs().empty());
    EXPECT_EQ(harness.Messages().size(), 1u);
}

// A table action, a delete, a drop or an arrangement that the database refuses (the connection
// lost at its statement) is told in one box; the tables stay as stored, where they are stored.
TEST_P(FloorPlan, AChangeTheDatabaseRefusesIsToldAndTheTablesStayAsStored) {
    TMasterLayout& plan = Build();
    const std::vector<std::string> told{
        "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
        "What you typed is kept: please try again in a few seconds."};
    billtest::TDbFault fault(*Session().Connection(), *conn);
    // Each step arms a lost connection at one statement and expects the same single message, with
    // nothing stored or moved.
    fault.Arm(billtest::TFault::ConnectionDies, "Update Units");
    harness.Run([&] {
        plan.SelectTable(&TileOf(1));
        plan.Menu_Click(TTableMenuItem::ChangeToPreparing);
    });
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(harness.Messages(), told);
    // Status stays 0 both in the database and on the tile.
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '1'"), 0);
    EXPECT_EQ(TileOf(1).TileStatus.Status_ID, 0);

    fault.Arm(billtest::TFault::ConnectionDies, "Delete From Units");
    harness.Run([&] {
        plan.SelectTable(&TileOf(2));
        plan.Menu_Click(TTableMenuItem::Delete);
    });
    harness.AnswerDialog(6);
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(harness.Messages(), told);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Unit_id = '2'"), 1);
    EXPECT_NE(plan.FindTableById(2), nullptr);

    auto places = [&] {
        std::string s;
        for (int unit : {1, 2, 3}) s += std::to_string(TileOf(unit).Left()) + ",";
        return s;
    };
    // A dump of user positions, compared before and after each refused change.
    auto stored = [&] { return Dump("UserUnitLocation", "Unit_id"); };
    const std::string before = places(), rows = stored();
    TVelaTable& one = TileOf(1);
    fault.Arm(billtest::TFault::ConnectionDies, "Update UserUnitLocation");
    harness.Run([&] {
        plan.FormMouseDown(one, TMouseButton::Left, 10, 10);
        plan.FormMouseMove(&one, 40, 10);
        plan.FormMouseUp(one, TMouseButton::Left);
    });
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(harness.Messages(), told);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(stored(), rows);

    // Skips the first location update and fails the second, yet places and stored rows match the
    // start, so the first table's move is undone too; the rebuild confirms it.
    fault.Arm(billtest::TFault::ConnectionDies, "Update UserUnitLocation", 1);  // the second table's
    harness.Run([&] { plan.ArrangeTables(0); });
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(harness.Messages(), told);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(stored(), rows);
    Build();
    EXPECT_EQ(places(), before);
}

TEST_P(FloorPlan, ATableDeletedElsewhereIsTakenOffWhenTouched) {
    TMasterLayout& plan = Build();
    // Unit 2 and its cache row are deleted on another connection while the plan still shows the
    // tile.
    OtherDb().Conn->Exec("Delete From Units Where Unit_id = '2'; Delete From CurrentUnitsInfo Where Unit_id = 2");
    // Any touch, here a mouse move, rechecks the tile: the message is told once and the tile is
    // removed, leaving two.
    harness.Run([&] { plan.FormMouseMove(&TileOf(2), 1, 1); });
    ASSERT_EQ(harness.Messages().size(), 1u);
    EXPECT_EQ(harness.Messages()[0], "This Unit has been deleted by another user!");
    EXPECT_EQ(plan.FindTableById(2), nullptr);
    EXPECT_EQ(plan.Tiles.size(), 2u);
}

TEST_P(FloorPlan, ASecondSessionSeesATableTurnBusyWhenTouched) {
    TMasterLayout& plan = Build();
    // Another session bills table 1 in the same minute and publishes it.
    AddBill(52, 1, "18");
    conn->execute("UPDATE Units SET Status_id = 2, Bill_id = 52 WHERE Unit_id = '1'");
    // Another session recomputes and publishes tile 1's state; the touch below picks it up,
    // showing Busy and bill 52's 18.00.
    TTileState other = Tile(1);
    RecomputeTile(OtherDb(), other);
    harness.Run([&] { plan.FormMouseMove(&TileOf(1), 1, 1); });
    EXPECT_EQ(TileOf(1).TileIcon.FolderName, "Busy");
    EXPECT_EQ(plan.lblTotalCost->Caption().en, "18.00");
}

// Two waiters tap the same free table: the one who asks for a new bill after the other made it
// is told so in his language and gets that bill.
TEST_P(FloorPlan, ANewBillOnATableJustTakenOpensTheBillMadeThere) {
    std::vector<int> opened;
    // Records each unit the invoice opener is called for; the opener is unregistered at the end.
    RegisterTableFormOpener(TTableForm::RestInvoice, [&](int unit) { opened.push_back(unit); });
    TMasterLayout& plan = Build();
    for (bool arabic : {false, true}) {
        harness.Run([&] { host->SetRightToLeft(arabic); });
        // Each round frees table 1, selects it, then lets another user make bill 60 or 61 on it
        // before RestBill is clicked.
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0 WHERE Unit_id = '1'");
        harness.Run([&] { plan.SelectTable(&TileOf(1)); });
        AddBill(60 + arabic, 1, "7");
        conn->execute("UPDATE Units SET Status_id = 2, Bill_id = " + std::to_string(60 + arabic) +
                      " WHERE Unit_id = '1'");
        harness.Run([&] { plan.Menu_Click(TTableMenuItem::RestBill); });
        EXPECT_EQ(harness.Messages(),
                  std::vector<std::string>{arabic ? "قام مستخدم آخر بفتح فاتورة على هذه الطاولة للتو، وهي المعروضة الآن."
                                                  : "Another user has just opened a bill on this table; it is shown now."});
        EXPECT_EQ(TileOf(1).TileBill.Bill_id, 60 + arabic);
    }
    // The opener ran once per language, both times for table 1.
    EXPECT_EQ(opened, (std::vector<int>{1, 1}));
    RegisterTableFormOpener(TTableForm::RestInvoice, {});
}

// A tile draws its caption itself: the page gets it with the tile, and the hint's tile, which
// shows one table after another, sends the new number also when its picture stays the same.
TEST_P(FloorPlan, TilesCarryTheirCaptionAndTheHintTileFollowsTheHoveredTable) {
    AddUnit("4", 1, 0, 0, 400, 100);  // free like table 1: the same picture on the hint's tile
    TMasterLayout& plan = Build();
    TVelaTable& one = TileOf(1);
    EXPECT_EQ(one.CaptionLeft(), one.Left());
    // The caption sits kTileSize + 2 below the tile's top; in the props it is placed relative to
    // the tile, at left 0 with the tile's width.
    EXPECT_EQ(one.CaptionTop(), one.Top() + kTileSize + 2);
    web::json props = one.Props();
    EXPECT_EQ(props["caption"], "  1  ");
    EXPECT_EQ(props["captionLeft"], 0);
    EXPECT_EQ(props["captionWidth"], kTileSize);

    auto hintCaptions = [&] {
        std::vector<std::string> shown;
        for (const web::json& c : harness.CommandsOf("update"))
            if (c["id"] == plan.HintTile->Id()) shown.push_back(c["props"]["caption"]);
        return shown;
    };
    harness.Fire(one, "mouseenter");
    EXPECT_EQ(hintCaptions(), std::vector<std::string>{"  1  "});
    harness.Fire(TileOf(4), "mouseenter");
    // Tile 4 shows the same picture as tile 1, so the hint tile's URL stays the same, yet an
    // update still carries the caption '  4  '.
    EXPECT_EQ(plan.HintTile->Url(), one.Url());
    EXPECT_EQ(hintCaptions(), std::vector<std::string>{"  4  "});
}

TEST_P(FloorPlan, ArrangeByNumberSavesThePositions) {
    TMasterLayout& plan = Build();
    harness.Run([&] { plan.ArrangeTables(0); });
    // Arranging by number (0) places tiles 88 apart from left 4 (4, 92, 180), stores the new Gx
    // and selects tile 1 again.
    EXPECT_EQ(TileOf(1).Left(), 4);
    EXPECT_EQ(TileOf(2).Left(), 92);
    EXPECT_EQ(TileOf(3).Left(), 180);
    EXPECT_EQ(Int("SELECT Gx FROM UserUnitLocation WHERE User_id = 7 AND Unit_id = 3"), 180);
    EXPECT_EQ(plan.SelectedTile, &TileOf(1));
}

TORVANE_BOTH_ENGINES(FloorPlan);

}  // namespace
