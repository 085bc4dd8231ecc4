/*
 * Checks the query helpers on both engines through a core session whose module has adopted an open
 * connection holding a small Types table with two rows. Helpers that need the session run inside
 * the harness, which also collects any message shown to the user. The later tests need no
 * database: they add persistent fields by class name and read a file into a string.
 */
#include "core/Common_Query.h"

#include <gtest/gtest.h>

#include <fstream>

#include "complib/T11_Globals.h"
#include "complib/T60_Ado.h"
#include "core/Common_Controls.h"
#include "platform/db/DataSet.h"
#include "platform/web/Inputs.h"
#include "tests/core/Core_TestSession.h"
#include "tests/platform/db/EngineFixture.h"

namespace {

class ComboForm : public web::Form {
public:
    ComboForm() : web::Form("ComboForm") { Combo = new web::ComboBox(this, "cbTypes"); }
    web::ComboBox* Combo;
};

// The query helpers on both engines, through a session whose connection is open.
class CommonQueryTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine returns before the session starts, leaving h empty.
        if (IsSkipped()) return;
        InitLibraryPaths(dir.str());
        // The setup runs against the session's main module, so the table and its rows exist before
        // any test body runs.
        h = coretest::StartCoreSession([this](TUniMainModule& m) {
            m.Conn.Adopt(open());
            m.Conn.Exec("Create Table Types (Type_id Integer Primary Key, Name_a Varchar(20), Name_e Varchar(20))");
            m.Conn.Exec("Insert Into Types Values (3, 'صالة', 'Hall')");
            m.Conn.Exec("Insert Into Types Values (7, 'حديقة', 'Garden')");
        });
    }
    void TearDown() override {
        // The session is ended before InitLibraryPaths is called again with no directory.
        h.reset();
        InitLibraryPaths();
    }
    TUniMainModule& M() { return *h->GetSession().State<TUniMainModule>(); }
    testsupport::TempDir dir;
    std::unique_ptr<web::Harness> h;
};
TORVANE_BOTH_ENGINES(CommonQueryTest);

TEST_P(CommonQueryTest, OpenClientQueryReportsABadStatementAndKeepsTheDataSetClosed) {
    std::unique_ptr<Tx60ADODataSet> ds;
    h->Run([&] { EXPECT_TRUE(OpenClientQuery(ds, "Select * From Types Order By Type_id", false)); });
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->recordCount(), 2);
    // The quote inside the literal breaks the statement, so the call fails, the data set stays but
    // is closed, and exactly one message is shown.
    h->Run([&] { EXPECT_FALSE(OpenClientQuery(ds, "Select * From Types Where Name_e = 'O'Brien'", true)); });
    ASSERT_TRUE(ds);
    EXPECT_FALSE(ds->active());
    ASSERT_EQ(h->Messages().size(), 1u);
    // The project's text; the statement goes to the log, never into the box.
    EXPECT_EQ(h->Messages()[0], "The database could not carry out this action. The details are in the server's log.");
    // A failed server query leaves the pointer empty, unlike the client query above.
    h->Run([&] { EXPECT_FALSE(OpenServerQuery(ds, "Select * From NoSuchTable", true)); });
    EXPECT_FALSE(ds);
    h->Run([&] { EXPECT_NE(OpenClientDataSet(ds, "Select * From Types", true), nullptr); });
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->active());

    // With the connection closed the call fails and shows no message at all.
    M().Conn.Close();
    std::unique_ptr<Tx60ADODataSet> none;
    h->Run([&] { EXPECT_FALSE(OpenClientQuery(none, "Select * From Types", true)); });
    EXPECT_FALSE(none);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_P(CommonQueryTest, SelectValueAndMax) {
    db::Variant v;
    // The condition is passed without a Where keyword. An aggregate over no rows gives null, read
    // as 0, and a missing table also leaves 0.
    SelectValue(M().Conn, "Types", "Count(*)", v, "Type_id > 3");
    EXPECT_EQ(v.toInt(), 1);
    SelectValue(M().Conn, "Types", "Max(Type_id)", v, "Type_id > 100");  // Null gives 0
    EXPECT_EQ(v.toInt(), 0);
    SelectValue(M().Conn, "NoSuchTable", "Type_id", v, "");
    EXPECT_EQ(v.toInt(), 0);
    // SelectMax takes the session's connection, so it runs inside the harness.
    h->Run([&] { SelectMax("Types", "Type_id", "", v); });
    EXPECT_EQ(v.toInt(), 7);
}

