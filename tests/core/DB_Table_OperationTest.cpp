/*
 * Tests the table tools. GenFilename makes names of 32 hex digits, optionally placed in the Temp
 * folder under the library path. TTable_Operation turns designer rows into a schema held in
 * TbSchema; from that schema it writes create, update, drop and rename SQL, saves and reloads XML,
 * and copies streams in blocks. The TableData XML format must round-trip every column type, and
 * MigrateDataFromXML imports rows into Cards. InitLibraryPaths runs first in each test that writes
 * files, because temporary and schema files go into the Temp folder under that path. Import tests
 * check that a failed import leaves the table, the picture folder and Temp as they were.
 */
#include "core/DB_Table_Operation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "complib/T11_Globals.h"
#include "tests/support/TempDir.h"

// With true the result is the Temp folder under the library path, then the hex name and the
// extension, and the folder is created if missing. With false only the 32 upper-case hex digits
// come back, without the extension. Two calls are expected to give different names.
TEST(GenFilename, FullPathInTheTempFolderOrDigitsAlone) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    const std::string full = GenFilename(".gif", true);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Temp"));
    const std::string prefix = dir.str() + "/Temp/";
    ASSERT_EQ(full.rfind(prefix, 0), 0u) << full;
    EXPECT_TRUE(std::regex_match(full.substr(prefix.size()), std::regex("[0-9A-F]{32}\\.gif"))) << full;
    const std::string bare = GenFilename(".gif", false);
    EXPECT_TRUE(std::regex_match(bare, std::regex("[0-9A-F]{32}"))) << bare;
    EXPECT_NE(GenFilename("", false), bare);
}

#include "tests/platform/db/EngineFixture.h"

namespace {

// Designer rows: a unique text column of 20, a text column without size, a number, a
// Boolean and money.
std::vector<TDesignerField> Designer() {
    std::vector<TDesignerField> d(5);
    d[0] = {1, "Code", 0, 20, false, 0, 1};
    d[1] = {2, "Name", 0, std::nullopt, false, 1, 2};
    d[2] = {3, "Qty", 1, std::nullopt, false, 1, 3};
    d[3] = {4, "Active", 4, std::nullopt, false, 1, 4};
    d[4] = {5, "Price", 7, std::nullopt, false, 1, 5};
    return d;
}

}  // namespace

// GetFieldDataType maps schema DATA_TYPE numbers to SQL type names, and gives <Unknown> for a
// number it has no name for.
TEST(TableOperation, TypeNamesAndTheCreateTextOfADesignedTable) {
    EXPECT_EQ(TTable_Operation::GetFieldDataType(200), "VarChar");
    EXPECT_EQ(TTable_Operation::GetFieldDataType(205), "varbinary(max)");
    EXPECT_EQ(TTable_Operation::GetFieldDataType(15), "<Unknown>");

    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    TTable_Operation op;
    op.GenerateSchemaDataSet(Designer());
    op.GenerateSchemaDataSet(Designer());  // a second call describes the same table, not twice its columns
    ASSERT_EQ(op.TbSchema.size(), 5u);
    // A text column designed without a size gets 400 characters in the schema.
    EXPECT_EQ(op.TbSchema[1].CHARACTER_MAXIMUM_LENGTH, 400);
    // Price, designed with type 7, is kept as DATA_TYPE 6 and written as MONEY.
    EXPECT_EQ(op.TbSchema[4].DATA_TYPE, 6);
    // Columns come in Design_order, each after the first led by a comma, and lines end in CR LF. A
    // Duplicate of 0 adds, after a semicolon, a unique index named Table_Column_Ko.
    EXPECT_EQ(op.GenerateSChemaSQLText("Goods"),
              "Create table  [Goods](\r\n"
              "[Code] varchar  (20)\r\n"
              ",[Name] varchar  (400)\r\n"
              ",[Qty] Integer \r\n"
              ",[Active] Bit \r\n"
              ",[Price] MONEY \r\n"
              ")\r\n;Create Unique Index Goods_Code_Ko\tOn Goods(Code);");

    // Back to designer rows: the same columns, types and uniqueness.
    auto back = op.GenerateDataSetFromSchema();
    ASSERT_EQ(back.size(), 5u);
    // Price does not come back as 7: its DATA_TYPE 6 maps back to designer type 1, the same as
    // Qty.
    const int types[] = {0, 0, 1, 4, 1};
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].Field_name, Designer()[i].Field_name);
        EXPECT_EQ(back[i].Data_type, types[i]) << i;
        EXPECT_EQ(back[i].Design_order, int(i) + 1);
    }
    // Uniqueness survives the round trip: the unique column comes back with Duplicate 0, the
    // others with 1.
    EXPECT_EQ(back[0].Duplicate, 0);
    EXPECT_EQ(back[1].Duplicate, 1);
}

