// Datasets over real tables on both engines: write-back, keys, transactional posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgConnection.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "tests/platform/db/EngineFixture.h"

using db::DataSet;
using db::DataSetState;
using db::Money;
using db::Variant;

namespace {

class WriteBack : public testsupport::EngineTest {
protected:
    // Customers has a one-column key and column defaults, and Bill_items a two-column key. Only
    // then is the recorder installed, so table setup is not logged.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("CREATE TABLE Customers (Cust_id Integer NOT NULL PRIMARY KEY, Name_e " + textType() +
                      ", Phone " + textType() + ", Debits " + moneyType() + " DEFAULT 0, Active " + bitType() +
                      " DEFAULT 1)");
        conn->execute("CREATE TABLE Bill_items (Bill_id Integer NOT NULL, Item_no Smallint NOT NULL, Rate " +
                      moneyType() + ", Qty Integer, PRIMARY KEY (Bill_id, Item_no))");
        conn->execute("INSERT INTO Customers (Cust_id, Name_e, Phone, Debits) VALUES (1, 'Ali', '111', 10.5)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_e, Phone, Debits) VALUES (2, 'Sara', '222', 0)");
        // Every statement sent through conn is recorded, so tests can check the SQL that
        // write-back produced.
        conn->setStatementRecorder([this](const std::string& s) { statements.push_back(s); });
    }
    // A non-empty where must start with a space, as in " WHERE ...".
    std::unique_ptr<DataSet> customers(const std::string& where = "") {
        auto ds = std::make_unique<DataSet>(conn.get());
        ds->setCommandText("SELECT Cust_id, Name_e, Phone, Debits, Active FROM Customers" + where +
                           " ORDER BY Cust_id");
        ds->open();
        return ds;
    }
    // Searches newest first for a statement starting with verb (rfind at 0 is a prefix test), and
    // returns an empty string if none is found.
    std::string lastStatement(const char* verb) {
        for (auto it = statements.rbegin(); it != statements.rend(); ++it)
            if (it->rfind(verb, 0) == 0) return *it;
        return {};
    }
    std::vector<std::string> statements;
};

TEST_P(WriteBack, InsertSendsAssignedColumnsAndReadsDefaultsBack) {
    auto ds = customers();
    ds->append();
    ds->fieldByName("Cust_id").setAsInteger(3);
    ds->fieldByName("Name_e").setAsString("Omar");
    ds->post();
    // Sent: the assigned columns; read back with the insert itself: the others.
    EXPECT_EQ(db::LowerText(lastStatement("INSERT")),
              "insert into customers (cust_id, name_e) values (?, ?) returning phone, debits, active");
    EXPECT_TRUE(ds->fieldByName("Active").asBoolean());  // the column default, read back
    // The Debits default of 0 reads back as zero money.
    EXPECT_EQ(ds->fieldByName("Debits").asCurrency(), Money());
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Customers WHERE Cust_id = 3").toString(), "Omar");
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST_P(WriteBack, UpdateSendsOnlyChangedColumnsByTheOriginalKey) {
    auto ds = customers();
    ds->locate("Cust_id", Variant(1));
    ds->edit();
    ds->fieldByName("Name_e").setAsString("Ali Hassan");
    // Another user changes another column of the same row meanwhile.
    auto other = open();
    // The update names only Name_e and finds the row by Cust_id, so the phone the other connection
    // wrote survives.
    other->execute("UPDATE Customers SET Phone = '999' WHERE Cust_id = 1");
    ds->post();
    auto upd = db::LowerText(lastStatement("UPDATE"));
    EXPECT_EQ(upd, "update customers set name_e = ? where cust_id = ?");
    EXPECT_EQ(conn->queryValue("SELECT Phone FROM Customers WHERE Cust_id = 1").toString(), "999");
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Customers WHERE Cust_id = 1").toString(), "Ali Hassan");

    statements.clear();
    ds->edit();
    // Setting the stored value again leaves nothing changed, so no UPDATE is sent.
    ds->fieldByName("Name_e").setAsString("Ali Hassan");  // same value: nothing to send
    ds->post();
    EXPECT_TRUE(lastStatement("UPDATE").empty());
}

TEST_P(WriteBack, ACompositeKeyThatChangesIsFoundByItsOriginalValues) {
    conn->execute("INSERT INTO Bill_items (Bill_id, Item_no, Rate, Qty) VALUES (7, 1, 2.5, 1)");
    conn->execute("INSERT INTO Bill_items (Bill_id, Item_no, Rate, Qty) VALUES (7, 2, 3, 1)");
    DataSet ds(conn.get());
    ds.setCommandText("SELECT * FROM Bill_items WHERE Bill_id = 7 ORDER BY Item_no");
    ds.open();
    ds.locate("Item_no", Variant(2));
    ds.edit();
    ds["Item_no"].setAsInteger(5);
    // Both key columns change, so the update must find the row by its original values 7 and 2.
    ds["Bill_id"].setAsInteger(8);
    ds.post();
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Bill_items WHERE Bill_id = 8 AND Item_no = 5").toInt(), 1);
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Bill_items").toInt(), 2);
    ds.first();
    // The first row, 7 and 1, is deleted by its key, leaving only 8 and 5.
    ds.deleteRecord();
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Bill_items").toInt(), 1);
    EXPECT_EQ(conn->queryValue("SELECT Item_no FROM Bill_items").toInt(), 5);
}

TEST_P(WriteBack, ARowGoneMeanwhileIsReportedAndTheEditKept) {
    auto ds = customers();
    ds->edit();
    ds->fieldByName("Phone").setAsString("5");
    open()->execute("DELETE FROM Customers WHERE Cust_id = 1");
    // The update finds no row, and DbError is raised with the edit kept. A delete of the same gone
    // row raises too.
    EXPECT_THROW(ds->post(), db::DbError);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->fieldByName("Phone").asString(), "5");
    ds->cancel();
    EXPECT_THROW(ds->deleteRecord(), db::DbError);
}

