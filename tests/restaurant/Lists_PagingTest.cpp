// The bills and orders lists over a history of several pages: the rows, positions and totals
// they always showed, while the session holds only a few pages of rows.
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bills_List.h"
#include "restaurant/Orders_List.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

using web::json;
// 2600 bills and 2600 orders are inserted, 200 rows to a page of the grid's dataset.
constexpr int kBills = 2600;  // 13 pages of the grid's dataset
// Four pages of 200 rows, 800 in all: the most rows each test lets the dataset keep buffered after
// scrolling and locating far down.
constexpr int kHeldAtMost = 4 * 200;

class ListsPaging : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'سامي', 'Sami'), (2, 'عبد', 'Abcd Co')");
        // One recursive insert per table, with id i from 1 to kBills: customer i % 3, amount and
        // dues (i % 997) * 1.5 + 0.0125, deleted when i % 13 is 0. Bills get Table_id 5 on every
        // tenth id and 0 otherwise, and orders get Paid 0. For i = 998 the amount is 1.5125.
        for (const char* table : {"Bill", "Orders"}) {
            std::string id = table == std::string("Bill") ? "Bill" : "Order";
            conn->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kBills) + ") INSERT INTO " + table + " (" + id + "_id, " + id + "_date, " +
                          id + "_time, Cust_id, " + (id == "Bill" ? "Table_id" : "Paid") +
                          ", Total_cost, Credits, Dues, Deleted) SELECT i, 20260301 + i % 20, 900, i % 3, " +
                          (id == "Bill" ? "CASE WHEN i % 10 = 0 THEN 5 ELSE 0 END" : "0") +
                          ", (i % 997) * 1.5 + 0.0125, 0, "
                          "(i % 997) * 1.5 + 0.0125, CASE WHEN i % 13 = 0 THEN 1 ELSE 0 END FROM n");
        }
    }
    // The exact total of the listed amounts (every bill or order but the deleted ones).
    static db::Money Total(bool (*listed)(int)) {
        db::Money sum;
        for (int i = 1; i <= kBills; ++i)
            if (listed(i)) sum = sum + db::Money::fromScaled((i % 997) * 15000LL + 125);
        return sum;
    }
    std::vector<int> Ids(const std::string& sql) {
        std::vector<int> ids;
        for (auto& row : conn->query(sql).rows) ids.push_back(row[0].toInt());
        return ids;
    }
    static std::vector<int> Listed(db::DataSet& ds, const char* key) {
        std::vector<int> ids;
        // Reads each row by index, or nothing when the dataset is not active.
        for (int r = 0; ds.active() && r < ds.recordCount(); ++r) ids.push_back(ds.valueAt(r, key).toInt());
        return ids;
    }
    // The rows the grid sends for a scroll to from.
    json Page(web::DBGrid& g, int from, int count) {
        // Fires the grid's rows request and returns the page property of the first update sent for
        // this grid, or null json when none came.
        harness.Fire(g, "rows", {{"from", from}, {"count", count}});
        for (const json& c : harness.CommandsOf("update"))
            if (c["id"] == g.Id() && c["props"].contains("page")) return c["props"]["page"];
        return json();
    }
};