class TableOperationOnDb : public testsupport::EngineTest {};

TEST_P(TableOperationOnDb, UpdateTextAltersExistingColumnsAndAddsOnlyMissingIndexes) {
    conn->execute("CREATE TABLE Goods (Code varchar(20), Qty integer, Old integer)");
    conn->execute("CREATE UNIQUE INDEX goods_code_u ON Goods (Code)");
    conn->execute("CREATE INDEX goods_qty_i ON Goods (Qty)");
    bool unique = false;
    // Returns the name of an index on the column and sets unique from that index. A column with no
    // index gives an empty name.
    EXPECT_EQ(TTable_Operation::CheckIf_FieldIs_Unique(*conn, "Goods", "Code", unique), "goods_code_u");
    EXPECT_TRUE(unique);
    EXPECT_EQ(TTable_Operation::CheckIf_FieldIs_Unique(*conn, "Goods", "Qty", unique), "goods_qty_i");
    EXPECT_FALSE(unique);
    EXPECT_EQ(TTable_Operation::CheckIf_FieldIs_Unique(*conn, "Goods", "Old", unique), "");

    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    TTable_Operation op;
    auto d = Designer();
    d[2].Duplicate = 0;  // Qty becomes unique: its index is not
    // The schema names only Code, Qty and Active, so Old, which the table has, gets no statement
    // in the update text.
    op.GenerateSchemaDataSet({d[0], d[2], d[3]});
    // Columns already in the table are altered and missing ones added. A unique index is written
    // only for Qty: Code already has a unique index, and Qty's existing index is not unique.
    // Statements are joined by CR LF and a semicolon.
    EXPECT_EQ(op.GenerateSChemaUpdateSQLText(*conn, "Goods"),
              "Alter Table [Goods] alter COLUMN [Code] varchar  (20)\r\n"
              ";Alter Table Goods alter COLUMN [Qty] Integer \r\n"
              ";Alter Table Goods Add [Active] Bit \r\n"
              ";Create Unique Index Goods_Qty_Ko\tOn Goods(Qty);");

    // Table and column names are matched regardless of case.
    EXPECT_TRUE(TableColumnExists(*conn, "goods", "OLD"));
    // The drop list is split on '|', and a name the table lacks (Missing) is skipped. A rename is
    // given as old.new and becomes an sp_RENAME call.
    EXPECT_EQ(op.GenerateDeleteRenameSQLText(*conn, "Goods", "Old|Missing", "Qty.Quantity"),
              "ALTER TABLE Goods DROP COLUMN  Old;sp_RENAME 'Goods.Qty' ,'Quantity','COLUMN';");
}

TORVANE_BOTH_ENGINES(TableOperationOnDb);

#include <fstream>
#include <sstream>

#include "complib/T11_AdoDB.h"
#include "core/DB_Table_Files.h"
#include "platform/os/Clock.h"

namespace {

// Reads a whole file as bytes; if nothing can be read, the result is an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first bytes of a PNG file and of a GIF file: enough to be told apart by their format.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
// Built from a C string, so it holds only the bytes before its first zero byte. kPng passes its
// length so that its zero bytes stay.
const std::string kGif = "GIF89a\x01\0\x01\0";

}  // namespace

