/*
 * Tests TBill against a database fixture: GetBillInfo fills a snapshot from one Bill row and its
 * customer's names, and RecalcBillCosts turns the bill's vouchers into Credits and Dues and writes
 * them back. Each test calls GetBillInfo before RecalcBillCosts, and the recalculation reads the
 * bill the snapshot holds. Ids below one, missing rows and missing customers fall back to -1,
 * zero, false or empty values rather than failing. A statement recorder and the connection's write
 * count show when no statement goes out. The last test runs two sessions at once to check that a
 * recalculation waits for another session's voucher save.
 */
#include "restaurant/Bill_Info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/db/PostScope.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

class BillInfo : public FloorDbTest {};

// Ids 0 and -5 reset Bill_id to -1 and Total_Cost to zero, and the recorder shows that no
// statement was sent to get there.
TEST_P(BillInfo, NumbersBelowOneClearWithoutReading) {
    std::vector<std::string> sent;
    Session().Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
    for (int id : {0, -5}) {
        TBill b;
        b.Bill_id = 9;
        b.Total_Cost = M("3");
        b.GetBillInfo(Db(), id);
        EXPECT_EQ(b.Bill_id, -1);
        EXPECT_EQ(b.Total_Cost, db::Money());
    }
    EXPECT_TRUE(sent.empty());
}

TEST_P(BillInfo, LoadsRowWithCustomerNamesAndDefaultsForMissingRow) {
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (4, 'سالم', 'Salem')");
    // Going by the expectations below, the fourth and fifth arguments set IsClosed and Paid, and
    // the sixth sets the customer.
    AddBill(10, 3, "55.25", 1, 0, 4);
    // The row still loads; only the customer's names come back empty.
    AddBill(11, 3, "9", 0, 1, 99);  // customer row missing

    TBill b;
    b.GetBillInfo(Db(), 10);
    EXPECT_EQ(b.Bill_id, 10);
    EXPECT_EQ(b.Table_id, 3);
    EXPECT_EQ(b.Customer_ID, 4);
    EXPECT_EQ(b.Customer_Name_A, "سالم");
    EXPECT_EQ(b.Customer_Name_E, "Salem");
    EXPECT_EQ(b.Total_Cost, M("55.25"));
    EXPECT_EQ(b.Bill_date, 20260314);
    EXPECT_TRUE(b.IsClosed);
    EXPECT_FALSE(b.Paid);

    b.GetBillInfo(Db(), 11);
    EXPECT_EQ(b.Customer_ID, 99);
    EXPECT_EQ(b.Customer_Name_A, "");
    EXPECT_TRUE(b.Paid);
    EXPECT_FALSE(b.IsClosed);

    // A bill with no row keeps the asked id, while every other field takes its default.
    b.GetBillInfo(Db(), 404);
    EXPECT_EQ(b.Bill_id, 404);
    EXPECT_EQ(b.Table_id, -1);
    EXPECT_EQ(b.Customer_ID, -1);
    EXPECT_EQ(b.Voucher_id, -1);
    EXPECT_EQ(b.Total_Cost, db::Money());
    EXPECT_EQ(b.Customer_Name_E, "");
    EXPECT_FALSE(b.Paid || b.IsClosed || b.Deleted);
}

TEST_P(BillInfo, RecalcTurnsVouchersIntoCreditsAndDuesAndStoresThem) {
    struct Case {
        const char* total;
        std::vector<std::tuple<const char*, const char*, int>> vouchers;  // credits, debits, deleted
        const char* credits;
        const char* dues;
    };
    // Credits are the credits minus the debits of vouchers that are not deleted, and Dues are the
    // total minus Credits. For the second case that is 100 - 30 = 70 and 100 - 70 = 30, with the
    // deleted 50 left out. Overpaying gives negative dues, and 10.0001 - 6.6666 stays exact at
    // 3.3335.
    const Case cases[] = {
        {"80", {}, "0", "80"},
        {"100", {{"100", "0", 0}, {"0", "30", 0}, {"50", "0", 1}}, "70", "30"},
        {"50", {{"70", "0", 0}}, "70", "-20"},
        {"10.0001", {{"3.3333", "0", 0}, {"3.3333", "0", 0}}, "6.6666", "3.3335"},
    };
    int bill = 20, voucher = 1;
    for (const Case& c : cases) {
        ++bill;
        AddBill(bill, 1, c.total);
        for (auto& [cr, dr, del] : c.vouchers) AddVoucher(0, voucher++, bill, cr, dr, del);
        TBill b;
        b.GetBillInfo(Db(), bill);
        b.RecalcBillCosts(Db());
        SCOPED_TRACE(bill);
        EXPECT_EQ(b.Credits, M(c.credits));
        EXPECT_EQ(b.Dues, M(c.dues));
        EXPECT_EQ(b.Dues, b.Total_Cost - b.Credits);
        EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = " + std::to_string(bill)), M(c.credits));
        EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = " + std::to_string(bill)), M(c.dues));
        // Stored figures that agree are not written again.
        const auto writes = Session().Connection()->writeStatements();
        b.RecalcBillCosts(Db());
        EXPECT_EQ(Session().Connection()->writeStatements(), writes);
        EXPECT_EQ(b.Dues, M(c.dues));
    }
}

// A default-constructed snapshot with a stray Credits value clears both figures. It sends nothing,
// so bill 5's stored figures stay as they were.
TEST_P(BillInfo, RecalcOfClearedSnapshotZeroesAndSendsNothing) {
    AddBill(5, 1, "12");
    conn->execute("UPDATE Bill SET Credits = 4, Dues = 8");
    std::vector<std::string> sent;
    Session().Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
    TBill b;
    b.Credits = M("1");
    b.RecalcBillCosts(Db());
    EXPECT_EQ(b.Credits, db::Money());
    EXPECT_EQ(b.Dues, db::Money());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 5"), M("8"));
}

// A floor plan refreshing a bill's tile recomputes its credits while another session saves a
// voucher for it: the recomputation waits for that save instead of writing back the sums
// it read before the voucher was committed.
TEST_P(BillInfo, RecalcWhileAnotherSessionSavesAVoucherKeepsThatVoucher) {
    AddBill(30, 1, "100");
    AddVoucher(0, 1, 30, "10", "0");
    // Both of the fixture's connections are made here on the main thread, before the cashier
    // thread uses one.
    Db();
    OtherDb();
    std::atomic<bool> saving{false};
    std::thread cashier([&] {
        const TTableDb db = Db();
        // The cashier keeps its transaction open for 300 ms after the recalculation, so the tile's
        // recalculation starts while the voucher is not yet committed.
        db::PostScope::run(*db.Conn->Connection(), [&] {
            db.Conn->Connection()->execute(
                "INSERT INTO Vouchers (Voucher_type, Voucher_id, Bill_id, Credits, Debits, Deleted) "
                "VALUES (0, 2, 30, 15, 0, 0)");
            TBill b;
            b.GetBillInfo(db, 30);
            b.RecalcBillCosts(db);
            saving = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    });
    while (!saving) std::this_thread::yield();
    TBill tile;
    tile.GetBillInfo(OtherDb(), 30);
    tile.RecalcBillCosts(OtherDb());
    cashier.join();
    // 10 from the first voucher plus the cashier's 15; dues are 100 - 25 = 75.
    EXPECT_EQ(tile.Credits, M("25"));
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 30"), M("25"));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 30"), M("75"));
}

TORVANE_BOTH_ENGINES(BillInfo);

}  // namespace
