/*
 * Runs the database upgrade on a schema database with both engines and checks what it alters, what
 * it logs and which version it stores. The fixture records every ALTER statement the session's
 * connection sends, so a test can count exactly the columns the upgrade added. StoreVersion
 * rewrites Settings row 1, which the upgrade reads and updates, and DropTaxColumn removes a column
 * so the upgrade has one to add. Upgrade() points a spare TDBUpgrade at the session so its column
 * and statement helpers can be called directly.
 */
#include "core/Upgrade_Form.h"

#include <gtest/gtest.h>

#include "platform/web/Harness.h"
#include "tests/core/SchemaFixture.h"

namespace {

class SchemaUpgrade : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // A skipped engine leaves out the rest of the setup, because no test body will run on it.
        if (IsSkipped()) return;
        Session().Connection()->setStatementRecorder([this](const std::string& sql) {
            // Only statements that begin with ALTER are kept. rfind at position 0 is a prefix
            // test, so ALTER appearing inside other text is not counted.
            if (sql.rfind("ALTER", 0) == 0) alters.push_back(sql);
        });
    }
    void StoreVersion(const std::string& v) {
        // Deleting before inserting leaves exactly one version row whether or not one existed. A
        // test can also start from no row by deleting it.
        conn->execute("DELETE FROM Settings WHERE Setting_id = 1");
        conn->execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '" + v +
                      "')");
    }
    std::string Version() {
        return conn->queryValue("SELECT Setting_value FROM Settings WHERE Setting_id = 1").toString();
    }
    void DropTaxColumn(const char* table, const char* column) {
        conn->execute(std::string("ALTER TABLE ") + table + " DROP COLUMN " + column);
    }
    // Whether the database came out current with nothing failed (a session's connect then
    // leaves it unexamined for a while).
    bool Run() {
        // The record is cleared at the start of each run. The ALTERs sent by DropTaxColumn before
        // the run are therefore not counted, while the log keeps collecting across runs within one
        // test.
        alters.clear();
        return RunDBUpgrade(&Session(), [this](const std::string& line) { log.push_back(line); });
    }
    TDBUpgrade& Upgrade() {
        // The form is bound to the session each time it is fetched, so its helpers query the same
        // connection the upgrade used.
        form.Connection = &Session();
        return form;
    }
    TDBUpgrade form;
    std::vector<std::string> alters, log;
};

TEST_P(SchemaUpgrade, ACurrentDatabaseIsLeftAloneAndAMissingVersionRowCountsAsCurrent) {
    StoreVersion("4.0.11");
    // The stored version is already current, so the dropped column stays missing: the upgrade
    // sends no ALTER at all.
    DropTaxColumn("Bill", "Added_Tax_Perc");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(alters.empty());
    // With the version row gone the upgrade still alters nothing. It writes the version back,
    // which is why the row reads 4.0.11 again afterwards.
    conn->execute("DELETE FROM Settings WHERE Setting_id = 1");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(alters.empty());
    EXPECT_EQ(Version(), "4.0.11");
}

TEST_P(SchemaUpgrade, IndexesAreAddedWhateverTheStoredVersion) {
    // The index is recreated under both a current and an older stored version, so index creation
    // does not depend on the version check.
    for (const char* version : {"4.0.11", "4.0.3"}) {
        SCOPED_TRACE(version);
        StoreVersion(version);
        conn->execute("DROP INDEX Vouchers_Bill");
        Run();
        EXPECT_TRUE(log.empty());
        // The server engine folds unquoted names to lower case, which is why the name is given in
        // lower case in pg_indexes.
        EXPECT_EQ(conn->queryValue(isPg() ? "SELECT count(*) FROM pg_indexes WHERE indexname = 'vouchers_bill'"
                                          : "SELECT count(*) FROM sqlite_master WHERE name = 'Vouchers_Bill'")
                      .toInt(),
                  1);
    }
}

