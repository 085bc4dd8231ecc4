// Paging of large read-only results: the same rows, positions and sums as a dataset that
// keeps every row, while only a few pages stay in memory whatever the number of rows.
#include <gtest/gtest.h>

#include "platform/db/Catalog.h"
#include "platform/db/DataSet.h"
#include "tests/platform/db/EngineFixture.h"

namespace {

using db::DataSet;
using db::Money;
using db::Variant;

// Rows per page and the third setPaging argument. The tests bound the rows held in memory by 4 ×
// kPage = 200.
constexpr int kPage = 50, kResident = 100;

class DataSetPaging : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("CREATE TABLE Kinds (Kind Smallint PRIMARY KEY, KindName " + textType() + ")");
        conn->execute("CREATE TABLE Sales (Id Integer PRIMARY KEY, Kind Smallint, Name " + textType() + ", Amount " +
                      moneyType() + ", Deleted " + bitType() + ")");
        conn->execute("CREATE TABLE Moves (Type Smallint NOT NULL, Id Integer NOT NULL, Day Integer, Amount " +
                      moneyType() + ", PRIMARY KEY (Type, Id))");
        conn->execute("INSERT INTO Kinds VALUES (1, 'Dine in'), (2, 'Take away')");
        // Of 1000 sales, the 142 multiples of 7 are flagged deleted, leaving 858 live rows.
        addSales(1, 1000);
    }
    // Sales first..last; every seventh is deleted, amounts carry four decimals.
    void addSales(int first, int last) {
        conn->begin();
        // Amount is i × 12347 mod 9999991 in scaled units. Kind runs 2, 3, 1 in turn, and kind 3
        // has no Kinds row, so the LEFT JOIN gives it a null KindName.
        for (int i = first; i <= last; ++i)
            conn->execute("INSERT INTO Sales VALUES (?, ?, ?, ?, ?)",
                          {i, 1 + i % 3, "Sale " + std::to_string(i), Money::fromScaled(i * 12347LL % 9999991),
                           i % 7 == 0 ? 1 : 0});
        // The whole batch is written in one transaction.
        conn->commit();
    }
    static std::string SalesSql() {
        return "SELECT S.Id, S.Name, S.Amount, K.KindName FROM Sales S LEFT JOIN Kinds K ON S.Kind = K.Kind "
               "WHERE S.Deleted = 0 ORDER BY S.Id DESC";
    }
    // Read-only is set for every dataset here; the updatable case below shows that a writable
    // dataset is not paged.
    void open(DataSet& ds, const std::string& sql, bool paging = true) {
        ds.setConnection(conn.get());
        ds.setCatalog(&catalog);  // (the tables are not the system's)
        ds.setCommandText(sql);
        ds.setReadOnly(true);
        // paging = false keeps every row, giving the reference dataset that the paged one is
        // compared with.
        ds.setPaging(paging, kPage, kResident);
        ds.open();
    }
    // Every row as text, read by walking the cursor.
    static std::vector<std::string> Walk(DataSet& ds) {
        std::vector<std::string> rows;
        // Walking with next crosses every page boundary, so equality with the unpaged walk checks
        // each page read.
        for (ds.first(); !ds.eof(); ds.next()) {
            std::string row;
            // The '|' after each value keeps adjacent values from running together.
            for (int f = 0; f < ds.fieldCount(); ++f) row += ds.field(f).asString() + "|";
            rows.push_back(row);
        }
        return rows;
    }
    db::Catalog catalog;
};