TEST_P(ListsPaging, BillsListShowsEveryBillAndTheExactTotal) {
    harness.Run([] { ShowBillsList(); });
    TBillsList& f = *harness.Window<TBillsList>();
    // The list must be paged for the row and buffer checks below to mean anything.
    ASSERT_TRUE(f.db.paged());
    std::vector<int> all = Ids("SELECT Bill_id FROM Bill WHERE Deleted = 0 ORDER BY Bill_id");
    EXPECT_EQ(Listed(f.db, "Bill_id"), all);
    // Deleted bills, ids divisible by 13, are left out of both the list and the total.
    EXPECT_EQ(f.SumTotalCost->Caption().en,
              db::FormatNumber(db::Variant(Total([](int i) { return i % 13 != 0; })), "#,#"));

    // Scrolled to the end: the grid's last rows, dates as the list shows them.
    json end = Page(*f.G, f.G->RowCount() - 3, 100);
    ASSERT_EQ(end["cells"].size(), 3u);
    EXPECT_EQ(end["cells"][2][0], std::to_string(all.back()));
    EXPECT_EQ(end["cells"][2][1], f.db.textAt(f.db.recordCount() - 1, f.db["sBillDate"]));
    // Non-empty, so the equality above is not met by two blank texts.
    EXPECT_FALSE(end["cells"][2][1].get<std::string>().empty());

    // A bill far down becomes the current row, and the pay button follows it.
    harness.Fire(*f.G, "click", {{"row", 2300}, {"col", 0}});
    EXPECT_EQ(f.CurrentBillId(), all[2300]);
    // Bill 2591 is not deleted (2591 % 13 = 4) and belongs to customer 2 (2591 % 3 = 2), so it
    // stays listed under the abcd filter below.
    harness.Run([&] { f.db.locate("Bill_id", db::Variant(2591)); });
    // The grid's current row is the 0-based index of 2591 in the listed ids.
    EXPECT_EQ(f.G->CurrentRow(), static_cast<int>(std::find(all.begin(), all.end(), 2591) - all.begin()));
    EXPECT_TRUE(f.btnPay->Enabled());

    // Filters narrow the list; the current bill stays current when it is still listed.
    harness.Type(*f.CustomerName, "abcd");
    std::vector<int> abcd = Ids("SELECT Bill_id FROM Bill WHERE Deleted = 0 AND Cust_id = 2 ORDER BY Bill_id");
    EXPECT_EQ(Listed(f.db, "Bill_id"), abcd);
    EXPECT_EQ(f.CurrentBillId(), 2591);
    EXPECT_EQ(f.SumTotalCost->Caption().en,
              db::FormatNumber(db::Variant(Total([](int i) { return i % 13 != 0 && i % 3 == 2; })), "#,#"));
    // Cleared filters plus cash customer list the non-deleted bills with Table_id 0, nine ids in
    // every ten.
    harness.Click(*f.btnClearAll);
    harness.Check(*f.chCashCustomer, true);
    harness.Click(*f.btnFind);
    EXPECT_EQ(Listed(f.db, "Bill_id"),
              Ids("SELECT Bill_id FROM Bill WHERE Deleted = 0 AND Table_id = 0 ORDER BY Bill_id"));

    EXPECT_LE(f.db.bufferedRows(), kHeldAtMost);
    EXPECT_TRUE(harness.Messages().empty());
}

TEST_P(ListsPaging, OrdersListShowsEveryOrderAndFindsOneFarDown) {
    harness.Run([] { ShowOrdersList(); });
    TOrdersList& f = *harness.Window<TOrdersList>();
    ASSERT_TRUE(f.db.paged());
    std::vector<int> all = Ids("SELECT Order_id FROM Orders ORDER BY Order_id");
    EXPECT_EQ(Listed(f.db, "Order_id"), all);
    EXPECT_EQ(f.SumTotalCost->Caption().en, db::FormatNumber(db::Variant(Total([](int) { return true; })), "#,#"));
    // One row from the last: orders are listed without a deleted filter, so it is id 2600.
    json end = Page(*f.G, f.G->RowCount() - 1, 10);
    ASSERT_EQ(end["cells"].size(), 1u);
    EXPECT_EQ(end["cells"][0][0], std::to_string(kBills));
    harness.Run([&] { f.db.locate("Order_id", db::Variant(2501)); });
    EXPECT_EQ(f.db["Order_id"].asInteger(), 2501);
    // All orders are listed by id from 1 with none left out, so the record number equals the id;
    // 2501 lies in the 13th page of 200.
    EXPECT_EQ(f.db.recNo(), 2501);
    EXPECT_LE(f.db.bufferedRows(), kHeldAtMost);
}

TORVANE_BOTH_ENGINES(ListsPaging);

}  // namespace