TEST_P(CommonQueryTest, KeyCombos) {
    auto& f = h->Open<ComboForm>();
    std::string key;
    h->Run(
        [&] { FillKeyCombo(*f.Combo, "Select * From Types Order By Type_id", "Type_id", "Name_a", "Name_e", true); });
    ASSERT_EQ(f.Combo->Items().size(), 3u);
    EXPECT_EQ(f.Combo->Items()[2].en, "7: Garden");
    ComboKey(*f.Combo, key);
    EXPECT_EQ(key, "0");
    h->Run([&] { f.Combo->SetItemIndex(2); });
    ComboKey(*f.Combo, key);
    EXPECT_EQ(key, "7");
    h->Run([&] {
        f.Combo->ClearItems();
        f.Combo->AddItem("7-Main hall");
        f.Combo->SetItemIndex(0);
    });
    // ComboKeyEx takes the key in front of a dash.
    ComboKeyEx(*f.Combo, key);
    EXPECT_EQ(key, "7");
    M().SetRTL(true);
    h->Run(
        [&] { FillKeyCombo(*f.Combo, "Select * From Types Order By Type_id", "Type_id", "Name_a", "Name_e", false); });
    EXPECT_EQ(f.Combo->Items()[0].en, "3: صالة");
}

TEST_P(CommonQueryTest, OptionsRowsAreAddedWithTheirDefault) {
    M().Conn.Exec("Create Table Options (User_id Integer, Option_name Varchar(50), Option_data Varchar(100))");
    // The first read adds the option row for user 4 with the default and returns it, so the update
    // below has a row to change. The second read finds it although the name differs in case, and
    // user 5 still gets the default.
    EXPECT_EQ(ReadOption(M().Conn, "Printer", "PDF", 4), "PDF");
    M().Conn.Exec("Update Options Set Option_data='Kitchen' Where User_id=4");
    EXPECT_EQ(ReadOption(M().Conn, "printer", "PDF", 4), "Kitchen");
    EXPECT_EQ(ReadOption(M().Conn, "Printer", "PDF", 5), "PDF");
}

}  // namespace

namespace {

TEST(CommonQuery, PersistentFieldsByClassName) {
    db::DataSet ds;
    // The class name is matched in any case and an empty one falls back to the last argument; a
    // class with no mapping and no fallback adds no field.
    AddPersistentField(ds, "q", "Name_e", 40, "", "TWideStringField");
    AddPersistentField(ds, "q", "Flag", 0, "TBooleanField", "TWideStringField");
    AddPersistentField(ds, "q", "Kind", 0, "tsmallintfield", "");
    AddPersistentField(ds, "q", "Blob", 0, "TBlobField", "");
    EXPECT_EQ(ds.fieldByName("Name_e").type(), db::FieldType::String);
    EXPECT_EQ(ds.fieldByName("Name_e").size(), 40);
    EXPECT_EQ(ds.fieldByName("Flag").type(), db::FieldType::Boolean);
    EXPECT_EQ(ds.fieldByName("Kind").type(), db::FieldType::Smallint);
    EXPECT_EQ(ds.findField("Blob"), nullptr);
}

}  // namespace

namespace {

TEST(CommonQuery, FileToStream) {
    testsupport::TempDir dir;
    const std::string file = dir.str() + "/logo.bin";
    // The length argument keeps the zero bytes, so the comparison shows that the whole file is
    // read as binary.
    std::string bytes("GIF89a\0\1\2", 9);
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    EXPECT_EQ(FileToStream(file), bytes);
    // A missing file raises std::runtime_error rather than giving an empty string.
    EXPECT_THROW(FileToStream(dir.str() + "/missing.bin"), std::runtime_error);
}

}  // namespace