// A file written by TableFileToXml and read by TableFileFromXml must give back each value exactly.
// Null must stay apart from empty text, and a row shorter than the columns is padded with Null.
TEST(TableFiles, EveryTypeReadsBackAsItWasWrittenAndBadFilesAreRefused) {
    TTableFile f;
    using T = TTableFileType;
    f.Columns = {{"Id", T::Integer},     {"Ratio", T::Float}, {"Price", T::Money}, {"Name", T::Text},
                 {"Active", T::Boolean}, {"At", T::DateTime}, {"Photo", T::Binary}};
    // The text mixes XML markup characters, CR LF, a tab, Arabic letters, an apostrophe and a
    // control byte, and all of them must read back unchanged.
    f.Rows.push_back({db::Variant(-42), db::Variant(0.1), db::Variant(db::Money::fromText("12.3456")),
                      db::Variant("a<b> & \"c\"\r\n\tشاي'\x02"), db::Variant(true),
                      db::Variant(*db::DateTime::fromParts({2024, 3, 5, 9, 7, 30})), db::Variant(kPng)});
    f.Rows.push_back({db::Variant::null(), db::Variant::null(), db::Variant::null(), db::Variant(""),
                      db::Variant(false)});  // the missing values at the end are Null
    // A lone byte above 0x7F followed by a space is invalid UTF-8; the reader is expected to
    // replace it with U+FFFD.
    f.Rows.push_back(
        {db::Variant(7), db::Variant::null(), db::Variant::null(), db::Variant("caf\xe9 1")});  // not UTF-8
    const TTableFile back = TableFileFromXml(TableFileToXml(f), "test");
    ASSERT_EQ(back.Columns.size(), 7u);
    EXPECT_EQ(back.Columns[6].Type, T::Binary);
    ASSERT_EQ(back.Rows.size(), 3u);
    EXPECT_EQ(back.Rows[0][0].toInt64(), -42);
    // Compared exactly, so the writer must keep enough digits for 0.1 to read back as the same
    // double.
    EXPECT_EQ(back.Rows[0][1].toDouble(), 0.1);
    EXPECT_EQ(back.Rows[0][2].toMoney(), db::Money::fromText("12.3456"));
    EXPECT_EQ(back.Rows[0][3].toString(), "a<b> & \"c\"\r\n\tشاي'\x02");
    EXPECT_TRUE(back.Rows[0][4].toBool());
    // The date and time are compared through their text form.
    EXPECT_EQ(back.Rows[0][5].toString(), f.Rows[0][5].toString());
    EXPECT_EQ(back.Rows[0][6].str(), kPng);
    EXPECT_TRUE(back.Rows[1][0].isNull());
    EXPECT_FALSE(back.Rows[1][3].isNull());  // an empty text is not Null
    EXPECT_TRUE(back.Rows[1][6].isNull());
    EXPECT_EQ(back.Rows[2][3].toString(), "caf\uFFFD 1");  // the file still reads
    // Column lookup ignores case.
    EXPECT_EQ(back.ColumnIndex("PHOTO"), 6);

    const std::string head = "<?xml version=\"1.0\"?><TableData><Column name=\"N\" type=\"integer\"/>";
    // Each malformed file must throw std::runtime_error: a value that does not parse as its
    // column's type, more values than columns, an unknown type, a root other than TableData, and a
    // document cut off before its closing tag.
    for (const std::string bad :
         {head + "<Row><V>1x</V></Row></TableData>",         // not an integer
          head + "<Row><V>1</V><V>2</V></Row></TableData>",  // more values than columns
          std::string("<TableData><Column name=\"N\" type=\"blob\"/></TableData>"), std::string("<Report/>"),
          head + "<Row><V>1</V></Row>"})  // unknown type, root, unclosed
        EXPECT_THROW(TableFileFromXml(bad, "bad"), std::runtime_error) << bad;
}

