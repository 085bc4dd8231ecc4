#include "core/DB_Table_Operation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "complib/T11_Globals.h"
#include "tests/support/TempDir.h"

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
    EXPECT_EQ(op.TbSchema[1].CHARACTER_MAXIMUM_LENGTH, 400);
    EXPECT_EQ(op.TbSchema[4].DATA_TYPE, 6);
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
    const int types[] = {0, 0, 1, 4, 1};
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].Field_name, Designer()[i].Field_name);
        EXPECT_EQ(back[i].Data_type, types[i]) << i;
        EXPECT_EQ(back[i].Design_order, int(i) + 1);
    }
    EXPECT_EQ(back[0].Duplicate, 0);
    EXPECT_EQ(back[1].Duplicate, 1);
}

class TableOperationOnDb : public testsupport::EngineTest {};

TEST_P(TableOperationOnDb, UpdateTextAltersExistingColumnsAndAddsOnlyMissingIndexes) {
    conn->execute("CREATE TABLE Goods (Code varchar(20), Qty integer, Old integer)");
    conn->execute("CREATE UNIQUE INDEX goods_code_u ON Goods (Code)");
    conn->execute("CREATE INDEX goods_qty_i ON Goods (Qty)");
    bool unique = false;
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
    op.GenerateSchemaDataSet({d[0], d[2], d[3]});
    EXPECT_EQ(op.GenerateSChemaUpdateSQLText(*conn, "Goods"),
              "Alter Table [Goods] alter COLUMN [Code] varchar  (20)\r\n"
              ";Alter Table Goods alter COLUMN [Qty] Integer \r\n"
              ";Alter Table Goods Add [Active] Bit \r\n"
              ";Create Unique Index Goods_Qty_Ko\tOn Goods(Qty);");

    EXPECT_TRUE(TableColumnExists(*conn, "goods", "OLD"));
    EXPECT_EQ(op.GenerateDeleteRenameSQLText(*conn, "Goods", "Old|Missing", "Qty.Quantity"),
              "ALTER TABLE Goods DROP COLUMN  Old;sp_RENAME 'Goods.Qty' ,'Quantity','COLUMN';");
}

TORVANE_BOTH_ENGINES(TableOperationOnDb);