TEST_P(WriteBack, ReadOnlyDatasetsRefuseChanges) {
    auto ds = customers();
    ds->close();
    // Read-only is set while closed, then the dataset is reopened.
    ds->setReadOnly(true);
    ds->open();
    EXPECT_THROW(ds->edit(), db::DbError);
    EXPECT_THROW(ds->insert(), db::DbError);
    EXPECT_THROW(ds->deleteRecord(), db::DbError);
}

TEST_P(WriteBack, NamesWithApostropheAndSemicolonRoundTripThroughSaveAndLike) {
    auto ds = customers();
    const char* names[] = {"O'Brien", "Tea; Coffee"};
    int id = 10;
    for (auto* n : names) {
        ds->append();
        ds->fieldByName("Cust_id").setAsInteger(id++);
        ds->fieldByName("Name_e").setAsString(n);
        ds->post();
    }
    for (auto* n : names) {
        // Asterisks are the wildcards passed to likeCondition; the typed text keeps the apostrophe
        // or the semicolon.
        std::string typed = std::string("*") + std::string(n).substr(0, 5) + "*";
        auto found = customers(" WHERE " + db::likeCondition(conn->engine(), "Name_e", typed));
        ASSERT_EQ(found->recordCount(), 1) << n;
        EXPECT_EQ(found->fieldByName("Name_e").asString(), n);
        // Case is ignored by the Like search on both engines.
        auto upper = customers(" WHERE " + db::likeCondition(conn->engine(), "Name_e", "*" + db::LowerText(n) + "*"));
        EXPECT_EQ(upper->recordCount(), 1) << n;
    }
}

TEST_P(WriteBack, TextLongerThanTheCatalogColumnIsRefused) {
    db::Catalog catalog;
    catalog.add({"Customers",
                 {{"Cust_id", db::ColumnType::Integer, 0, {}, true, true},
                  {"Name_e", db::ColumnType::Varchar, 5, {}, false, false},
                  {"Phone", db::ColumnType::Varchar, 20, {}, false, false},
                  {"Debits", db::ColumnType::Money, 0, {}, false, false},
                  {"Active", db::ColumnType::Bit, 0, {}, false, false}},
                 {}});
    DataSet ds(conn.get());
    ds.setCatalog(&catalog);
    // The declared size of 50 gives way to the catalog's 5.
    ds.addField("Name_e", db::FieldType::String, 50);  // a form's declaration takes the catalog width
    ds.setCommandText("SELECT Cust_id, Name_e, Active FROM Customers ORDER BY Cust_id");
    ds.open();
    EXPECT_EQ(ds["Name_e"].size(), 5);
    EXPECT_EQ(ds.field(0).name(), "Cust_id");  // the catalog's spelling on both engines
    EXPECT_EQ(ds["Active"].type(), db::FieldType::Boolean);
    EXPECT_TRUE(ds["Active"].asBoolean());
    ds.edit();
    // Six characters exceed the catalog width of 5, while five are accepted and saved.
    EXPECT_THROW(ds["Name_e"].setAsString("Abcdef"), db::DbError);
    ds["Name_e"].setAsString("Abcde");
    ds.post();
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Customers WHERE Cust_id = 1").toString(), "Abcde");
}

