// The database failing under a waiter in the middle of opening a bill, adding its lines and
// saving it: whatever the failure, every stored bill's total equals its lines, no line is
// stored without its bill, the form shows what is stored (or holds what is not saved yet as
// still to save), and the same session goes on without a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/Dialect.h"
#include "platform/web/Buttons.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "tests/restaurant/DbFaults.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/restaurant/WholeBills.h"
#include "tests/support/PgCutProxy.h"

namespace {

using billtest::TFault;

class BillFault : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        for (const char* t : {"5", "6", "7"}) AddUnit(t, 1, 0);
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 1.25), (2, 'قهوة', 'Coffee', 4, 4), (3, 'ماء', 'Water', 4, 1)");
        fault = std::make_unique<billtest::TDbFault>(*module->Conn.Connection(), *conn);
    }
    void TearDown() override {
        fault.reset();
        SessionFormTest::TearDown();
    }

    // The bill window of the table as the floor plan opens it; nullptr when it did not open.
    TRestInvoice* Open(int table) {
        harness.Run([&] { ShowRestInvoice(table); });
        TRestInvoice* f = harness.Window<TRestInvoice>();
        return f && f->Showing() ? f : nullptr;
    }
    // F7 and the picker's row, then the quantity typed (when the picker came).
    void AddLine(TRestInvoice& f, int row, const char* qty) {
        harness.Key(f, "F7");
        if (!harness.Window<TUniFormSelectItem>()) return;
        Pick(row);
        harness.Type(*f.xQty, qty);
    }
    // The form shows its document as stored: its total, and its lines (a line being added
    // aside); a table bill not saved yet, a table still free.
    void ExpectFormAsStored(TBillWindow& f) {
        TBillForm& b = f.Bill();
        const TBillFormKind& kind = b.Kind();
        if (b.IsNewBill || b.CurrentId() <= 0) {
            if (kind.OnTable)
                EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Bill_id > 0 AND Unit_id = " +
                              db::quote(std::to_string(b.TableId))),
                          0);
            return;
        }
        const std::string id = std::to_string(b.CurrentId());
        const std::string where = std::string(" WHERE ") + kind.KeyField + " = " + id;
        EXPECT_EQ(f.pTotalPrice->Caption().en,
                  Amount(std::string("SELECT Total_cost FROM ") + kind.HeaderTable + where).toString());
        EXPECT_EQ(b.db2.recordCount(), Int(std::string("SELECT COUNT(*) FROM ") + kind.LinesTable + where));
    }
    // The window closed and its table opened again: the bill shows as stored.
    void ReopenAsStored(TRestInvoice& f) {
        const int table = f.Bill().TableId;
        harness.Click(*f.x11dbSpeedButton6);
        TRestInvoice* again = Open(table);
        ASSERT_NE(again, nullptr);
        ExpectFormAsStored(*again);
        harness.Click(*again->x11dbSpeedButton6);
    }
    // The waiter's road on a table: a bill of tea x2 and coffee x3, saved. Answers its number.
    int WalkRoad(int table) {
        TRestInvoice* f = Open(table);
        if (!f) {
            ADD_FAILURE() << "table " << table << " did not open";
            return 0;
        }
        AddLine(*f, 0, "2");
        AddLine(*f, 1, "3");
        harness.Key(*f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
        const int id = f->Bill().CurrentId();
        harness.Click(*f->x11dbSpeedButton6);
        return id;
    }

    std::unique_ptr<billtest::TDbFault> fault;
};

