// Statements on tables that grow with history are served by an index on both engines: the
// floor plan's statements (recorded as the plan sends them) and the cash drawers' sums of the
// voucher forms, checked with the engine's own plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

const char* const kGrowing[] = {"bill",     "bill_items", "orders",       "orders_items",
                                "vouchers", "box_days",   "cashtransfer", "cashtransferbetweenbooks",
                                "seclog"};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool NamesGrowingTable(const std::string& lowerLine, std::size_t from) {
    for (const char* t : kGrowing) {
        std::string name = t;
        std::size_t at = lowerLine.find(name, from);
        while (at != std::string::npos) {
            std::size_t end = at + name.size();
            bool whole =
                (at == 0 || !std::isalnum(static_cast<unsigned char>(lowerLine[at - 1])) && lowerLine[at - 1] != '_') &&
                (end == lowerLine.size() ||
                 (!std::isalnum(static_cast<unsigned char>(lowerLine[end])) && lowerLine[end] != '_'));
            if (whole) return true;
            at = lowerLine.find(name, end);
        }
    }
    return false;
}

class IndexPlans : public FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        // The planner of the server engine reads tiny tables whole: it is asked to use an
        // index wherever one serves the statement.
        if (isPg()) conn->execute("SET enable_seqscan = off");
        AddType(1, "طاولة", "Table", 4, 3);
        AddUnit("1", 1, 0);
        AddUnit("2", 1, 2, 40);
        AddBill(40, 2, "90");
        AddVoucher(0, 1, 40, "25", "0");
    }
    // The engine's plan of a statement, one line per step; a statement sent with bound values
    // is planned with a value in each place.
    std::vector<std::string> Plan(const std::string& sql) {
        std::vector<std::string> lines;
        std::string valued;
        for (char c : sql) valued += c == '?' ? std::string("'0'") : std::string(1, c);
        auto rs = conn->query((isPg() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + valued);
        const int column = isPg() ? 0 : rs.columnIndex("detail");
        for (auto& row : rs.rows) lines.push_back(row[static_cast<std::size_t>(column)].toString());
        return lines;
    }
    // A step that reads a growing table from end to end, or "" when none does.
    std::string FullScan(const std::string& sql) {
        for (const std::string& line : Plan(sql)) {
            std::string l = Lower(line);
            std::size_t scan = isPg() ? l.find("seq scan on ") : (l.rfind("scan ", 0) == 0 ? 0 : std::string::npos);
            if (scan != std::string::npos && NamesGrowingTable(l, scan)) return line;
        }
        return {};
    }
    bool UsesIndex(const std::string& sql, const std::string& index) {
        for (const std::string& line : Plan(sql))
            if (Lower(line).find(Lower(index)) != std::string::npos) return true;
        return false;
    }
};

TEST_P(IndexPlans, TheFloorPlansStatementsReadNoGrowingTableWhole) {
    std::vector<std::string> sent;
    Session().Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
    TTileState busy = Tile(2), free = Tile(1);
    RecomputeTile(Db(), busy);
    RecomputeTile(Db(), free);
    bool deleted = false;
    TTileState other = Tile(2);
    RefreshTileIfChanged(Db(), other, deleted);
    TTableRoom room(Db(), std::nullopt, true);
    conn->execute("UPDATE Bill SET Credits = 0 WHERE Bill_id = 40");  // the settling write is sent too
    RecomputeTile(Db(), busy);
    Session().Connection()->setStatementRecorder({});
    ASSERT_FALSE(sent.empty());
    int growing = 0;
    for (const std::string& sql : sent) {
        if (!NamesGrowingTable(Lower(sql), 0)) continue;
        ++growing;
        EXPECT_EQ(FullScan(sql), "") << sql;
    }
    EXPECT_GE(growing, 4);
    EXPECT_TRUE(
        UsesIndex("Select Sum(Credits-Debits) From Vouchers Where (Deleted = 0) and (Bill_id=40)", "Vouchers_Bill"));
}

TEST_P(IndexPlans, TheCashDrawersAndListsUseTheirIndexes) {
    // A year of vouchers, so that the server engine's planner has figures to weigh.
    conn->execute(
        "INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Cust_id, Bill_id, Order_id, Credits, Debits, "
        "Pay_method, User_id, Deleted) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "SELECT 1, i, 20260101 + (i % 12) * 100 + i % 28, i % 50, i, i, 10, 0, i % 3, i % 7, 0 FROM n");
    if (isPg()) conn->execute("ANALYZE");
    const std::string drawer =
        " From Box_days Where (Voucher_date <= 20260314) And (Pay_method=0) "
        "and (Voucher_type in (0,1,3,4))";
    const char* userBox = isPg() ? "box_days_pkey" : "sqlite_autoindex_Box_days";
    struct Case {
        std::string sql;
        const char* index;
    } cases[] = {
        {"Select Sum(Credits), Sum(Debits)" + drawer + " And (user_id = 3) ", userBox},
        {"Select Sum(Credits), Sum(Debits)" + drawer, "Box_days_All"},
        {"Select Voucher_date, Sum(Credits) as SumCredits From Box_days where (Pay_method=0) "
         "and (user_id = 3) and (Voucher_type in (0,1,3,4)) and (Voucher_date > 20260301) Group By Voucher_date",
         userBox},
        {"Select Sum(Credits-Debits) From Vouchers Where (Deleted = 0) and (Order_id=5)", "Vouchers_Order"},
        {"Select Count(*) From Vouchers Where Cust_id = 4", "Vouchers_Cust"},
        {"Select * From Vouchers Where (Vouchers.Voucher_date >= 20260301) and (Vouchers.Deleted=0)", "Vouchers_Date"},
        {"Select * From Bill B Where B.Bill_date >= 20260301 and B.Bill_date <= 20260314", "Bill_Date"},
        {"Select * From Orders O Where O.Order_date >= 20260301", "Orders_Date"},
        {"Select Count(*) From Bill Where Cust_id = 4", "Bill_Cust"},
        {"Select * From CashTransfer Where CashTransfer.Transfer_date=20260314", "CashTransfer_Date"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullScan(c.sql), "") << c.sql;
        EXPECT_TRUE(UsesIndex(c.sql, c.index)) << c.sql;
    }
}

TORVANE_BOTH_ENGINES(IndexPlans);

}  // namespace