TEST_P(SchemaUpgrade, AddsOnlyTheMissingColumnsOfEveryTableAndStoresTheVersion) {
    // Each older version, including 4.0.10 whose last part has two digits, gets the same three
    // columns added.
    for (const char* older : {"4.0.3", "4.0.10", "3.0.0"}) {
        SCOPED_TRACE(older);
        StoreVersion(older);
        DropTaxColumn("Bill", "Added_Tax_amount");
        DropTaxColumn("Bill", "Added_Tax_Perc");
        DropTaxColumn("Orders_items", "Added_Tax_Perc");
        EXPECT_TRUE(Run());
        // Three drops give three ALTERs. Columns still present on Bill_items and Orders are left
        // alone.
        EXPECT_EQ(alters.size(), 3u);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(Version(), "4.0.11");
        // The column names are given in mixed letter case, so ColumnExists has to match names
        // regardless of case.
        for (const char* t : {"Bill", "Bill_items", "Orders", "Orders_items"})
            for (const char* c : {"added_tax_amount", "ADDED_TAX_PERC"})
                EXPECT_TRUE(Upgrade().ColumnExists(t, c)) << t << "." << c;
    }
    // 15.125 survives a round trip, so the added column keeps at least three decimals on either
    // engine.
    conn->execute("INSERT INTO Bill (Bill_id, Added_Tax_Perc) VALUES (1, 15.125)");
    EXPECT_EQ(conn->queryValue("SELECT Added_Tax_Perc FROM Bill").toMoney(), db::Money::fromText("15.125"));
}

TEST_P(SchemaUpgrade, StatementTextFollowsTheConnectionsEngine) {
    EXPECT_EQ(Upgrade().AddColumnStatement("Bill", "Added_Tax_Perc"),
              isPg() ? "ALTER TABLE Bill ADD Added_Tax_Perc numeric(19,4) DEFAULT 0"
                     : "ALTER TABLE Bill Add    Column    Added_Tax_Perc Money Default 0");
}

TEST_P(SchemaUpgrade, AMissingTableIsLoggedAndTheVersionStaysOldUntilEverythingExists) {
    StoreVersion("4.0.5");
    conn->execute("DROP TABLE Orders_items");
    DropTaxColumn("Bill", "Added_Tax_amount");
    // The run returns false because a table was missing, yet the other tables are still upgraded.
    EXPECT_FALSE(Run());
    EXPECT_EQ(alters.size(), 1u);  // Bill still gets its column
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Update Problem :", 0), 0u);
    EXPECT_NE(log[0].find("Orders_items"), std::string::npos);
    // The version row stays at the old value until every table has its columns.
    EXPECT_EQ(Version(), "4.0.5");

    // ExecUpgradeSQL returns false for a statement on a table that does not exist.
    EXPECT_FALSE(Upgrade().ExecUpgradeSQL("ALTER TABLE Nowhere Add x Money"));
}

TEST_P(SchemaUpgrade, AClosedConnectionDoesNothing) {
    // A null session with a null logger is accepted and gives false.
    EXPECT_FALSE(RunDBUpgrade(nullptr, nullptr));
    // A closed session is not upgraded, and no problem line is logged for it.
    Session().Close();
    Run();
    EXPECT_TRUE(log.empty());
}

TEST_P(SchemaUpgrade, ABrowserSessionSeesTheProgressWindowOnlyWhileColumnsAreAdded) {
    web::Harness browser;
    browser.Start();
    // Collects the caption of every form the browser was told to create, each as JSON text.
    auto windows = [&] {
        std::vector<std::string> captions;
        for (auto& f : browser.CommandsOf("form")) captions.push_back(f["form"]["props"]["caption"].dump());
        return captions;
    };
    StoreVersion("4.0.11");
    // With nothing to add, no progress window is ever created.
    browser.Run([&] { RunDBUpgrade(&Session(), nullptr); });
    EXPECT_TRUE(windows().empty());

    StoreVersion("4.0.8");
    DropTaxColumn("Orders", "Added_Tax_Perc");
    // One window whose caption holds DBUpgrade is created and closed exactly once while the column
    // is added, and the version ends current.
    browser.Run([&] { RunDBUpgrade(&Session(), nullptr); });
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_NE(windows()[0].find("DBUpgrade"), std::string::npos);
    EXPECT_EQ(browser.CommandsOf("close").size(), 1u);
    EXPECT_EQ(Version(), "4.0.11");
}

// Instantiates every test above once for each database engine.
TORVANE_BOTH_ENGINES(SchemaUpgrade);

}  // namespace