TEST_P(DataSetPaging, ShowsTheRowsAndSumsOfADataSetThatKeepsEveryRow) {
    DataSet paged, whole;
    whole.addCalculatedField("Label", db::FieldType::String, 40);
    paged.addCalculatedField("Label", db::FieldType::String, 40);
    // Label is computed from the joined text for each row, including rows read from later pages of
    // the paged dataset.
    auto label = [](DataSet& ds) { ds["Label"].setAsString(ds["Name"].asString() + "/" + ds["KindName"].asString()); };
    paged.onCalcFields = whole.onCalcFields = label;
    open(paged, SalesSql());
    open(whole, SalesSql(), false);
    ASSERT_TRUE(paged.paged());
    EXPECT_FALSE(whole.paged());
    EXPECT_EQ(paged.recordCount(), 858);
    EXPECT_EQ(whole.recordCount(), 858);

    EXPECT_EQ(Walk(paged), Walk(whole));
    EXPECT_LE(paged.bufferedRows(), 4 * kPage);
    EXPECT_EQ(paged.heldKeys(), 858);                          // a falling order keeps every row's key
    // After Walk the cursor is on the last row, Id 1, whose kind is 2.
    EXPECT_EQ(paged["Label"].asString(), "Sale 1/Take away");  // the last row, calculated when read

    // Rows read by index, backwards across pages, as a grid scrolls up.
    for (int r = paged.recordCount() - 1; r >= 0; r -= 37)
        EXPECT_EQ(paged.valueAt(r, "Amount"), whole.valueAt(r, "Amount")) << r;

    Money expected;
    for (int i = 1; i <= 1000; ++i)
        if (i % 7 != 0) expected = expected + Money::fromScaled(i * 12347LL % 9999991);
    // The sum over all 858 rows must equal the one computed from the same formula, though only a
    // few pages are held.
    EXPECT_EQ(paged.sum("Amount"), expected);
    EXPECT_EQ(whole.sum("Amount"), expected);
}

TEST_P(DataSetPaging, HeldRowsDoNotGrowWithTheResult) {
    DataSet ds;
    open(ds, SalesSql());
    Walk(ds);
    EXPECT_LE(ds.bufferedRows(), 4 * kPage);
    // 3000 more sales, 429 of them deleted, so 858 + 2571 = 3429 rows after the refresh.
    addSales(1001, 4000);
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 3429);
    Walk(ds);
    EXPECT_LE(ds.bufferedRows(), 4 * kPage);  // four times the rows, the same few pages
}

TEST_P(DataSetPaging, LocatesRowsFarDownAndKeepsTheCurrentRowOnRefresh) {
    DataSet ds;
    open(ds, SalesSql());
    ASSERT_TRUE(ds.locate("Id", Variant(12)));
    EXPECT_EQ(ds["Name"].asString(), "Sale 12");
    // In falling order, 847 live rows have a larger Id (988 minus 141 deleted), so Id 12 is record
    // 848.
    EXPECT_EQ(ds.recNo(), 848);
    EXPECT_FALSE(ds.locate("Id", Variant(14)));                        // deleted
    EXPECT_EQ(ds["Id"].asInteger(), 12);                               // a failed locate does not move
    // The lowercase text finds Sale 3 only when case is ignored. Name is not the key, so pages are
    // read in turn until a match.
    ASSERT_TRUE(ds.locate("Name", Variant("sale 3"), {true, false}));  // not the key: read page by page
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    EXPECT_EQ(ds.lookup("Id", {Variant(500)}, "Name").toString(), "Sale 500");

    ds.last();
    EXPECT_EQ(ds["Id"].asInteger(), 1);
    ds.setRecNo(430);
    int id = ds["Id"].asInteger();
    addSales(1001, 1100);  // rows above it
    ds.refresh();
    // Refresh finds the same row by its key, and its position drops by the 85 live rows now above
    // it.
    EXPECT_EQ(ds["Id"].asInteger(), id);
    EXPECT_EQ(ds.recNo(), 430 + 85);  // 100 added, 15 of them deleted
}