// SaveSchemaTO_Xml_File writes TbSchema as a TableData file in Temp and returns its path.
// LoadTableSchema reads it back from a stream. GenerateSchemaDataSetFromXMLFile builds the same
// schema from a designer file.
TEST(TableOperation, SchemaAndDesignerFilesAndStreamCopies) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    TTable_Operation op;
    op.GenerateSchemaDataSet(Designer());
    const std::string saved = op.SaveSchemaTO_Xml_File();
    // The returned path is also kept in Schema_FileName.
    EXPECT_EQ(saved, op.Schema_FileName);
    EXPECT_EQ(saved.rfind(dir.str() + "/Temp/", 0), 0u);
    // The schema file's columns are the schema fields, COLUMN_NAME among them as text.
    EXPECT_NE(ReadAll(saved).find("<Column name=\"COLUMN_NAME\" type=\"text\"/>"), std::string::npos);

    // Loaded back from a stream: the same table.
    TTable_Operation loaded;
    std::vector<std::int64_t> progress;
    std::ifstream in(saved, std::ios::binary);
    // The callback gets the running count of bytes read, so its last value equals the file size.
    loaded.LoadTableSchema(in, [&](std::int64_t done) { progress.push_back(done); });
    // After loading, Schema_FileName is not the path of the file that was read.
    EXPECT_NE(loaded.Schema_FileName, saved);
    EXPECT_EQ(loaded.GenerateSChemaSQLText("Goods"), op.GenerateSChemaSQLText("Goods"));
    // 200 is the number GetFieldDataType names VarChar, and Code comes back unique.
    EXPECT_EQ(loaded.TbSchema[0].DATA_TYPE, 200);
    EXPECT_TRUE(loaded.TbSchema[0].ISUnique);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::int64_t(std::filesystem::file_size(saved)));

    // A designer file gives the schema that its rows give.
    TTableFile designer;
    using T = TTableFileType;
    designer.Columns = {{"Design_order", T::Integer}, {"Field_name", T::Text},   {"Data_type", T::Integer},
                        {"FSize", T::Integer},        {"Duplicate", T::Integer}, {"Field_id", T::Integer}};
    // Each designer row becomes a file row in the same column order, and a missing FSize is
    // written as Null.
    for (const TDesignerField& d : Designer())
        designer.Rows.push_back({d.Design_order, d.Field_name, d.Data_type,
                                 d.FSize ? db::Variant(*d.FSize) : db::Variant::null(), d.Duplicate, d.Field_id});
    SaveTableFile(designer, dir / "designer.xml");
    TTable_Operation fromFile;
    fromFile.GenerateSchemaDataSetFromXMLFile((dir / "designer.xml").string());
    EXPECT_EQ(fromFile.GenerateSChemaSQLText("Goods"), op.GenerateSChemaSQLText("Goods"));
    // A designer file that does not exist throws std::runtime_error.
    EXPECT_THROW(fromFile.GenerateSchemaDataSetFromXMLFile((dir / "missing.xml").string()), std::runtime_error);

    // Copies go in blocks of 16384 bytes.
    std::string big(40000, 'x');
    // The last byte differs from the rest, so a copy that drops or repeats part of the last block
    // would not match.
    big[39999] = 'y';
    std::istringstream stream(big);
    progress.clear();
    TTable_Operation::CopyStreamToFile(stream, (dir / "copy.bin").string(),
                                       [&](std::int64_t d) { progress.push_back(d); });
    // 40000 bytes make two full blocks of 16384 and a last one of 7232; the callback gets the
    // running total after each block.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{16384, 32768, 40000}));
    EXPECT_EQ(ReadAll(dir / "copy.bin"), big);
}

