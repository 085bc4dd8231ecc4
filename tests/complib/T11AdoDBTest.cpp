/*
 * Tests Tx11AdoConnection on each engine that TORVANE_BOTH_ENGINES sets up, then IncrementTextKey
 * and an in-memory Tx11AdoDataSet. The fixture creates Bill, Codes and Settings with
 * engine-specific column types, lets x adopt a connection from open(), and records each statement
 * x's connection runs into sent, so tests check both results and the exact SQL. A PromptRecorder
 * collects the error boxes. Most failures return an empty or zero result and keep their text in
 * ErrorMessage instead of throwing.
 */
#include <gtest/gtest.h>

#include "complib/T11_AdoDB.h"
#include "platform/os/Abort.h"
#include "tests/complib/PromptRecorder.h"
#include "tests/platform/db/EngineFixture.h"

using db::Variant;

namespace {

class AdoConnection : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An engine the base fixture skipped gets no tables, and the test body does not run after
        // a skipped SetUp.
        if (IsSkipped()) return;
        // Bill_date is date on Postgres and DateTime otherwise; either way GetNextID later refuses
        // it.
        conn->execute("CREATE TABLE Bill (Bill_id Integer NOT NULL PRIMARY KEY, Cust_name " + textType() + ", Total " +
                      moneyType() + ", Bill_date " + std::string(isPg() ? "date" : "DateTime") + ")");
        conn->execute("CREATE TABLE Codes (Code " + textType() + " NOT NULL PRIMARY KEY, Name_a " + textType() +
                      ", Name_e " + textType() + ")");
        // Settings is keyed by id, department and user, the last two defaulting to 0 when not
        // given.
        conn->execute("CREATE TABLE Settings (Setting_id Integer NOT NULL, Setting_name " + textType() +
                      ", Setting_value " + textType() +
                      ", Dept_ID Integer DEFAULT 0 NOT NULL, User_ID Integer "
                      "DEFAULT 0 NOT NULL, PRIMARY KEY (Setting_id, Dept_ID, User_ID))");
        x.Adopt(open());
        // The recorder is attached after the tables exist, so sent holds only statements run
        // through x.
        x.Connection()->setStatementRecorder([this](const std::string& s) { sent.push_back(s); });
    }
    Tx11AdoConnection x;
    std::vector<std::string> sent;
    PromptRecorder prompts;
};

TEST_P(AdoConnection, OneValueOperationsSendTheirStatements) {
    conn->execute("INSERT INTO Bill (Bill_id, Cust_name, Total) VALUES (1, 'Ali', 10.25)");
    conn->execute("INSERT INTO Bill (Bill_id, Cust_name, Total) VALUES (2, 'Sara', 0.1)");
    // A blank or whitespace-only condition drops the Where clause while any other is wrapped in
    // parentheses; a Sum over no rows and a lookup finding no row both give 0, and 10.25 plus 0.1
    // prints as 10.35.
    struct Case {
        std::function<Variant()> call;
        std::string statement, result;
    } cases[] = {
        {[&] { return Variant(x.DCount("Bill", "")); }, "Select Count (*) As The_Total_Count From Bill", "2"},
        {[&] { return Variant(x.DCount("Bill", "   ")); }, "Select Count (*) As The_Total_Count From Bill", "2"},
        {[&] { return x.DSum("Bill", "Total", "Bill_id > 0"); },
         "Select Sum (Total) As The_Sum_Amount From Bill Where (Bill_id > 0)", "10.35"},
        {[&] { return x.DSum("Bill", "Total", "Bill_id > 5"); },
         "Select Sum (Total) As The_Sum_Amount From Bill Where (Bill_id > 5)", "0"},
        {[&] { return x.DMax("Bill", "Bill_id", ""); }, "Select Max (Bill_id) As The_Max_Value From Bill", "2"},
        {[&] { return x.DMin("Bill", "Cust_name", ""); }, "Select Min (Cust_name) As The_Min_Value From Bill", "Ali"},
        {[&] { return x.DLookup("Bill", "Cust_name", "Bill_id = 2"); },
         "Select Cust_name From Bill Where (Bill_id = 2)", "Sara"},
        {[&] { return x.DLookup("Bill", "Cust_name", "Bill_id = 9"); },
         "Select Cust_name From Bill Where (Bill_id = 9)", "0"},
    };
    for (auto& c : cases) {
        // Clearing first lets the size check prove each operation sends exactly one statement.
        sent.clear();
        EXPECT_EQ(c.call().toString(), c.result) << c.statement;
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.statement);
    }
}