TEST_P(DataSetPaging, SmallWritableUnkeyedOrRepeatedResultsKeepEveryRow) {
    struct Case {
        const char* what;
        std::string sql;
        bool readOnly;
        int rows;
    } cases[] = {
        {"few rows", "SELECT Id, Name FROM Sales WHERE Id <= 90", true, 90},
        {"updatable", SalesSql(), false, 858},
        {"no key", "SELECT Name, Amount FROM Sales", true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        ds.setConnection(conn.get());
        ds.setCatalog(&catalog);
        ds.setCommandText(c.sql);
        ds.setReadOnly(c.readOnly);
        ds.setPaging(true, kPage, kResident);
        ds.open();
        EXPECT_FALSE(ds.paged());
        EXPECT_EQ(ds.recordCount(), c.rows);
        // Rows held equals the row count: the whole result is in memory.
        EXPECT_EQ(ds.bufferedRows(), c.rows);
    }
}

TEST_P(DataSetPaging, ReadsPagesByATwoColumnKeyInAnyOrder) {
    conn->begin();
    // Type is i mod 4 and Id is i div 4, so the pair is unique. Type 3 with Id 149 is row i = 599.
    for (int i = 1; i <= 600; ++i)
        conn->execute("INSERT INTO Moves VALUES (?, ?, ?, ?)",
                      {i % 4, i / 4, 20260000 + i % 31, Money::fromScaled(i * 1001)});
    conn->commit();
    // The order (Day, then Id falling, then Type rising) is not the key order.
    const std::string sql = "SELECT M.Type, M.Id, M.Day, M.Amount FROM Moves M ORDER BY M.Day DESC, M.Id DESC, M.Type";
    DataSet paged, whole;
    open(paged, sql);
    open(whole, sql, false);
    ASSERT_TRUE(paged.paged());
    EXPECT_EQ(Walk(paged), Walk(whole));
    EXPECT_EQ(paged.sum("Amount"), whole.sum("Amount"));
    ASSERT_TRUE(paged.locate("Type;Id", {Variant(3), Variant(149)}));
    EXPECT_EQ(paged["Day"].asInteger(), 20260000 + 599 % 31);
}

TEST_P(DataSetPaging, ResultsThatRepeatTheirKeyAreReadByPosition) {
    // Each of the 1000 sales appears once per kind, so Id repeats and pages must be read by
    // position.
    const std::string sql = "SELECT S.Id, K.KindName, S.Amount FROM Sales S CROSS JOIN Kinds K ORDER BY S.Id, K.Kind";
    DataSet paged, whole;
    open(paged, sql);
    open(whole, sql, false);
    ASSERT_TRUE(paged.paged());
    EXPECT_EQ(paged.recordCount(), 2000);
    EXPECT_EQ(Walk(paged), Walk(whole));
    EXPECT_EQ(paged.sum("Amount"), whole.sum("Amount"));
    ASSERT_TRUE(paged.locate("Id;KindName", {Variant(900), Variant("Take away")}));
    // Id 900 follows 899 sales of two rows each plus its own kind-1 row: record 1800.
    EXPECT_EQ(paged.recNo(), 1800);
}

TEST_P(DataSetPaging, CommentsAndQuotedSemicolonsDoNotStopPaging) {
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"comment holding order by",
         "SELECT S.Id, S.Name, S.Amount FROM Sales S -- newest first: order by Id\n"
         "WHERE S.Deleted = 0 ORDER BY S.Id DESC"},
        {"closing comment", "SELECT S.Id, S.Name, S.Amount FROM Sales S WHERE S.Deleted = 0 ORDER BY S.Id DESC -- end"},
        {"quoted semicolon",
         "SELECT S.Id, S.Name, S.Amount FROM Sales S WHERE S.Deleted = 0 AND S.Name <> 'a;b' "
         "ORDER BY S.Id DESC; "},
    };
    DataSet whole;
    open(whole, SalesSql(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        open(ds, c.sql);
        ASSERT_TRUE(ds.paged());
        EXPECT_EQ(ds.recordCount(), 858);
        EXPECT_EQ(ds.sum("Amount"), whole.sum("Amount"));
        ds.setRecNo(600);
        // setRecNo counts from 1 and valueAt from 0, so record 600 matches row 599.
        EXPECT_EQ(ds["Id"].asInteger(), whole.valueAt(599, "Id").toInt());
    }
}

TEST_P(DataSetPaging, RowsNotHeldWhenTheConnectionWentAwayRaiseInsteadOfCrashing) {
    DataSet ds;
    // A separate connection, so it can be destroyed while ds still refers to it.
    auto other = EngineTest::open();
    ds.setConnection(other.get());
    ds.setCatalog(&catalog);
    ds.setCommandText(SalesSql());
    ds.setReadOnly(true);
    ds.setPaging(true, kPage, kResident);
    ds.open();
    ASSERT_TRUE(ds.paged());
    EXPECT_EQ(ds["Id"].asInteger(), 1000);
    other.reset();
    EXPECT_EQ(ds.valueAt(1, "Id").toInt(), 999);  // the first page is held
    // Row 800 is not held and would need a read on the destroyed connection, so DbError is raised.
    EXPECT_THROW(ds.valueAt(800, "Id"), db::DbError);
}

