/*
 * Tests db::Connection on both database engines through a parameterized fixture. Each test starts
 * with an Items table that SetUp creates. The tests cover typed reads, exact money arithmetic,
 * error states, case-insensitive metadata, transactions, statement recording, quoting and LIKE
 * matching of typed text. The plain tests at the end check a failed Postgres connection, script
 * splitting and the dialect helpers.
 */
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include "platform/db/Dialect.h"
#include "platform/db/ScriptSplit.h"
#include "tests/platform/db/EngineFixture.h"

using db::Money;
using db::Variant;
using testsupport::EngineTest;

// SetUp returns before creating the table when the fixture skips the engine. Column types come
// from the fixture's per-engine helpers.
class ConnectionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("CREATE TABLE Items (Item_id Integer NOT NULL PRIMARY KEY, Name_e " + textType(20) + ", Price " +
                      moneyType() + ", Active " + bitType() + " DEFAULT 1, Qty Smallint)");
    }
};

TEST_P(ConnectionTest, ReadsTypedValuesBack) {
    conn->execute("INSERT INTO Items (Item_id, Name_e, Price, Active, Qty) VALUES (1, 'Tea', 1.15, 1, 3)");
    // This row omits Active and Qty, so Active takes its DEFAULT 1. The price tests twelve integer
    // digits with four decimals.
    conn->execute("INSERT INTO Items (Item_id, Name_e, Price) VALUES (2, NULL, 123456789012.3456)");
    auto rs = conn->query("SELECT Item_id, Name_e, Price, Qty FROM Items ORDER BY Item_id");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.columns[2].kind, db::ValueKind::Currency);
    EXPECT_TRUE(db::SameText(rs.columns[1].baseTable, "Items"));
    EXPECT_TRUE(db::SameText(rs.columns[1].baseColumn, "Name_e"));
    // Column lookup ignores case: "PRICE" finds Price at index 2.
    EXPECT_EQ(rs.columnIndex("PRICE"), 2);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
    EXPECT_EQ(rs.rows[0][1].toString(), "Tea");
    EXPECT_EQ(rs.rows[0][2].type(), db::VariantType::Currency);
    EXPECT_EQ(rs.rows[0][2].toMoney().toString(), "1.15");
    EXPECT_TRUE(rs.rows[1][1].isNull());
    EXPECT_EQ(rs.rows[1][2].toMoney().toString(), "123456789012.3456");
    EXPECT_EQ(conn->queryValue("SELECT Active FROM Items WHERE Item_id = 2").toInt(), 1);  // default applied
    EXPECT_TRUE(conn->queryValue("SELECT Name_e FROM Items WHERE Item_id = 99").isNull());
}

TEST_P(ConnectionTest, MoneySumsAreExactOnBothEngines) {
    // 1000 × 0.1001 is exactly 100.1. Money's text form drops trailing zeros, so the sum prints
    // "100.1" and not "100.1000".
    for (int i = 1; i <= 1000; ++i)
        conn->execute("INSERT INTO Items (Item_id, Price) VALUES (?, ?)",
                      {Variant(i), Variant(Money::fromText("0.1001"))});
    Money sum = conn->queryValue("SELECT Sum(Price) FROM Items").toMoney();
    EXPECT_EQ(sum.toString(), "100.1");
    Money diff = conn->queryValue("SELECT Sum(Price) - 100 FROM Items").toMoney();
    EXPECT_EQ(diff.toString(), "0.1");
}

TEST_P(ConnectionTest, AmountsBeyondTheMoneyRangeAreRefusedOnRead) {
    // The insert itself succeeds. Only the read is expected to throw, and it must do so with state
    // "22003".
    conn->execute("INSERT INTO Items (Item_id, Price) VALUES (1, 999999999999999.9999)");
    try {
        conn->query("SELECT Price FROM Items");
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), "22003") << e.what();
    }
}

TEST_P(ConnectionTest, ErrorsCarryTheEngineMessageAndSqlState) {
    conn->execute("INSERT INTO Items (Item_id) VALUES (1)");
    // The cases are a repeated key after row 1 exists, a missing table and a misspelled keyword.
    // The connection must also keep the message and state of the error it threw.
    struct Case {
        const char* sql;
        const char* state;
    } cases[] = {
        {"INSERT INTO Items (Item_id) VALUES (1)", "23505"},
        {"SELECT * FROM NoSuchTable", "42P01"},
        {"SELEC 1", "42601"},
    };
    for (auto& c : cases) {
        try {
            conn->execute(c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.sqlState(), c.state) << c.sql << ": " << e.what();
            EXPECT_FALSE(std::string(e.what()).empty());
            EXPECT_EQ(conn->lastError(), e.what());
            EXPECT_EQ(conn->lastSqlState(), c.state);
        }
    }
}