TEST_P(AdoConnection, FailuresKeepTheirTextAndReturnEmptyResults) {
    // A missing table makes DLookup return 0 and leaves the engine's text in ErrorMessage.
    EXPECT_EQ(x.DLookup("NoTable", "A", "").toInt(), 0);
    std::string first = x.ErrorMessage;
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(x.DCount("Bill", ""), 0);
    EXPECT_EQ(x.ErrorMessage, first);  // a later success does not clear it
    EXPECT_EQ(x.OpenRecordSet("SELECT * FROM Nothing", true), nullptr);
    // ErrorMessage carries the failing statement after a CR LF.
    EXPECT_NE(x.ErrorMessage.find("\r\nSELECT * FROM Nothing"), std::string::npos);
    // What a user is shown of it is the data layer's own text, never the engine's.
    EXPECT_FALSE(x.ErrorUserText.empty());
    EXPECT_EQ(x.ErrorUserText.find("Nothing"), std::string::npos) << x.ErrorUserText;
    std::vector<Variant> out(3);
    // The array form returns false both when no row comes back and when the row's field count
    // differs from the size of out; only the mismatch shows a box.
    EXPECT_FALSE(x.DLookup("SELECT Bill_id FROM Bill", out));  // no row
    conn->execute("INSERT INTO Bill (Bill_id) VALUES (1)");
    EXPECT_FALSE(x.DLookup("SELECT Bill_id FROM Bill", out));
    ASSERT_EQ(prompts.notified.size(), 1u);
    EXPECT_EQ(prompts.notified[0].text, "DLookup: number of fields not the same as output array.");
    out.resize(2);
    // With two fields and two slots, out is filled in column order.
    EXPECT_TRUE(x.DLookup("SELECT Bill_id, Total FROM Bill", out));
    EXPECT_EQ(out[0].toInt(), 1);
}

TEST_P(AdoConnection, ClosedConnectionDoesNothing) {
    x.Close();
    // After Close each operation gives a neutral result instead of failing: empty, 0, false, null,
    // or the given default for ReadSetting.
    EXPECT_TRUE(x.DLookup("Bill", "Bill_id", "").isEmpty());
    EXPECT_EQ(x.DCount("Bill", ""), 0);
    EXPECT_EQ(x.DSum("Bill", "Total", "").toString(), "0");
    EXPECT_TRUE(x.GetNextID("Bill", "Bill_id", "").isEmpty());
    EXPECT_FALSE(x.Exec("DELETE FROM Bill"));
    EXPECT_FALSE(x.TableExists("Bill"));
    EXPECT_EQ(x.OpenRecordSet("SELECT 1", true), nullptr);
    EXPECT_EQ(x.ReadSetting(1, Variant("d")).toString(), "d");
}

TEST_P(AdoConnection, GetNextIdFollowsTheColumnType) {
    // On an empty table the next id is 1, typed by the column: a number for Bill_id, text for
    // Code.
    EXPECT_EQ(x.GetNextID("Bill", "Bill_id", "").toDouble(), 1);
    EXPECT_EQ(x.GetNextID("Codes", "Code", "").toString(), "1");
    conn->execute("INSERT INTO Bill (Bill_id) VALUES (41)");
    sent.clear();
    EXPECT_EQ(x.GetNextID("Bill", "Bill_id", "").toDouble(), 42);
    EXPECT_NE(sent[0].find("1 = 0"), std::string::npos);  // the type comes from a probe reading no row
    // Text keys follow IncrementTextKey applied to the current maximum, so A9 gives A10 and the
    // text 19 gives 20.
    for (auto [max, next] :
         std::vector<std::pair<std::string, std::string>>{{"A", "A1"}, {"A9", "A10"}, {"19", "20"}}) {
        conn->execute("DELETE FROM Codes");
        conn->execute("INSERT INTO Codes (Code) VALUES ('" + max + "')");
        EXPECT_EQ(x.GetNextID("Codes", "Code", "").toString(), next);
    }
    // A date column shows a box and yields an empty result, while a missing table throws DbError
    // instead.
    EXPECT_TRUE(x.GetNextID("Bill", "Bill_date", "").isEmpty());
    ASSERT_EQ(prompts.notified.size(), 1u);
    EXPECT_EQ(prompts.notified[0].text, "GetNextID error: Unsupported field data type.");
    EXPECT_THROW(x.GetNextID("NoTable", "A", ""), db::DbError);

    // A key the database numbers itself is no key to draw: the same error on both engines.
    conn->execute(conn->engine() == db::Engine::Sqlite
                      ? "CREATE TABLE Auto (Id INTEGER PRIMARY KEY AUTOINCREMENT, Qty Integer)"
                      : "CREATE TABLE Auto (Id serial PRIMARY KEY, Qty Integer)");
    conn->execute("INSERT INTO Auto (Qty) VALUES (5)");
    prompts.notified.clear();
    EXPECT_TRUE(x.GetNextID("Auto", "Id", "").isEmpty());
    ASSERT_EQ(prompts.notified.size(), 1u);
    EXPECT_EQ(prompts.notified[0].text, "GetNextID error: Unsupported field data type.");
    // Table and column names match regardless of case; the largest Qty, 5, gives 6.
    EXPECT_EQ(x.GetNextID("auto", "QTY", "").toDouble(), 6);  // its other columns are drawn as before
    if (conn->engine() == db::Engine::Postgres) {
        conn->execute("CREATE TABLE Auto2 (Id integer GENERATED BY DEFAULT AS IDENTITY, Qty Integer)");
        EXPECT_TRUE(x.GetNextID("Auto2", "Id", "").isEmpty());
    } else {
        conn->execute("CREATE TABLE Keyed (Id Integer PRIMARY KEY, Qty Integer)");  // numbered by the program
        // On SQLite a plain Integer primary key without AUTOINCREMENT is still drawn, giving 1 on
        // an empty table.
        EXPECT_EQ(x.GetNextID("Keyed", "Id", "").toDouble(), 1);
    }
}