TEST_P(DataSetPaging, ALimitedStatementCountsAndSumsOnlyItsRows) {
    DataSet ds;
    // LIMIT keeps the 300 highest Ids, 1000 down to 701. The WHERE does not drop deleted rows, so
    // all 300 are counted.
    open(ds, "SELECT S.Id, S.Amount FROM Sales S WHERE S.Name <> 'x' ORDER BY S.Id DESC LIMIT 300");
    ASSERT_TRUE(ds.paged());
    EXPECT_EQ(ds.recordCount(), 300);
    Money expected;
    for (int i = 701; i <= 1000; ++i) expected = expected + Money::fromScaled(i * 12347LL % 9999991);
    EXPECT_EQ(ds.sum("Amount"), expected);
    ds.last();
    EXPECT_EQ(ds["Id"].asInteger(), 701);
}

TEST_P(DataSetPaging, ARowGoneSinceTheOpenReadsAsNull) {
    DataSet ds;
    open(ds, SalesSql());
    ds.setRecNo(800);
    // 932 Ids lie above 68, less 133 deleted, so Id 68 is record 800.
    EXPECT_EQ(ds["Id"].asInteger(), 68);  // past the first page: the keys are read now
    conn->execute("UPDATE Sales SET Deleted = 1 WHERE Id = 500");
    // The key 500 was read before the update, so locate still finds it, but its row no longer
    // comes back and its fields read null.
    ASSERT_TRUE(ds.locate("Id", Variant(500)));
    EXPECT_TRUE(ds["Name"].isNull());
    EXPECT_TRUE(ds.locate("Id", Variant(499)));
    EXPECT_EQ(ds["Name"].asString(), "Sale 499");
}

TEST_P(DataSetPaging, RowsGoneBeforeTheKeysWereReadReadAsNull) {
    DataSet ds;
    open(ds, SalesSql());
    conn->execute("UPDATE Sales SET Deleted = 1 WHERE Id > 100");
    ds.setRecNo(800);
    EXPECT_TRUE(ds["Name"].isNull());
    // Of sales 1 to 100, 14 are deleted, leaving 86. Record 800 no longer exists, so its Name
    // reads null.
    EXPECT_EQ(ds.recordCount(), 86);  // the keys read now: sales 1 to 100, less the deleted
}

// A list in rising order of its key (the bills list by number) keeps one key a page, not one a
// row, and reads each page by its range of keys: the same rows, positions, locates and sums.
TEST_P(DataSetPaging, ARisingKeyKeepsAKeyAPageNotARow) {
    const std::string sql =
        "SELECT S.Id, S.Name, S.Amount, K.KindName FROM Sales S LEFT JOIN Kinds K ON S.Kind = "
        "K.Kind WHERE S.Deleted = 0 ORDER BY S.Id";
    DataSet paged, whole;
    open(paged, sql);
    open(whole, sql, false);
    ASSERT_TRUE(paged.paged());
    EXPECT_EQ(Walk(paged), Walk(whole));
    // One key per page: 858 rows in pages of 50 give 18 keys.
    EXPECT_EQ(paged.heldKeys(), (858 + kPage - 1) / kPage);
    EXPECT_LE(paged.bufferedRows(), 4 * kPage);
    for (int r = paged.recordCount() - 1; r >= 0; r -= 37)
        EXPECT_EQ(paged.valueAt(r, "Amount"), whole.valueAt(r, "Amount")) << r;
    EXPECT_EQ(paged.sum("Amount"), whole.sum("Amount"));
    for (int id : {1, 50, 58, 999, 1000}) {
        ASSERT_TRUE(paged.locate("Id", Variant(id))) << id;
        ASSERT_TRUE(whole.locate("Id", Variant(id))) << id;
        EXPECT_EQ(paged.recNo(), whole.recNo()) << id;
    }
    // 0 and 1001 lie outside the Ids, and 7 is deleted.
    for (int id : {0, 7, 1001}) EXPECT_FALSE(paged.locate("Id", Variant(id))) << id;

    // Four times the rows: still a key a page.
    addSales(1001, 4000);
    paged.refresh();
    EXPECT_EQ(paged.recordCount(), 3429);
    paged.last();
    EXPECT_EQ(paged["Id"].asInteger(), 4000);
    // 3429 rows in pages of 50 give 69 keys.
    EXPECT_EQ(paged.heldKeys(), (3429 + kPage - 1) / kPage);
}

// TEST_P tests run only once instantiated, and this macro instantiates the suite.
TORVANE_BOTH_ENGINES(DataSetPaging);

}  // namespace