// The road on table 5 with the database failing at one statement of one step. The waiter is
// told, closes the bill and opens the table again: the bill is as stored, and finishing it and
// a whole road on another table work in the same session.
TEST_P(BillFault, AFailureInTheMiddleOfTheRoadLeavesEveryBillWholeAndTheSessionWorking) {
    struct Case {
        const char* name;
        int step;  // 0 the first F7 (the bill's first save), 1 the second F7 (line 1), 2 F12 (line 2)
        TFault kind;
        const char* statement;
        const char* told = nullptr;  // the message, where it is not the engine's failure
        // The failure's own words, which go to the error log as the first failed statement of the
        // session's minute (the rest of the minute is counted).
        const char* logged = nullptr;
    };
    const Case cases[] = {
        {"first save: stored, not read back", 0, TFault::Unreachable, "Select * From Bill Where",
         "The save is stored, but the database cannot be reached to show it again. Open the bill again in a few "
         "seconds.",
         "Cannot connect to the database server"},
        {"first save: stored, the data layer fails showing it", 0, TFault::LayerFails, "Select * From Bill Where",
         "The save is stored, but the database cannot be reached to show it again. Open the bill again in a few "
         "seconds.",
         "closed dataset"},
        {"first save: the table's row", 0, TFault::ConnectionDies, "Update Units"},
        {"first save: stored, its flush failed", 0, TFault::CommitNotFlushed, "COMMIT"},
        {"line 1: its insert", 1, TFault::ConnectionDies, "INSERT INTO Bill_items"},
        {"line 1: the bill's totals", 1, TFault::ConnectionDies, "UPDATE Bill "},
        {"line 1: writes stopped at the totals", 1, TFault::WritesStopped, "UPDATE Bill "},
        {"line 1: stored, its flush failed", 1, TFault::CommitNotFlushed, "COMMIT"},
        {"line 2: the table's published state", 2, TFault::ConnectionDies, "Insert Into CurrentUnitsInfo"},
        {"line 2: the server unreachable", 2, TFault::Unreachable, "INSERT INTO Bill_items"},
        {"line 2: the connection dies at its commit", 2, TFault::ConnectionDies, "COMMIT"},
    };
    struct LogCapture {
        std::vector<std::string> lines;
        LogCapture() { web::SetErrorLogger([this](const std::string& line) { lines.push_back(line); }); }
        ~LogCapture() { web::SetErrorLogger(nullptr); }
    } capture;
    std::vector<std::string>& log = capture.lines;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const int table = 5 + n++ % 2;  // a table freed by the previous case is not needed
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        TRestInvoice* f = Open(table);
        ASSERT_NE(f, nullptr);
        for (int step = 0; step <= c.step; ++step) {
            if (step == c.step) fault->Arm(TFault::Unreachable, c.statement);
            if (step < 2) AddLine(*f, step, step == 0 ? "2" : "3");
            else harness.Key(*f, "F12");
        }
        EXPECT_TRUE(fault->Fired());
        fault->Disarm();
        ASSERT_FALSE(harness.Messages().empty());
        if (c.told) EXPECT_EQ(harness.Messages().back(), c.told);
        if (&c == &cases[0])
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.find(c.logged) != std::string::npos;
            })) << ::testing::PrintToString(log);
        else
            EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.rfind("Database: ", 0) == 0;
            })) << ::testing::PrintToString(log);
        billtest::ExpectBillsWhole(*conn);
        if (f->Showing()) ExpectFormAsStored(*f);

        // Closed and opened again: the bill as stored; what is missing is added and saved.
        harness.Click(*f->x11dbSpeedButton6);
        f = Open(table);
        ASSERT_NE(f, nullptr);
        ExpectFormAsStored(*f);
        const int id = f->Bill().IsNewBill ? 0 : f->Bill().CurrentId();
        for (int item = 1; item <= 2; ++item) {
            const bool stored = id > 0 && Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(id) +
                                              " AND Item_id = " + std::to_string(item)) > 0;
            if (!stored) AddLine(*f, item - 1, item == 1 ? "2" : "3");
        }
        harness.Key(*f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
        const std::string bill = std::to_string(f->Bill().CurrentId());
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = " + std::to_string(table) + " AND Bill_id = " + bill),
                  1);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + bill), 2);
        ExpectFormAsStored(*f);
        harness.Click(*f->x11dbSpeedButton6);

        EXPECT_GT(WalkRoad(7), 0);
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0 WHERE Unit_id = '7'");
        billtest::ExpectBillsWhole(*conn);
    }
}