// Each test starts with a Settings table whose setting 2, Pictures, names the folder for imported
// pictures, and a Cards table with one row, AutoNo 7 named Old. The clock is fixed so that date
// stamps are known.
class TableImport : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        // The import's temporary files go into the Temp folder under the program folder, which the
        // tests expect to be empty afterwards.
        InitLibraryPaths(program.str());
        // Fixed so that the Card_Date stamp the tests expect does not depend on the real day.
        os::SetTestClock({2024, 3, 5, 9, 7, 30, 0});
        const std::string text = textType();
        conn->execute("CREATE TABLE Settings (Setting_id Integer NOT NULL, Setting_name " + text + ", Setting_value " +
                      text +
                      ", Dept_ID Integer DEFAULT 0 NOT NULL, User_ID Integer "
                      "DEFAULT 0 NOT NULL, PRIMARY KEY (Setting_id, Dept_ID, User_ID))");
        // The cards subfolder is not created here, so the import must make it before saving a
        // picture.
        conn->execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (2, 'Pictures', ?)",
                      {(pictures / "cards").string()});
        // Name is the primary key, so a repeated name makes an insert fail. The table has Photo_1
        // but no Photo or Colour column.
        conn->execute("CREATE TABLE Cards (AutoNo Integer, Name " + text + " NOT NULL PRIMARY KEY, Photo_1 " + text +
                      ", Price " + moneyType() + ", User_ID Integer, Card_Date Integer, Print_count Integer)");
        // The highest AutoNo already present; rows imported into an existing table are numbered on
        // from it.
        conn->execute("INSERT INTO Cards (AutoNo, Name) VALUES (7, 'Old')");
        // Imports go through x, which takes ownership of what open() returns; the checks query
        // conn.
        x.Adopt(open());
    }
    void TearDown() override {
        // Cleared so that later tests see the real clock.
        os::ClearTestClock();
        EngineTest::TearDown();
    }
    // Rows to import: AutoNo, Name, Photo (a picture), Price, Colour (no such column in Cards).
    static std::string Rows(const std::vector<std::string>& names) {
        TTableFile f;
        using T = TTableFileType;
        f.Columns = {
            {"AutoNo", T::Integer}, {"Name", T::Text}, {"Photo", T::Binary}, {"Price", T::Money}, {"Colour", T::Text}};
        // Row i gets AutoNo 100 + i. Only rows 0 and 1 carry a picture, PNG then GIF, and every
        // row has Price 1.25 and Colour red.
        for (std::size_t i = 0; i < names.size(); ++i)
            f.Rows.push_back({db::Variant(100 + int(i)), db::Variant(names[i]),
                              i == 0   ? db::Variant(kPng)
                              : i == 1 ? db::Variant(kGif)
                                       : db::Variant::null(),
                              db::Variant(db::Money::fromText("1.25")), db::Variant("red")});
        return TableFileToXml(f);
    }
    // Flattens a query into text: each value followed by a comma, Null as '-', and '|' after each
    // row, e.g. '7,Old,|'.
    std::string Rows_(const std::string& sql) {
        std::string out;
        for (const auto& r : conn->query(sql).rows) {
            for (const auto& v : r) out += (v.isNull() ? "-" : v.toString()) + ",";
            out += "|";
        }
        return out;
    }
    // Imports into Cards with user id 9, which shows up in User_ID, and exists selects the mode
    // for an existing table. progress, when given, collects the counts the import reports.
    bool Import(const std::string& xml, bool exists, std::vector<std::int64_t>* progress = nullptr) {
        std::istringstream in(xml);
        return op.MigrateDataFromXML(
            "Cards", in, x,
            [&](std::int64_t n) {
                if (progress) progress->push_back(n);
            },
            9, exists);
    }
    testsupport::TempDir program, pictures;
    Tx11AdoConnection x;
    TTable_Operation op;
};