TEST_P(ConnectionTest, TablesAndColumnsIgnoreCase) {
    EXPECT_TRUE(conn->hasTable("ITEMS"));
    EXPECT_FALSE(conn->hasTable("Bill"));
    EXPECT_TRUE(conn->hasColumn("items", "name_E"));
    EXPECT_FALSE(conn->hasColumn("Items", "Nothing"));
    // Five columns, as in SetUp's CREATE TABLE.
    EXPECT_EQ(conn->columns("Items").size(), 5u);
    auto pk = conn->primaryKey("items");
    ASSERT_EQ(pk.size(), 1u);
    EXPECT_TRUE(db::SameText(pk[0], "Item_id"));
}

TEST_P(ConnectionTest, TransactionsAndSavepoints) {
    conn->begin(true);
    conn->execute("INSERT INTO Items (Item_id) VALUES (1)");
    // The rollback leaves the table empty, so the count is 0.
    conn->rollback();
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Items").toInt(), 0);

    conn->begin();
    conn->execute("INSERT INTO Items (Item_id) VALUES (1)");
    // executeTolerated reports the failure by returning false instead of throwing, and still
    // records the state.
    EXPECT_FALSE(conn->executeTolerated("INSERT INTO Items (Item_id) VALUES (1)"));  // duplicate key
    EXPECT_EQ(conn->lastSqlState(), "23505");
    conn->execute("INSERT INTO Items (Item_id) VALUES (2)");  // the transaction is still usable
    conn->commit();
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Items").toInt(), 2);
}

TEST_P(ConnectionTest, CommitOfAFailedTransactionIsReported) {
    // Per the skip message, only PostgreSQL keeps a failed transaction open. There, commit throws
    // and leaves no transaction, and even row 1 is gone.
    if (!isPg()) GTEST_SKIP() << "only PostgreSQL keeps a failed transaction open";
    conn->begin();
    conn->execute("INSERT INTO Items (Item_id) VALUES (1)");
    EXPECT_THROW(conn->execute("INSERT INTO Items (Item_id) VALUES (1)"), db::DbError);
    EXPECT_THROW(conn->commit(), db::DbError);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Items").toInt(), 0);
}

TEST_P(ConnectionTest, StatementRecorderSeesEveryStatement) {
    std::vector<std::string> seen;
    // The recorder receives each statement's exact text, in order, from both execute and query.
    conn->setStatementRecorder([&](const std::string& s) { seen.push_back(s); });
    conn->execute("DELETE FROM Items");
    conn->query("SELECT * FROM Items");
    EXPECT_EQ(seen, (std::vector<std::string>{"DELETE FROM Items", "SELECT * FROM Items"}));
}

TEST_P(ConnectionTest, QuotedAndLikeTextRoundTrips) {
    // These names hold a single quote, a semicolon, a percent sign and double quotes. quote
    // doubles single quotes, so a name round-trips unchanged.
    const char* names[] = {"O'Brien's", "a;b", "50% off", "Tea \"house\""};
    int id = 0;
    for (auto* n : names)
        conn->execute("INSERT INTO Items (Item_id, Name_e) VALUES (" + std::to_string(++id) + ", " + db::quote(n) +
                      ")");
    for (auto* n : names)
        EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Items WHERE Name_e = " + db::quote(n)).toString(), n);
    auto like = [&](const std::string& typed) {
        return conn
            ->queryValue("SELECT Count(*) FROM Items WHERE " + db::likeCondition(conn->engine(), "Name_e", typed))
            .toInt();
    };
    // Matching ignores case: "*o'brien*" finds "O'Brien's" and "TEA*" finds Tea "house".
    EXPECT_EQ(like("*o'brien*"), 1);
    EXPECT_EQ(like("*A;B*"), 1);
    EXPECT_EQ(like("TEA*"), 1);
    conn->execute("INSERT INTO Items (Item_id, Name_e) VALUES (1234, 'x')");
    // The percent sign here is written raw rather than typed, so it is a wildcard. castText turns
    // Item_id into text so 1234 matches '12%'.
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Items WHERE " + db::castText(conn->engine(), "Item_id", 10) + " " +
                               db::likeOperator(conn->engine()) + " '12%'")
                  .toInt(),
              1);
    // Plain equality also ignores case on both engines, so the upper-case literal finds Tea
    // "house".
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Items WHERE Name_e = 'TEA \"HOUSE\"'").toInt(), 1);
    EXPECT_EQ(conn->query("SELECT * FROM Items ORDER BY Item_id" + db::limit(2)).rows.size(), 2u);
}