// Opening a free table while the database cannot be reached opens no bill: the waiter is told
// in the session's language and stays on the floor plan; nothing is stored, and once the
// database is back the same table opens.
TEST_P(BillFault, AFailedOpenOpensNoBillAndStoresNoLine) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        harness.Run([&] { module->SetRTL(arabic); });
        fault->Arm(TFault::Unreachable, "Select Max(");
        EXPECT_EQ(Open(5), nullptr);
        EXPECT_TRUE(fault->Fired());
        ASSERT_EQ(harness.Messages().size(), 1u);
        EXPECT_EQ(harness.Messages()[0],
                  arabic ? "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه العملية. "
                           "البيانات المدخلة باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ."
                         : "The connection to the database was lost or cannot be made at the moment; nothing of this "
                           "action was saved. What you typed is kept: please try again in a few seconds.");
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill") + Int("SELECT COUNT(*) FROM Bill_items"), 0);
    }
    harness.Run([&] { module->SetRTL(false); });
    EXPECT_GT(WalkRoad(5), 0);
    billtest::ExpectBillsWhole(*conn);
}

// A line's save whose connection to the server dies at its COMMIT may have been stored or not:
// the waiter is told so in the session's language, and that opening the bill again shows it as
// stored. A connection that dies before the COMMIT keeps the text that nothing was saved.
// Opened again, the bill is as stored either way.
TEST_P(BillFault, ASaveCutAtItsCommitIsToldAsMaybeStored) {
    if (!isPg()) GTEST_SKIP() << "an embedded file's connection does not die at its commit";
    struct Case {
        const char* statement;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"COMMIT",
         "The connection to the database was lost while the bill was being saved; it may have been saved. Close the bill "
         "and open it again to see it as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ الفاتورة، وقد تكون حُفظت. أغلق الفاتورة وافتحها مرة أخرى لتراها كما "
         "حُفظت."},
        {"INSERT INTO Bill_items",
         "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
         "What you typed is kept: please try again in a few seconds.",
         "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه العملية. البيانات المدخلة "
         "باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ."},
    };
    for (bool arabic : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(arabic ? "Arabic, " : "English, ") + c.statement);
            conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
            harness.Run([&] { module->SetRTL(arabic); });
            TRestInvoice* f = Open(5);
            ASSERT_NE(f, nullptr);
            AddLine(*f, 0, "2");
            fault->Arm(TFault::ConnectionDies, c.statement);
            harness.Key(*f, "F12");
            ASSERT_TRUE(fault->Fired());
            EXPECT_EQ(harness.Messages(), std::vector<std::string>{arabic ? c.arabic : c.english});
            billtest::ExpectBillsWhole(*conn);
            ReopenAsStored(*f);
        }
    }
}

// A save whose COMMIT was stored just as the connection went is told as maybe stored, and the
// form keeps it as saved, on every bill form, at the document's first save and at a line's:
// Save pressed again makes no second bill, order or line and says nothing (no other user made
// the table's bill), the next line goes to the same document, and the document opened again
// is as stored.
TEST_P(BillFault, ASaveStoredAsItsConnectionWentIsNotMadeTwice) {
    if (!isPg()) GTEST_SKIP() << "an embedded file's connection does not die at its commit";
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali')");
    struct Form {
        const char* name;
        // The window of the stored document Id, or of a new one (0) ready to save.
        std::function<TBillWindow*(int Id)> open;
    };
    const Form forms[] = {
        {"table bill", [&](int) -> TBillWindow* { return Open(5); }},
        {"walk-in bill",
         [&](int id) -> TBillWindow* {
             TBill bill;
             bill.Bill_id = 0;
             if (id > 0) bill.GetBillInfo(Db(), id);
             harness.Run([&] { ShowRestInvoiceCash(bill); });
             return harness.Window<TRestInvoiceCash>();
         }},
        {"delivery order",
         [&](int id) -> TBillWindow* {
             harness.Run([&] { ShowOrderInvoice(id); });
             auto* f = harness.Window<TOrderInvoice>();
             if (f && id <= 0) harness.Type(*f->xCust_id, "1");
             return f;
         }},
    };
    for (const Form& form : forms) {
        for (const bool atLine : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (atLine ? ", a line's save" : ", the first save"));
            conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
            TBillWindow* f = form.open(0);
            ASSERT_NE(f, nullptr);
            const TBillFormKind& kind = f->Bill().Kind();
            const std::string headers = std::string("SELECT COUNT(*) FROM ") + kind.HeaderTable;
            const int before = Int(headers);
            if (atLine) {
                harness.Key(*f, "F12");  // saved; its first line starts with the picker
                Pick(0);
            }
            fault->Arm(TFault::CommitStoredConnectionDies, "COMMIT");
            harness.Key(*f, "F12");
            ASSERT_TRUE(fault->Fired());
            EXPECT_EQ(harness.Messages(), testsupport::kMaybeStoredBill);
            ExpectFormAsStored(*f);

            harness.Key(*f, "F12");
            EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
            harness.Key(*f, "F7");
            Pick(1);
            harness.Key(*f, "F12");
            EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
            const int id = f->Bill().CurrentId();
            EXPECT_EQ(Int(headers) - before, 1);
            EXPECT_EQ(Int(std::string("SELECT COUNT(*) FROM ") + kind.LinesTable + " WHERE " + kind.KeyField + " = " +
                          std::to_string(id)),
                      atLine ? 2 : 1);
            billtest::ExpectBillsWhole(*conn);

            harness.Click(*f->CloseButton);
            f = form.open(id);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->Bill().CurrentId(), id);
            ExpectFormAsStored(*f);
            harness.Click(*f->CloseButton);
        }
    }
}

