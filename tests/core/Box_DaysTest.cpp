/*
 * Checks that the kept per-day box totals in Box_days, one row per user, pay method, day and
 * voucher type, match counts and sums taken straight from Vouchers on both engines. Expected
 * groups the undeleted vouchers that have a day and a pay method, and Kept reads the Box_days rows
 * that still count vouchers. Emptied catches rows whose count fell to zero but whose amounts were
 * left. The tests seed vouchers, apply writes one by one, and drop or age the table and triggers
 * to check that AddMissingBoxDays restores it once and then writes nothing.
 */
#include "core/Box_Days.h"

#include <gtest/gtest.h>

#include "core/Kept_Totals.h"
#include "tests/core/SchemaFixture.h"

namespace {

// The boxes' day totals against the same sums taken from the vouchers themselves.
class BoxDays : public schematest::SchemaDbTest {
protected:
    // A null user is grouped as -1 so that the voucher with no user lines up with the Box_days row
    // Kept reads; Count(*) also counts vouchers whose amounts are zero.
    std::string Expected() {
        return Rows(
            "SELECT COALESCE(User_id, -1) AS u, Pay_method, Voucher_date, Voucher_type, Count(*), "
            "Sum(Credits), Sum(Debits) FROM Vouchers WHERE Deleted = 0 AND Voucher_date IS NOT NULL AND Pay_method IS NOT "
            "NULL GROUP BY COALESCE(User_id, -1), Pay_method, Voucher_date, Voucher_type ORDER BY 1, 2, 3, 4");
    }
    // Days whose vouchers all went away keep a row of zeros with no vouchers.
    std::string Kept() {
        return Rows(
            "SELECT User_id, Pay_method, Voucher_date, Voucher_type, Vouchers, Credits, Debits FROM Box_days "
            "WHERE Vouchers <> 0 ORDER BY 1, 2, 3, 4");
    }
    std::string Emptied() {
        return Rows(
            "SELECT User_id, Pay_method, Voucher_date, Voucher_type, Vouchers, Credits, Debits FROM Box_days "
            "WHERE Vouchers = 0 AND (Credits <> 0 OR Debits <> 0)");
    }
    // The first five columns, the keys and the count, are written as text and the two amounts are
    // rounded to four places, with each cell closed by a bar, so both engines give the same text.
    std::string Rows(const std::string& sql) {
        std::string out;
        for (const auto& row : conn->query(sql).rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                out += (i < 5 ? row[i].toString() : row[i].toMoney().rounded(4).toString()) + "|";
            out += "\n";
        }
        return out;
    }
    void Voucher(int type, int id, const char* date, const char* user, int payMethod, const char* credits,
                 const char* debits, int deleted = 0) {
        // Values go into the statement as written, so passing "NULL" for the date or the user
        // stores a null.
        conn->execute(
            "INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, User_id, Pay_method, Credits, "
            "Debits, Deleted) VALUES (" +
            std::to_string(type) + ", " + std::to_string(id) + ", " + date + ", " + user + ", " +
            std::to_string(payMethod) + ", " + credits + ", " + debits + ", " + std::to_string(deleted) + ")");
    }
    // The commented vouchers cover Expected's filter case by case: a zero amount, a null user, a
    // null day and a deleted flag.
    void Seed() {
        Voucher(0, 1, "20260310", "7", 0, "100.25", "0");
        Voucher(0, 2, "20260310", "7", 0, "0.1", "0");
        Voucher(1, 1, "20260310", "7", 0, "0", "30.5");
        Voucher(1, 2, "20260311", "7", 0, "0", "0");  // no amount: still a voucher of its day
        Voucher(0, 3, "20260311", "8", 1, "40", "0");
        Voucher(0, 4, "20260311", "NULL", 0, "5", "0");        // no user: counted for all users only
        Voucher(0, 5, "NULL", "7", 0, "9", "0");               // no day: never counted
        Voucher(3, 1, "20260312", "7", 2, "12.3456", "0", 1);  // deleted
    }
};

// Every write is followed by both checks, and Emptied verifies that a day whose vouchers all leave
// keeps only zeros. The last write changes only Remarks, which no total uses.
TEST_P(BoxDays, EveryWriteToTheVouchersKeepsTheDaysTotals) {
    Seed();
    EXPECT_EQ(Kept(), Expected());
    EXPECT_NE(Expected(), "");
    // Amounts, day, user and pay method change; a voucher is deleted, another undeleted, one removed.
    const char* writes[] = {
        "UPDATE Vouchers SET Credits = 80 WHERE Voucher_type = 0 AND Voucher_id = 1",
        "UPDATE Vouchers SET Voucher_date = 20260313, User_id = 8 WHERE Voucher_type = 1 AND Voucher_id = 1",
        "UPDATE Vouchers SET Pay_method = 2 WHERE Voucher_type = 0 AND Voucher_id = 3",
        "UPDATE Vouchers SET Deleted = 1 WHERE Voucher_type = 0 AND Voucher_id = 2",
        "UPDATE Vouchers SET Deleted = 0 WHERE Voucher_type = 3 AND Voucher_id = 1",
        "UPDATE Vouchers SET Voucher_date = 20260314 WHERE Voucher_type = 0 AND Voucher_id = 5",
        "DELETE FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 4",
        "UPDATE Vouchers SET Remarks = 'x'",
    };
    for (const char* sql : writes) {
        conn->execute(sql);
        EXPECT_EQ(Kept(), Expected()) << sql;
        EXPECT_EQ(Emptied(), "") << sql;
    }
}

TEST_P(BoxDays, AnOlderDatabaseGetsTheTotalsOnceAndIsOnlyReadAfterwards) {
    Seed();
    DropKeptTotalsTriggers(*conn, "Box_days", "Vouchers");
    if (GetParam() == db::Engine::Postgres) conn->execute("DROP FUNCTION box_days_keep()");
    conn->execute("DROP TABLE Box_days");

    // On a database without Box_days the call must create and fill it, and the voucher added next
    // shows that the triggers work again.
    EXPECT_EQ(AddMissingBoxDays(*conn), "");
    EXPECT_EQ(Kept(), Expected());
    Voucher(0, 9, "20260315", "7", 0, "1", "0");
    EXPECT_EQ(Kept(), Expected());

    // The second call must find nothing to add and send no write.
    const auto writes = conn->writeStatements();
    EXPECT_EQ(AddMissingBoxDays(*conn), "");
    EXPECT_EQ(conn->writeStatements(), writes);

    // Zeroed credits stand for totals that no longer match, so RebuildBoxDays must sum them again
    // from the vouchers.
    conn->execute("UPDATE Box_days SET Credits = 0");  // rows copied over a migration's trigger sums
    RebuildBoxDays(*conn);
    EXPECT_EQ(Kept(), Expected());
}

// A database whose day totals come from before the count of vouchers: the column is added,
// the trigger replaced and the rows summed again, once.
TEST_P(BoxDays, TotalsWithoutACountAreCountedOnce) {
    Seed();
    // Removes the count column and installs a trigger under an earlier name. On SQLite it does
    // nothing, and on Postgres it still calls the existing box_days_keep function.
    // AddMissingBoxDays must then add the column, replace the trigger and count the rows.
    DropKeptTotalsTriggers(*conn, "Box_days", "Vouchers");
    conn->execute("ALTER TABLE Box_days DROP COLUMN Vouchers");
    conn->execute(GetParam() == db::Engine::Sqlite
                      ? "CREATE TRIGGER Box_days_Delete AFTER DELETE ON Vouchers BEGIN SELECT 1; END"
                      : "CREATE TRIGGER Box_days_Keep AFTER DELETE ON Vouchers FOR EACH ROW EXECUTE FUNCTION "
                        "box_days_keep()");
    EXPECT_EQ(AddMissingBoxDays(*conn), "");
    EXPECT_EQ(Kept(), Expected());
    // A delete and an insert after the upgrade check that the replaced trigger keeps the count
    // too.
    conn->execute("DELETE FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 4");
    Voucher(0, 9, "20260315", "7", 0, "1", "0");
    EXPECT_EQ(Kept(), Expected());
    const auto writes = conn->writeStatements();
    EXPECT_EQ(AddMissingBoxDays(*conn), "");
    EXPECT_EQ(conn->writeStatements(), writes);
}

TORVANE_BOTH_ENGINES(BoxDays);

}  // namespace
