/*
 * Checks that the kept per-day bill totals, read back through ReadBillDayTotals, equal the same
 * figures summed straight from the Bill table, on both engines. Expected builds one text line per
 * day and walk-in key from direct queries, and Kept builds the matching line from the kept totals.
 * Each test compares the two texts after seeding and after writes. The later tests drop or replace
 * the kept table and its triggers, then check that AddMissingBillDays restores correct totals once
 * and afterwards issues no further writes.
 */
#include "core/Bill_Days.h"

#include <gtest/gtest.h>

#include "core/Kept_Totals.h"
#include "tests/core/SchemaFixture.h"

namespace {

// The bills' day totals against the same figures taken from the bills themselves.
class BillDays : public schematest::SchemaDbTest {
protected:
    // Per day and walk-in or not: "count|total|credits|dues".
    std::string Expected(const std::string& where = "") {
        // Deleted bills are left out and a bill with no date counts under day 0. A bill counts as
        // walk-in only when Table_id is 0, so a null Table_id falls on the not-walk-in side. Each
        // column is summed here row by row, with each value rounded to four places and nulls
        // skipped, so the text does not depend on how an engine sums money.
        std::string out;
        for (const auto& [date, walkIn] : Keys()) {
            const std::string cond = " WHERE Deleted = 0 AND COALESCE(Bill_date, 0) = " + std::to_string(date) +
                                     " AND (CASE WHEN Table_id = 0 THEN 1 ELSE 0 END) = " + std::to_string(walkIn) +
                                     where;
            out += std::to_string(date) + "/" + std::to_string(walkIn) + ": " +
                   conn->queryValue("SELECT count(*) FROM Bill" + cond).toString();
            for (const char* m : {"Total_cost", "Credits", "Dues"}) {
                db::Money sum;
                for (const auto& r : conn->query(std::string("SELECT ") + m + " FROM Bill" + cond).rows)
                    if (!r[0].isNull()) sum = sum + r[0].toMoney().rounded(4);
                out += "|" + sum.toString();
            }
            out += "\n";
        }
        return out;
    }
    std::string Kept() {
        std::string out;
        for (const auto& [date, walkIn] : Keys()) {
            // With the flag set the read gives only the walk-in bills, which is the walk-in line
            // as it stands; the not-walk-in line is derived below.
            TBillDayTotals t = ReadBillDayTotals(*conn, date, walkIn == 1);
            if (walkIn == 0) {  // the day's bills less its walk-in ones
                const TBillDayTotals w = ReadBillDayTotals(*conn, date, true);
                t.Bills -= w.Bills;
                t.Total_cost = t.Total_cost - w.Total_cost;
                t.Credits = t.Credits - w.Credits;
                t.Dues = t.Dues - w.Dues;
            }
            out += std::to_string(date) + "/" + std::to_string(walkIn) + ": " + std::to_string(t.Bills) + "|" +
                   t.Total_cost.toString() + "|" + t.Credits.toString() + "|" + t.Dues.toString() + "\n";
        }
        return out;
    }
    // Day 0 holds the bills with no date, and only the keys listed here are compared, so a bill
    // moved to an unlisted key drops out of both texts.
    static std::vector<std::pair<int, int>> Keys() {
        return {{0, 0}, {20260310, 0}, {20260310, 1}, {20260311, 0}, {20260311, 1}, {20260312, 0}};
    }
    void Bill(int id, const char* date, const char* table, const char* total, const char* credits, int deleted = 0) {
        // Dues are written as total minus credits, or null when the total is null, so bill 17,
        // whose credits exceed its total, starts with negative dues.
        conn->execute("INSERT INTO Bill (Bill_id, Bill_date, Table_id, Total_cost, Credits, Dues, Deleted) VALUES (" +
                      std::to_string(id) + ", " + date + ", " + table + ", " + total + ", " + credits + ", " +
                      (std::string(total) == "NULL" ? std::string("NULL") : std::string(total) + " - " + credits) +
                      ", " + std::to_string(deleted) + ")");
    }
    // Bill 5's missing day, bill 6's missing table and figures, and bill 7's deleted flag each
    // exercise one of the conditions in Expected.
    void Seed() {
        Bill(1, "20260310", "3", "100.25", "0");
        Bill(2, "20260310", "0", "0.1", "0.1");
        Bill(17, "20260310", "0", "12.3456", "20");  // overpaid
        Bill(4, "20260311", "5", "40", "0");
        Bill(5, "NULL", "5", "9", "0");               // no day
        Bill(6, "20260311", "NULL", "NULL", "NULL");  // no table, no figures
        Bill(7, "20260312", "3", "33.3333", "0", 1);  // deleted
    }
};

TEST_P(BillDays, EveryWriteToTheBillsKeepsTheDaysTotals) {
    Seed();
    EXPECT_EQ(Kept(), Expected());
    // With no day and the walk-in flag false the read covers every undeleted bill. Seven seeded
    // minus the deleted bill 7 gives 6, and 100.25 + 0.1 + 12.3456 + 40 + 9 = 161.6956, with bill
    // 6's null total adding nothing.
    const TBillDayTotals all = ReadBillDayTotals(*conn, std::nullopt, false);
    EXPECT_EQ(all.Bills, 6);
    EXPECT_EQ(all.Total_cost, db::Money::fromText("161.6956"));
    // Figures, day, table and number change; a bill is deleted, another undeleted, one removed.
    const char* writes[] = {
        "UPDATE Bill SET Total_cost = 80, Dues = 80 WHERE Bill_id = 1",
        "UPDATE Bill SET Bill_date = 20260312, Table_id = 0 WHERE Bill_id = 4",
        "UPDATE Bill SET Credits = 0.1, Dues = 12.2456 WHERE Bill_id = 17",
        "UPDATE Bill SET Deleted = 1 WHERE Bill_id = 2",
        "UPDATE Bill SET Deleted = 0 WHERE Bill_id = 7",
        "UPDATE Bill SET Bill_date = 20260311 WHERE Bill_id = 5",
        "UPDATE Bill SET Bill_id = 33 WHERE Bill_id = 6",
        "DELETE FROM Bill WHERE Bill_id = 17",
        "UPDATE Bill SET Paid = 1, IsClosed = 1",
    };
    // Each write is checked on its own, so a failure names its statement; the last write touches
    // only Paid and IsClosed and must leave every line unchanged.
    for (const char* sql : writes) {
        conn->execute(sql);
        EXPECT_EQ(Kept(), Expected()) << sql;
    }
}

TEST_P(BillDays, AnOlderDatabaseGetsTheTotalsOnceAndIsOnlyReadAfterwards) {
    Seed();
    // Removing the triggers, the Postgres trigger function and the table leaves a database as it
    // was before the day totals existed.
    DropKeptTotalsTriggers(*conn, "Bill_days", "Bill");
    if (GetParam() == db::Engine::Postgres) conn->execute("DROP FUNCTION bill_days_keep()");
    conn->execute("DROP TABLE Bill_days");

    // Adding the table must fill it from the existing bills, and the insert of bill 40 afterwards
    // shows that the triggers are back as well.
    EXPECT_EQ(AddMissingBillDays(*conn), "");
    EXPECT_EQ(Kept(), Expected());
    Bill(40, "20260311", "0", "1", "0");
    EXPECT_EQ(Kept(), Expected());

    // A second call on a database that already has the table and triggers must send no write
    // statements at all.
    const auto writes = conn->writeStatements();
    EXPECT_EQ(AddMissingBillDays(*conn), "");
    EXPECT_EQ(conn->writeStatements(), writes);

    conn->execute("DELETE FROM Bill_days");  // rows copied over a migration's trigger sums
    // Emptying the table makes every kept total wrong, so RebuildBillDays must sum it again from
    // the bills.
    RebuildBillDays(*conn);
    EXPECT_EQ(Kept(), Expected());
}

TEST_P(BillDays, TheTriggersOfAnEarlierFormAreReplacedAndABillClosedRunsNone) {
    Seed();
    // The earlier form ran on every update of a bill, also one that sets no counted column.
    std::vector<std::string> earlier = BillDaysTriggerStatements(GetParam());
    // Strips the column list from each update trigger so that it fires on any update. For example
    // "AFTER UPDATE OF a, b ON Bill" becomes "AFTER UPDATE ON Bill", keeping the matched form
    // minus its last four characters. The longer form is tried first because the shorter one is
    // part of it, and only the first match in a statement is changed.
    for (std::string& sql : earlier) {
        for (const char* form : {"AFTER UPDATE OF ", "UPDATE OF "}) {
            const std::size_t at = sql.find(form);
            if (at == std::string::npos) continue;
            const std::size_t on = sql.find(" ON Bill", at);
            sql.replace(at, on - at, std::string(form).substr(0, std::string(form).size() - 4));
            break;
        }
    }
    DropKeptTotalsTriggers(*conn, "Bill_days", "Bill");
    for (const std::string& sql : earlier) conn->execute(sql);
    // AddMissingBillDays must sum the rows again rather than only swapping the triggers, or the
    // comparison below would not hold.
    conn->execute("UPDATE Bill_days SET Bills = Bills + 5");  // totals the new triggers must not trust

    EXPECT_EQ(AddMissingBillDays(*conn), "");
    EXPECT_EQ(Kept(), Expected());
    const auto writes = conn->writeStatements();
    EXPECT_EQ(AddMissingBillDays(*conn), "");
    EXPECT_EQ(conn->writeStatements(), writes);

    if (GetParam() == db::Engine::Sqlite) {
        // In SQLite's EXPLAIN output the second column is the opcode, and a Program opcode runs a
        // trigger's subprogram, so this shows whether a statement fires any trigger without
        // running it.
        auto runsATrigger = [&](const std::string& sql) {
            for (const auto& r : conn->query("EXPLAIN " + sql).rows)
                if (r[1].toString() == "Program") return true;
            return false;
        };
        // Closing a bill sets only columns no total depends on, so the replaced triggers, limited
        // to counted columns, must not fire; changing credits and dues must fire them.
        EXPECT_FALSE(runsATrigger("UPDATE Bill SET IsClosed = 1, Paid = 1, Voucher_id = 3 WHERE Bill_id = 1"));
        EXPECT_TRUE(runsATrigger("UPDATE Bill SET Credits = 1, Dues = 2 WHERE Bill_id = 1"));
    }
    // An update that mixes a counted column with IsClosed still has to keep the totals.
    conn->execute("UPDATE Bill SET Total_cost = 7, Dues = 7, IsClosed = 1 WHERE Bill_id = 4");
    EXPECT_EQ(Kept(), Expected());
}

TORVANE_BOTH_ENGINES(BillDays);

}  // namespace