// After one's own first save on a table was cut at its COMMIT, a new bill started there joins
// the stored one as one's own, in the session's language, never as another user's.
TEST_P(BillFault, ANewBillMeetingOnesOwnCutSaveIsToldSo) {
    if (!isPg()) GTEST_SKIP() << "an embedded file's connection does not die at its commit";
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        harness.Run([&] { module->SetRTL(arabic); });
        TRestInvoice* f = Open(5);
        ASSERT_NE(f, nullptr);
        fault->Arm(TFault::CommitStoredConnectionDies, "COMMIT");
        harness.Key(*f, "F12");
        ASSERT_TRUE(fault->Fired());
        const int id = Int("SELECT MAX(Bill_id) FROM Bill");
        harness.Click(*f->AddButton);
        harness.Key(*f, "F12");
        EXPECT_EQ(harness.Messages(),
                  std::vector<std::string>{
                      arabic ? "تم حفظ الفاتورة التي انقطع الاتصال بقاعدة البيانات أثناء حفظها، وهي المعروضة الآن."
                             : "The bill saved as the connection to the database was lost has been stored; it is "
                               "shown now."});
        EXPECT_EQ(f->Bill().CurrentId(), id);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id >= " + std::to_string(id)), 1);
        harness.Click(*f->x11dbSpeedButton6);
    }
}

// A line typed and not saved never reaches the database by itself: not when its save failed
// and the bill was closed, not when another table is opened.
TEST_P(BillFault, ALineNotSavedIsNeverStoredLater) {
    TRestInvoice* f = Open(5);
    ASSERT_NE(f, nullptr);
    AddLine(*f, 0, "2");
    fault->Arm(TFault::ConnectionDies, "INSERT INTO Bill_items");
    harness.Key(*f, "F12");
    ASSERT_TRUE(fault->Fired());
    const int id = f->Bill().CurrentId();
    // The line stays in the form, still to be saved.
    EXPECT_EQ(f->Bill().db2.state(), db::DataSetState::Insert);
    harness.Click(*f->x11dbSpeedButton6);
    EXPECT_GT(WalkRoad(6), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(id)), 0);
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)), M("0"));
    billtest::ExpectBillsWhole(*conn);
}