TEST_P(AdoConnection, ExecSplitsOutsideQuotesAndStopsAtTheFirstFailure) {
    // Empty input, and pieces holding only spaces between semicolons, count as success with
    // nothing run.
    EXPECT_TRUE(x.Exec(""));
    EXPECT_TRUE(x.Exec("  ;  ; "));
    // The semicolon inside the quoted 'a;b' does not split the statement.
    EXPECT_TRUE(
        x.Exec("INSERT INTO Bill (Bill_id, Cust_name) VALUES (1, 'a;b');;INSERT INTO Bill (Bill_id) VALUES (2);  ;"
               "INSERT INTO Bill (Bill_id) VALUES (3)"));
    EXPECT_EQ(conn->queryValue("SELECT Cust_name FROM Bill WHERE Bill_id = 1").toString(), "a;b");
    // Bill_id 1 already exists, so the second insert fails: id 4 stays inserted and the third
    // insert never runs, leaving exactly one of ids 4 and 5.
    EXPECT_FALSE(
        x.Exec("INSERT INTO Bill (Bill_id) VALUES (4);INSERT INTO Bill (Bill_id) VALUES (1);"
               "INSERT INTO Bill (Bill_id) VALUES (5)"));
    EXPECT_FALSE(x.ErrorMessage.empty());
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Bill WHERE Bill_id IN (4, 5)").toInt(), 1);
}

TEST_P(AdoConnection, NameLookupAndExistenceIgnoreCase) {
    conn->execute("INSERT INTO Codes (Code, Name_a, Name_e) VALUES ('K', 'مطبخ', 'Kitchen')");
    EXPECT_TRUE(x.TableExists("codes"));
    EXPECT_TRUE(x.FieldExists("CODES", "name_E"));
    // True picks the Arabic field and false the English one; a condition matching no row gives an
    // empty string.
    EXPECT_EQ(x.NameLookup("Codes", "Code = 'K'", false, "Name_a", "Name_e"), "Kitchen");
    EXPECT_EQ(x.NameLookup("Codes", "Code = 'K'", true, "Name_a", "Name_e"), "مطبخ");
    EXPECT_EQ(x.NameLookup("Codes", "Code = 'Z'", false, "Name_a", "Name_e"), "");
    // A name field that does not exist shows a box and aborts.
    EXPECT_THROW(x.NameLookup("Codes", "", false, "Name_a", "Title"), os::EAbort);
    EXPECT_EQ(prompts.notified.back().text, "Either [Name_a] or [Name_e] field doesn't exist.");
}