TEST_P(TableImport, RowsAreNumberedStampedAndTheirPicturesSavedAsFiles) {
    std::vector<std::string> names;
    for (int i = 0; i < 102; ++i) names.push_back("Card " + std::to_string(i));
    std::vector<std::int64_t> progress;
    // With 102 rows the import reports at row 1 and at row 101.
    ASSERT_TRUE(Import(Rows(names), true, &progress)) << op.LastError;
    EXPECT_EQ(progress, (std::vector<std::int64_t>{1, 101}));
    // The 102 imported rows plus Old.
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Cards").toInt(), 103);
    // AutoNo numbers on from the table's highest (7); the stamps of the user and the day.
    EXPECT_EQ(Rows_("SELECT AutoNo, Price, User_ID, Card_Date, Print_count FROM Cards WHERE Name IN ('Card 0', "
                    "'Card 101') ORDER BY AutoNo"),
              "8,1.25,9,20240305,0,|109,1.25,9,20240305,0,|");
    // The pictures went into the folder of setting 2 under new names with their format's extension.
    const std::string png = conn->queryValue("SELECT Photo_1 FROM Cards WHERE Name = 'Card 0'").toString();
    const std::string gif = conn->queryValue("SELECT Photo_1 FROM Cards WHERE Name = 'Card 1'").toString();
    // Each name is 32 hex digits with an extension taken from the picture's own format.
    EXPECT_TRUE(std::regex_match(png, std::regex("[0-9A-F]{32}\\.png"))) << png;
    EXPECT_TRUE(std::regex_match(gif, std::regex("[0-9A-F]{32}\\.gif"))) << gif;
    EXPECT_EQ(ReadAll(pictures / "cards" / png), kPng);
    EXPECT_EQ(ReadAll(pictures / "cards" / gif), kGif);
    // A row without a picture leaves Photo_1 Null.
    EXPECT_TRUE(conn->queryValue("SELECT Photo_1 FROM Cards WHERE Name = 'Card 2'").isNull());
    // The temporary copy of the stream is gone.
    EXPECT_TRUE(std::filesystem::is_empty(program / "Temp"));

    // Into a new table: the file's own numbers, no pictures.
    conn->execute("DELETE FROM Cards");
    // With exists false, AutoNo keeps the file's values (100, 101) and no pictures are saved, so
    // Photo_1 stays Null; User_ID is still stamped with 9.
    ASSERT_TRUE(Import(Rows({"A", "B"}), false)) << op.LastError;
    EXPECT_EQ(Rows_("SELECT AutoNo, Photo_1, User_ID FROM Cards ORDER BY AutoNo"), "100,-,9,|101,-,9,|");
}

TEST_P(TableImport, ARefusedRowLeavesTheTableAndThePictureFolderAsTheyWere) {
    // The third row repeats the key of the first: nothing of the import stays.
    EXPECT_FALSE(Import(Rows({"A", "B", "A"}), true));
    // After a failed import, LastError holds the reason.
    EXPECT_FALSE(op.LastError.empty());
    // The rows inserted before the duplicate are gone too, leaving only Old.
    EXPECT_EQ(Rows_("SELECT AutoNo, Name FROM Cards"), "7,Old,|");
    EXPECT_TRUE(!std::filesystem::exists(pictures / "cards") || std::filesystem::is_empty(pictures / "cards"));
    EXPECT_TRUE(std::filesystem::is_empty(program / "Temp"));

    // A TableData without columns, and text that is not XML, are both refused with a 'not valid'
    // error.
    for (const std::string bad : {std::string("<TableData><Row><V>1</V></Row></TableData>"), std::string("not xml")}) {
        EXPECT_FALSE(Import(bad, true)) << bad;
        EXPECT_NE(op.LastError.find("not valid"), std::string::npos) << op.LastError;
    }
    std::istringstream in(Rows({"C"}));
    // A table name carrying a second statement is refused and the second statement never runs, so
    // Settings keeps its one row and Cards is unchanged. An empty progress callback is accepted.
    EXPECT_FALSE(op.MigrateDataFromXML("Cards; DROP TABLE Settings", in, x, {}, 9, true));
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Settings").toInt(), 1);
    EXPECT_EQ(Rows_("SELECT AutoNo, Name FROM Cards"), "7,Old,|");
}

TORVANE_BOTH_ENGINES(TableImport);