// Typed text matches itself: "%", "_" and "\" are no wildcards or escapes on either engine,
// and a trailing backslash is no broken pattern; "*" stays the wildcard.
TEST_P(ConnectionTest, LikeTextMatchesWhatWasTyped) {
    const char* names[] = {"50% off", "5000 off", "a_b", "axb", "a\\b", "back\\", "ab"};
    int id = 0;
    for (auto* n : names)
        conn->execute("INSERT INTO Items (Item_id, Name_e) VALUES (" + std::to_string(++id) + ", " + db::quote(n) +
                      ")");
    struct Case {
        const char* typed;
        // Expected matches are listed as comma-joined Item_ids in order, and "" means no row. For
        // example "A*B" matches "a_b", "axb", "a\b" and "ab", giving 3,4,5,7.
        const char* found;  // names by insertion number
    } cases[] = {
        {"*50%*", "1"},     {"50%*", "1"},   {"*a_b*", "3"}, {"a_b", "3"},      {"*a\\b*", "5"},
        {"*\\", "6"},       {"back\\", "6"}, {"\\", ""},     {"50*off", "1,2"}, {"*", "1,2,3,4,5,6,7"},
        {"A*B", "3,4,5,7"}, {"%", ""},       {"_", ""},
    };
    for (const Case& c : cases) {
        std::string found;
        for (auto& row : conn->query("SELECT Item_id FROM Items WHERE " +
                                     db::likeCondition(conn->engine(), "Name_e", c.typed) + " ORDER BY Item_id")
                             .rows)
            found += (found.empty() ? "" : ",") + row[0].toString();
        EXPECT_EQ(found, c.found) << c.typed;
    }
}

TEST_P(ConnectionTest, ClosedConnectionRefusesWork) {
    conn->close();
    EXPECT_FALSE(conn->isOpen());
    EXPECT_THROW(conn->execute("SELECT 1"), db::DbError);
}

// Instantiates every TEST_P above once for each engine.
TORVANE_BOTH_ENGINES(ConnectionTest);

TEST(Connection, BadPostgresParametersGiveAClearError) {
    // Port 1 with a two-second connect_timeout makes the attempt fail quickly, and openPostgres
    // must throw db::DbError.
    EXPECT_THROW(db::Connection::openPostgres({{"host", "127.0.0.1"}, {"port", "1"}, {"connect_timeout", "2"}}),
                 db::DbError);
}

TEST(ScriptSplit, SplitsOnlyOutsideQuotesAndComments) {
    using V = std::vector<std::string>;
    // Empty and blank pieces are dropped and each piece is trimmed. Semicolons inside quotes
    // (including doubled quotes), line comments, block comments and $$ or $tag$ bodies do not
    // split. "$1" is no dollar quote, so the semicolon after it still splits.
    EXPECT_EQ(db::SplitScript("A;;B;  ;C"), (V{"A", "B", "C"}));
    EXPECT_EQ(db::SplitScript("insert 'x;y'; b"), (V{"insert 'x;y'", "b"}));
    EXPECT_EQ(db::SplitScript("a 'it''s;'; b"), (V{"a 'it''s;'", "b"}));
    EXPECT_EQ(db::SplitScript("a -- c;d\n; b /* ; */"), (V{"a -- c;d", "b /* ; */"}));
    EXPECT_EQ(db::SplitScript("  ; ;  "), V{});
    EXPECT_EQ(db::SplitScript("f AS $$ BEGIN x; END $$; g AS $b$ y; $b$; h $1;"),
              (V{"f AS $$ BEGIN x; END $$", "g AS $b$ y; $b$", "h $1"}));
}

TEST(Dialect, Helpers) {
    EXPECT_EQ(db::quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(db::quotedName("Bill \"A\""), "\"Bill \"\"A\"\"\"");
    EXPECT_EQ(db::likeText("*a'b*"), "'%a''b%' ESCAPE '\\'");
    EXPECT_EQ(db::likeText("5%_\\*"), "'5\\%\\_\\\\%' ESCAPE '\\'");
    // The money literal drops trailing zeros: -12.50 becomes -12.5.
    EXPECT_EQ(db::moneyLiteral(Money::fromText("-12.50")), "-12.5");
    EXPECT_EQ(db::limit(5), " LIMIT 5");
}
