/*
 * Tests the data set, query, security and connection classes built on the platform data layer. The
 * allow flags refuse deletes, edits and inserts silently before the data set's own before events
 * run. A security object, a posted field, a delete confirmation and a related-rows query each
 * refuse with a message. The connection opens a database file found under the data path, keeps
 * per-user options and permissions, and runs statements, returning false and reporting errors
 * rather than throwing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "complib/T11_Globals.h"
#include "complib/T60_Ado.h"
#include "platform/os/Abort.h"
#include "platform/os/IniFile.h"
#include "tests/complib/PromptRecorder.h"
#include "tests/support/TempDir.h"

using db::Variant;

namespace {

// Builds three records in memory with ids 1 to 3; only the third is posted, and each Amount is
// 0.1. The cursor is left on the first record.
void Fill(Tx60ADODataSet& ds) {
    ds.addField("Id", db::FieldType::Integer);
    ds.addField("Name", db::FieldType::String);
    ds.addField("Posted", db::FieldType::Boolean);
    ds.addField("Amount", db::FieldType::Currency);
    ds.createDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.append();
        ds["Id"].setAsInteger(i);
        ds["Name"].setAsString("n" + std::to_string(i));
        ds["Posted"].setAsBoolean(i == 3);
        ds["Amount"].setAsString("0.1");
        ds.post();
    }
    ds.first();
}

TEST(Tx60ADODataSet, BuildSqlJoinsTheFilledParts) {
    // A blank where or order part is left out, and a blank select leaves the command text as it
    // was.
    struct Case {
        const char* select;
        const char* where;
        const char* order;
        const char* sql;
    } cases[] = {
        {"Select * From Bill", "  ", "Bill_id", "Select * From Bill Order By Bill_id"},
        {"Select * From Bill", "(1=1) And (Deleted = 0)", "", "Select * From Bill Where (1=1) And (Deleted = 0)"},
        {"Select * From Bill", "A=1", "B", "Select * From Bill Where A=1 Order By B"},
        {" ", "A=1", "B", "kept"},
    };
    for (auto& c : cases) {
        Tx60ADODataSet ds;
        ds.setCommandText("kept");
        ds._SQLSelect = c.select;
        ds._SQLWhere = c.where;
        ds._SQLOrder = c.order;
        ds.BuildSQL();
        EXPECT_EQ(ds.commandText(), c.sql);
    }
    Tx60AdoQuery q;
    q._SQLSelect = "Select * From Bill";
    q._SQLWhere = "A=1";
    q._SQLOrder = "B";
    q.BuildSQL();
    // The query form puts each part on its own line, with a space before Where and Order By and a
    // newline after every part.
    EXPECT_EQ(q.SQLText(), "Select * From Bill\n Where A=1\n Order By B\n");
}

TEST(Tx60ADODataSet, DefaultsPassStraightToTheOwnEvents) {
    PromptRecorder prompts;
    Tx60ADODataSet ds;
    Fill(ds);
    std::vector<std::string> log;
    ds.beforeInsert = [&](db::DataSet&) { log.push_back("insert"); };
    ds.beforeEdit = [&](db::DataSet&) { log.push_back("edit"); };
    ds.beforeDelete = [&](db::DataSet&) { log.push_back("delete"); };
    ds.insert();
    ds.cancel();
    ds.edit();
    ds.cancel();
    ds.deleteRecord();
    EXPECT_EQ(log, (std::vector<std::string>{"insert", "edit", "delete"}));
    // With no flags, security or checks set, nothing is shown or asked.
    EXPECT_TRUE(prompts.notified.empty());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST(Tx60ADODataSet, FlagsRefuseSilentlyBeforeTheOwnEvents) {
    PromptRecorder prompts;
    Tx60ADODataSet ds;
    Fill(ds);
    bool own = false;
    // Chained assignment gives all three events the same handler.
    ds.beforeDelete = ds.beforeEdit = ds.beforeInsert = [&](db::DataSet&) { own = true; };
    ds._AllowDel = ds._AllowEdit = ds._AllowAdd = false;
    // os::EAbort is thrown with no message and before the own events run; nothing is deleted.
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);
    EXPECT_THROW(ds.edit(), os::EAbort);
    EXPECT_THROW(ds.insert(), os::EAbort);
    EXPECT_FALSE(own);
    EXPECT_TRUE(prompts.notified.empty());
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(Tx60ADODataSet, SecurityPostedRecordAndConfirmation) {
    PromptRecorder prompts;
    Tx60ADODataSet ds;
    Fill(ds);
    {
        // The security object lives only inside this block.
        Tx60AdoSecurity sec;
        sec.SetCanEdit(false);
        ds.Set_Security(&sec);
        EXPECT_THROW(ds.edit(), os::EAbort);
        EXPECT_EQ(prompts.notified.back().text, "Sorry, you don't have Edit permission.");
    }
    EXPECT_EQ(ds._Security(), nullptr);  // cleared when the component went away
    ds.edit();
    ds.cancel();

    // Marks the Posted column as the posted flag; the last record is the one with Posted true.
    ds._PostedField = "Posted";
    ds.last();
    EXPECT_THROW(ds.edit(), os::EAbort);
    EXPECT_EQ(prompts.notified.back().text, "Can't edit or delete record because it is posted.");
    // This text replaces the default posted message.
    ds._PostedMsg_e = "Closed bill.";
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);
    EXPECT_EQ(prompts.notified.back().text, "Closed bill.");

    ds.first();
    // The confirmation quotes the Name of the current record, and the recorder answers No unless
    // told otherwise.
    ds._ConfirmDel = true;
    ds._ConfirmFieldE = "Name";
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);  // answered No
    EXPECT_NE(prompts.asked.back().text.find("Current record will be deleted: n1"), std::string::npos);
    prompts.answer = os::kAnswerYes;
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 2);
}

TEST(Tx60ADODataSet, CalcFieldSumInFixedPoint) {
    Tx60ADODataSet ds;
    Fill(ds);
    ds.setRecNo(2);
    // Three times 0.1 in double arithmetic gives 0.30000000000000004, but summing as Currency
    // gives the double that the literal 0.3 names.
    EXPECT_EQ(ds.CalcFieldSum("Amount"), 0.3);  // exactly the double nearest 0.3
    // An unknown field sums to 0.
    EXPECT_EQ(ds.CalcFieldSum("Nope"), 0);
    // The cursor is put back where it was.
    EXPECT_EQ(ds.recNo(), 2);
}

TEST(Tx60ADODataSet, RelatedRowsCheckRefusesAndQuotesText) {
    PromptRecorder prompts;
    testsupport::TempDir dir;
    auto conn = db::Connection::openSqlite((dir / "t.db").string());
    conn->execute("CREATE TABLE Customers (Cust_id Integer PRIMARY KEY, Name_e Text)");
    conn->execute("CREATE TABLE Bill (Bill_id Integer, Cust_name Text)");
    // The apostrophe in O'Brien makes the check's quoting matter: the bill is found only if the
    // name reaches the SQL as a quoted literal with the quote doubled.
    conn->execute("INSERT INTO Customers VALUES (1, 'O''Brien'), (2, 'Sara')");
    conn->execute("INSERT INTO Bill VALUES (1, 'O''Brien')");
    Tx60ADODataSet ds(conn.get());
    ds.setCommandText("SELECT * FROM Customers ORDER BY Cust_id");
    ds.open();
    ds._CheckMode = cm_Delete;
    ds._CheckTable = "Customers.x";
    ds._CheckFields = "Name_e";
    // The check text refers to the current customer's Name_e, the field named in _CheckFields; the
    // refusal below shows it finds O'Brien's bill.
    ds._CheckSQL = "Select * From Bill Where Bill.Cust_name = Customers.Name_e";
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);
    EXPECT_EQ(prompts.notified.back().text,
              "Can't edit or delete current record because there is related data exists.");
    ds.next();
    ds.deleteRecord();  // Sara has no bills
    EXPECT_EQ(conn->queryValue("SELECT Count(*) FROM Customers").toInt(), 1);
    ds._CheckSQL.clear();
    ds.first();
    // The owner and component names are built into the configuration message.
    ds.OwnerName = "Form1";
    ds.setName("db");
    ds.deleteRecord();  // a configuration gap is reported and the check is not made
    EXPECT_EQ(prompts.notified.back().text, "Form1.db.CheckSQL : not specified !.");
}

TEST(Tx60AdoConnection, OpensTheRememberedDataFileAndKeepsOptionsAndRights) {
    PromptRecorder prompts;
    testsupport::TempDir dir;
    // Points the library paths at the temporary folder, so AppIniFile60 and the Data folder both
    // live there.
    InitLibraryPaths(dir.str());
    std::filesystem::create_directories(dir / "Data");
    {
        auto c = db::Connection::openSqlite((dir / "Data" / "App.db").string());
        c->execute(
            "CREATE TABLE Options (User_id Integer, Option_name Text, Option_data Text, PRIMARY KEY (User_id, Option_name))");
        c->execute(
            "CREATE TABLE sec_Functions (Func_id Integer PRIMARY KEY, Func_type Integer, Desc_a Text, Desc_e Text, Owner Text)");
        c->execute(
            "CREATE TABLE sec_Perm (User_id Integer, Func_id Integer, Can_open Bit, Can_add Bit, Can_edit Bit, Can_del Bit)");
        c->execute("CREATE TABLE sec_Users (User_id Integer PRIMARY KEY, Name Text)");
        c->execute("INSERT INTO sec_Users VALUES (1, 'admin'), (2, 'waiter')");
    }
    Tx60AdoConnection x;
    // This is a bare file name; the open finds it in the Data folder and records that folder.
    x._DatabaseFile = "App.db";
    x.Set_DataPassword("secret");
    EXPECT_EQ(x._DataPassword(), "secret");
    Tx60AdoSecurity sec("FormItems");
    sec.Func_id = 7;
    sec.SetConnection(&x);
    ASSERT_TRUE(x.OpenDatabase());
    // The folder where the file was found is written to the INI file with a trailing slash.
    EXPECT_EQ(os::IniReadString(AppIniFile60, "App", "Data path", ""), (dir / "Data").string() + "/");
    // After opening, sec_Perm holds two rows for function 7, matching the two users in sec_Users.
    EXPECT_EQ(x.DCount("sec_Perm", "*", "Func_id = 7"), 2);
    x.SaveOption("Theme", Variant("dark"), 2);
    // Option names match without regard to case, and each user has a separate set, so user 1 gets
    // the default.
    EXPECT_EQ(x.ReadOption("THEME", Variant("none"), 2).toString(), "dark");
    EXPECT_EQ(x.ReadOption("Theme", Variant("none"), 1).toString(), "none");
    // Copies the options of user 2 to user 1.
    x.CopyUserOptions(2, 1);
    EXPECT_EQ(x.DLookup("Options", "Option_data", "User_id = 1").toString(), "dark");

    x.ExecSql("UPDATE sec_Perm SET Can_del = 0 WHERE User_id = 2");
    // Reading user 2's rights updates the security object attached to the connection.
    x.ReadPermissions(2);
    EXPECT_FALSE(sec.CanDel());
    EXPECT_TRUE(sec.CanAdd());
    // The second statement fails, so with the transaction flag set the first insert is undone as
    // well.
    EXPECT_FALSE(x.Exec("INSERT INTO Options VALUES (5, 'a', 'b'); INSERT INTO Nothing VALUES (1)", true));
    EXPECT_EQ(x.DCount("Options", "*", "User_id = 5"), 0);  // rolled back
    EXPECT_FALSE(x.ExecSql("bad sql"));
    // The statement goes to the log, not into the box.
    EXPECT_EQ(prompts.notified.back().text.find("bad sql"), std::string::npos);

    Tx60AdoConnection missing;
    missing._DatabaseFile = "Other.db";
    EXPECT_FALSE(missing.OpenDatabase());  // no file and no chooser: cancelled
}

}  // namespace