// A line changed and left by a click on another row of the grid is saved as F12 saves it: with
// the bill's totals, or not at all.
TEST_P(BillFault, AGridRowChangeSavesTheLineWhole) {
    const int id = WalkRoad(5);
    TRestInvoice* f = Open(5);
    ASSERT_NE(f, nullptr);
    harness.Choose(*f->G, 0);
    harness.Type(*f->xQty, "7");
    fault->Arm(TFault::ConnectionDies, "UPDATE Bill ");
    harness.Choose(*f->G, 1);
    EXPECT_TRUE(fault->Fired());
    billtest::ExpectBillsWhole(*conn);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Qty = 7"), 0);
    ExpectFormAsStored(*f);

    harness.Choose(*f->G, 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Qty = 7 AND Bill_id = " + std::to_string(id)), 1);
    billtest::ExpectBillsWhole(*conn);
    ExpectFormAsStored(*f);
}

// A bill that cannot be read again (printing reads it first) is no longer shown: the window
// closes after the message, and the table opens again on the bill as stored.
TEST_P(BillFault, ABillThatCannotBeReadAgainClosesItsWindow) {
    UseProgramFiles();
    const int id = WalkRoad(5);
    TRestInvoice* f = Open(5);
    ASSERT_NE(f, nullptr);
    fault->Arm(TFault::Unreachable, "Select * From Bill Where");
    harness.Click(*f->btnPrint_db);
    EXPECT_TRUE(fault->Fired());
    EXPECT_FALSE(harness.Messages().empty());
    EXPECT_EQ(harness.Window<TRestInvoice>(), nullptr);
    f = Open(5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Bill().CurrentId(), id);
    ExpectFormAsStored(*f);
}

// Roads on three tables with the database failing at a random statement of each, the waiter
// going on with the bill on screen after every message: after each road every stored bill is
// whole and the form shows its bill as stored; afterwards a whole road works.
TEST_P(BillFault, RandomFailuresAlongTheRoadLeaveEveryBillWhole) {
    std::mt19937 rnd(20261213);
    int fired = 0;
    const TFault kinds[] = {TFault::ConnectionDies, TFault::Unreachable, TFault::WritesStopped,
                            TFault::CommitNotFlushed};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int table = 5 + round % 3;
        const TFault kind = kinds[rnd() % 4];
        if (kind == TFault::CommitNotFlushed) fault->Arm(kind, "COMMIT", int(rnd() % 4));
        else fault->Arm(kind, "", int(rnd() % 40));
        TRestInvoice* f = Open(table);
        if (f) {
            for (int row = 0; row < 3; ++row)
                if (rnd() % 2) AddLine(*f, row, std::to_string(1 + rnd() % 4).c_str());
            harness.Key(*f, "F12");
        }
        fired += fault->Fired();
        fault->Disarm();
        billtest::ExpectBillsWhole(*conn);
        f = harness.Window<TRestInvoice>();
        if (f) {
            if (auto* picker = harness.Window<TUniFormSelectItem>()) harness.Click(*picker->btnCancel);
            ExpectFormAsStored(*f);
            harness.Click(*f->x11dbSpeedButton6);
        }
        if (round % 3 == 2) conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
    }
    EXPECT_GE(fired, 20);  // the faults came
    conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
    EXPECT_GT(WalkRoad(5), 0);
    billtest::ExpectBillsWhole(*conn);
}

// A line begun for the item picker while the menu cannot be read: the one box says the
// database was lost, the picker does not open and no empty line stays behind, so the next
// F7 adds a line and F12 saves it with no box about an item's name.
TEST_P(BillFault, APickerThatCannotReadTheMenuLeavesNoLineBehind) {
    const struct {
        const char* name;
        int before;             // lines added before
        const char* statement;  // the picker's read that cannot reach the database
    } cases[] = {
        {"the bill's first line, its categories", 0, "Select * from Items_Cat"},
        {"the bill's first line, its items", 0, "Select * From Items"},
        {"a later line, its items", 1, "Select * From Items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        TRestInvoice* f = Open(5);
        ASSERT_NE(f, nullptr);
        for (int row = 0; row < c.before; ++row) AddLine(*f, row, "2");
        fault->Arm(TFault::Unreachable, c.statement);
        harness.Key(*f, "F7");
        ASSERT_TRUE(fault->Fired());
        EXPECT_EQ(harness.Messages(),
                  std::vector<std::string>{"The connection to the database was lost or cannot be made at the moment; "
                                           "nothing of this action was saved. What you typed is kept: please try "
                                           "again in a few seconds."});
        EXPECT_EQ(harness.Window<TUniFormSelectItem>(), nullptr);
        EXPECT_NE(f->Bill().db2.state(), db::DataSetState::Insert);

        AddLine(*f, 2, "3");
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
        harness.Key(*f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(f->Bill().CurrentId())),
                  c.before + 1);
        ExpectFormAsStored(*f);
        billtest::ExpectBillsWhole(*conn);
        harness.Click(*f->x11dbSpeedButton6);
    }
}

TORVANE_BOTH_ENGINES(BillFault);

}  // namespace