TEST_P(WriteBack, FieldsAreTypedAlikeOnBothEngines) {
    DataSet ds(conn.get());
    ds.setCommandText("SELECT * FROM Bill_items");
    ds.open();
    EXPECT_EQ(ds["Item_no"].type(), db::FieldType::Smallint);
    EXPECT_EQ(ds["Bill_id"].type(), db::FieldType::Integer);
    EXPECT_EQ(ds["Rate"].type(), db::FieldType::Currency);
    ds.append();
    EXPECT_THROW(ds["Item_no"].setAsInteger(40000), db::DbError);
    // Bill_id is Integer, so 40000 is accepted where Item_no, a Smallint, refuses it.
    ds["Bill_id"].setAsInteger(40000);  // record numbers are Integer: no limit at 32,767
    ds["Item_no"].setAsInteger(1);
    ds.post();
    EXPECT_EQ(conn->queryValue("SELECT Bill_id FROM Bill_items").toInt(), 40000);
}

TEST_P(WriteBack, MoneyThroughDatasetsIsExact) {
    DataSet ds(conn.get());
    ds.setCommandText("SELECT * FROM Bill_items");
    ds.open();
    for (int i = 1; i <= 300; ++i) {
        ds.append();
        ds["Bill_id"].setAsInteger(1);
        ds["Item_no"].setAsInteger(i);
        ds["Rate"].setAsString("0.3333");
        ds["Qty"].setAsInteger(3);
        ds.post();
    }
    // 300 × 0.3333 = 99.99, and with Qty 3 it is 299.97, exactly.
    EXPECT_EQ(conn->queryValue("SELECT Sum(Rate) FROM Bill_items").toMoney().toString(), "99.99");
    EXPECT_EQ(conn->queryValue("SELECT Sum(Rate * Qty) FROM Bill_items").toMoney().toString(), "299.97");
    ds.close();
    ds.open();
    Money total;
    for (ds.first(); !ds.eof(); ds.next()) total += ds["Rate"].asCurrency() * ds["Qty"].asLargeInt();
    // Reading back and multiplying in money gives the same exact total.
    EXPECT_EQ(total.toString(), "299.97");
}

TEST_P(WriteBack, AFailedTransactionalPostLeavesDatabaseAndDatasetAsBefore) {
    auto ds = customers();
    ds->locate("Cust_id", Variant(2));
    // AfterPost changes another row, then aborts. PostScope::post rolls back both the insert and
    // that update.
    ds->afterPost = [this](DataSet&) {
        conn->execute("UPDATE Customers SET Debits = 99 WHERE Cust_id = 1");
        throw os::EAbort();
    };
    ds->append();
    ds->fieldByName("Cust_id").setAsInteger(5);
    ds->fieldByName("Name_e").setAsString("New");
    EXPECT_THROW(db::PostScope::post(*ds), os::EAbort);
    // The dataset is still inserting, with its values, and holds the two original rows.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(ds->fieldByName("Name_e").asString(), "New");
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Customers").toInt(), 2);
    EXPECT_EQ(conn->queryValue("SELECT Debits FROM Customers WHERE Cust_id = 1").toMoney().toString(), "10.5");

    ds->afterPost = nullptr;  // the same record saves once the fault is gone
    db::PostScope::post(*ds);
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Customers").toInt(), 3);
}

TEST_P(WriteBack, AToleratedFailingStatementDoesNotLoseTheSave) {
    auto ds = customers();
    bool tolerated = true;
    ds->afterPost = [&](DataSet&) {
        // executeTolerated returns false for the duplicate key instead of throwing, and both the
        // following update and the save commit.
        tolerated = conn->executeTolerated("INSERT INTO Customers (Cust_id) VALUES (1)");  // duplicate key
        conn->execute("UPDATE Customers SET Debits = 1 WHERE Cust_id = 2");
    };
    ds->edit();
    ds->fieldByName("Phone").setAsString("123");
    db::PostScope::post(*ds);
    EXPECT_FALSE(tolerated);
    EXPECT_EQ(conn->queryValue("SELECT Phone FROM Customers WHERE Cust_id = 1").toString(), "123");
    EXPECT_EQ(conn->queryValue("SELECT Debits FROM Customers WHERE Cust_id = 2").toInt(), 1);
}

TEST_P(WriteBack, AHandlerMayReopenAndInsertInsideAfterPost) {
    auto ds = customers();
    bool first = true;
    // The guard stops the inner post from reopening again.
    ds->afterPost = [&](DataSet& d) {
        if (!first) return;
        first = false;
        d.close();
        d.open();
        d.append();
        d["Cust_id"].setAsInteger(21);
        d.post();
    };
    ds->append();
    ds->fieldByName("Cust_id").setAsInteger(20);
    db::PostScope::post(*ds);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    // Two seeded rows plus 20 and 21.
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Customers WHERE Cust_id IN (20, 21)").toInt(), 2);
}