TEST_P(AdoConnection, SettingsAreReadAfreshAndSavedByRow) {
    // Reading an absent setting inserts a row holding the default and an empty name.
    EXPECT_EQ(x.ReadSetting(5, Variant("0")).toString(), "0");
    EXPECT_EQ(conn->queryValue("SELECT Setting_value FROM Settings WHERE Setting_id = 5").toString(), "0");
    EXPECT_EQ(conn->queryValue("SELECT Setting_name FROM Settings WHERE Setting_id = 5").toString(), "");
    x.SaveSetting(5, "Backup", Variant("7"));
    EXPECT_EQ(conn->queryValue("SELECT Setting_name FROM Settings WHERE Setting_id = 5").toString(), "Backup");
    // Saving over an existing row does not replace the name stored by the first save.
    x.SaveSetting(5, "Other", Variant("8"));
    EXPECT_EQ(conn->queryValue("SELECT Setting_name FROM Settings WHERE Setting_id = 5").toString(), "Backup");
    // A change made outside x is seen on the next read, so values are not cached.
    conn->execute("UPDATE Settings SET Setting_value = '9' WHERE Setting_id = 5");  // another session
    EXPECT_EQ(x.ReadSetting(5, Variant("0")).toString(), "9");
    // An empty stored value reads as the given default.
    conn->execute("UPDATE Settings SET Setting_value = '' WHERE Setting_id = 5");
    EXPECT_EQ(x.ReadSetting(5, Variant("d")).toString(), "d");
}

TEST_P(AdoConnection, CountsConnectsAndRefreshesBoundDatasets) {
    // The count is 1 after Adopt, rises with each Open even on an open connection, and falls by
    // one on Close.
    EXPECT_EQ(x.TotalUsers(), 1);
    x.Open();  // already open: counted again
    EXPECT_EQ(x.TotalUsers(), 2);
    auto ds = x.OpenRecordSet("SELECT * FROM Bill", false);
    ASSERT_TRUE(ds);
    conn->execute("INSERT INTO Bill (Bill_id) VALUES (1)");
    // Refresh reaches the dataset opened through x, so its count shows the row inserted
    // afterwards.
    x.Refresh();
    EXPECT_EQ(ds->recordCount(), 1);
    x.Close();
    EXPECT_EQ(x.TotalUsers(), 1);
    EXPECT_FALSE(x.Connected());
}

// Runs every TEST_P of this fixture once per engine.
TORVANE_BOTH_ENGINES(AdoConnection);

TEST(AdoConnectionText, IncrementTextKey) {
    // The trailing run of digits is incremented, growing when needed and keeping zero padding as
    // in B-09 to B-10; a key without digits gets 1 appended.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"A", "A1"}, {"A7", "A8"}, {"9", "10"}, {"A19", "A20"}, {"99", "100"}, {"B-09", "B-10"}})
        EXPECT_EQ(IncrementTextKey(in), out) << in;
}

TEST(AdoDataSet11, FlagsAndConfirmation) {
    PromptRecorder prompts;
    Tx11AdoDataSet ds;
    ds.addField("Id", db::FieldType::Integer);
    ds.addField("Locked", db::FieldType::Boolean);
    ds.createDataSet();
    ds.append();
    ds["Id"].setAsInteger(1);
    ds["Locked"].setAsBoolean(true);
    ds.post();
    // With _AllowInsert false, insert aborts.
    ds._AllowInsert = false;
    EXPECT_THROW(ds.insert(), os::EAbort);
    ds._LockedField = "Locked";
    // On a row whose _LockedField is true, edit aborts; with no Tx11Form present, the box text is
    // the missing-component one.
    EXPECT_THROW(ds.edit(), os::EAbort);
    EXPECT_EQ(prompts.notified.back().text, "Can't find Tx11Form component in the form!.");
    ds._LockedField.clear();
    ds._ConfirmDel = true;
    ds.FormText = [](int id) { return "text " + std::to_string(id); };
    ds._ConfirmMsgID = 2;
    // The question starts with FormText of _ConfirmMsgID; the recorder's default No aborts the
    // delete and keeps the row.
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);  // answered No
    EXPECT_EQ(prompts.asked.back().text.rfind("text 2", 0), 0u);
    EXPECT_EQ(ds.recordCount(), 1);
    prompts.answer = os::kAnswerYes;
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 0);
}

TEST(AdoDataSet11, ApplyValueAndSum) {
    Tx11AdoDataSet ds;
    ds.addField("Qty", db::FieldType::Float);
    ds.createDataSet();
    for (double v : {1.5, 2.25, 3.0}) {
        ds.append();
        ds["Qty"].setAsFloat(v);
        ds.post();
    }
    // Neither Sum nor ApplyValue moves the current record, which stays at 2; an unknown field sums
    // to 0.
    ds.setRecNo(2);
    EXPECT_DOUBLE_EQ(ds.Sum("Qty"), 6.75);
    EXPECT_EQ(ds.Sum("Nope"), 0);
    // ApplyValue writes the value into every row, so three rows of 2 sum to 6.
    ds.ApplyValue("Qty", Variant(2));
    EXPECT_DOUBLE_EQ(ds.Sum("Qty"), 6);
    EXPECT_EQ(ds.recNo(), 2);
}

}  // namespace