TEST_P(WriteBack, NumbersDrawnInsideScopesAreDistinct) {
    // Each draw reads the largest Id plus one and inserts it inside a scope, while two connections
    // draw at once.
    auto draw = [](db::Connection& c) {
        int next = 0;
        db::PostScope::run(c, [&] {
            next = c.queryValue("SELECT Coalesce(Max(Cust_id), 0) + 1 FROM Customers").toInt();
            c.execute("INSERT INTO Customers (Cust_id) VALUES (" + std::to_string(next) + ")");
        });
        return next;
    };
    auto second = open();
    std::vector<int> got;
    std::thread t([&] {
        for (int i = 0; i < 10; ++i) draw(*second);
    });
    for (int i = 0; i < 10; ++i) got.push_back(draw(*conn));
    t.join();
    // 2 seeded rows plus 20 drawn: all 22 are distinct only if no two scopes interleaved between
    // the read and the insert.
    EXPECT_EQ(conn->queryValue("SELECT Count(DISTINCT Cust_id) FROM Customers").toInt(), 22);
}

TEST_P(WriteBack, TheNumberingLockIsTakenOncePerTransactionAndAgainAfterARolledBackSavepoint) {
    if (!isPg()) GTEST_SKIP() << "on SQLite the write lock is the numbering lock";
    // Counts the recorded statements that take the PostgreSQL transaction-level advisory lock.
    auto locksTaken = [this] {
        return std::count_if(statements.begin(), statements.end(),
                             [](const std::string& s) { return s.find("pg_advisory_xact_lock") != std::string::npos; });
    };
    // Asks pg_locks how many advisory locks this session holds.
    auto locksHeld = [this] {
        return conn->queryValue("SELECT Count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()")
            .toInt();
    };
    statements.clear();
    // The outer scope takes the lock, and nested scopes reuse it, even after one of them aborts.
    db::PostScope::run(*conn, [&] {
        db::PostScope::run(*conn, [] {});
        EXPECT_THROW(db::PostScope::run(*conn, [] { throw os::EAbort(); }), os::EAbort);
        db::PostScope::run(*conn, [&] { EXPECT_EQ(locksHeld(), 1); });
    });
    EXPECT_EQ(locksTaken(), 1);

    // In a transaction begun elsewhere the first scope takes the lock under its savepoint; rolled
    // back, the savepoint gives the lock up, and the next scope takes it again.
    statements.clear();
    conn->begin();
    EXPECT_THROW(db::PostScope::run(*conn, [] { throw os::EAbort(); }), os::EAbort);
    EXPECT_EQ(locksHeld(), 0);
    db::PostScope::run(*conn, [] {});
    db::PostScope::run(*conn, [&] { EXPECT_EQ(locksHeld(), 1); });
    conn->commit();
    // Two takes, and the commit releases the transaction-level lock.
    EXPECT_EQ(locksTaken(), 2);
    EXPECT_EQ(locksHeld(), 0);
}

TEST_P(WriteBack, RefreshKeepsTheRecordAndBoundDatasetsAreListed) {
    auto ds = customers();
    ds->locate("Cust_id", Variant(2));
    // Id 0 sorts before 2, so refresh keeps record 2 current though its position moves.
    conn->execute("INSERT INTO Customers (Cust_id, Name_e) VALUES (0, 'First')");
    ds->refresh();
    EXPECT_EQ(ds->fieldByName("Cust_id").asInteger(), 2);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(conn->dataSets().size(), 1u);
    EXPECT_EQ(conn->dataSets()[0], ds.get());
    // Destroying the dataset removes it from the connection's list.
    ds.reset();
    EXPECT_TRUE(conn->dataSets().empty());
}

TEST_P(WriteBack, AColumnAnotherProgramAddedIsSavedByEveryConnection) {
    // The returned dataset is destroyed at once.
    customers();  // the table's columns as this process first knew them
    const std::string add = "ALTER TABLE Customers ADD Email " + textType();
    if (isPg()) {
        // Straight through the engine's own client, as another program would.
        auto other = open();
        // Sent with libpq on the raw handle, bypassing the connection's own execute.
        PQclear(PQexec(static_cast<db::PgConnection&>(*other).handle(), add.c_str()));
    } else {
        conn->execute(add);
    }
    auto second = open();  // another session's connection
    DataSet ds(second.get());
    // Under another name: only the table's own column name tells where the value goes.
    ds.setCommandText("SELECT Cust_id, Email AS Mail FROM Customers ORDER BY Cust_id");
    ds.open();
    ds.edit();
    ds["Mail"].setAsString("ali@example.com");
    ds.post();
    EXPECT_EQ(conn->queryValue("SELECT Email FROM Customers WHERE Cust_id = 1").toString(), "ali@example.com");
}

TORVANE_BOTH_ENGINES(WriteBack);

}  // namespace
