#pragma once
// Table descriptions in a neutral form and the SQL text made from them: a field designer's
// rows (one per column, as a user defines it) become schema rows modelled on the OLE DB
// column schema (ADO data-type codes), which turn into CREATE TABLE or ALTER TABLE text and
// back into designer rows. The text is written in the original server dialect (square
// brackets, "Bit", "sp_RENAME"). Schema rows, designer rows and imported table rows are
// kept in files of the program's own XML format (core/DB_Table_Files.md). Only GenFilename
// is used by the program (picture uploads).
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Connection;
}
class Tx11AdoConnection;

// Told how far a long copy or import has come: bytes copied, or rows imported (after rows
// 1, 101, 201 ...). May be empty.
using TTableProgress = std::function<void(std::int64_t Done)>;

// FullPath: AppPath + "Temp/" + 32 upper-case hexadecimal digits of a new GUID + Ext (the
// folder is created when missing); otherwise the 32 digits alone, without Ext.
std::string GenFilename(const std::string& Ext, bool FullPath);

// Whether the table has the column (ignoring case), on the given connection.
bool TableColumnExists(db::Connection& DBConn, const std::string& TableName, const std::string& FieldName);

// One column as a user designs it. Data_type: 0 text, 1 integer, 2 date, 3 time, 4 Boolean,
// 5 auto number, 6 binary, 7 money (100 binary on the way back). Duplicate 0: unique.
struct TDesignerField {
    int Field_id = 0;
    std::string Field_name;
    int Data_type = 0;
    std::optional<int> FSize;
    bool IsImage = false;
    int Duplicate = 1;
    int Design_order = 0;
};

// One column of the schema; DATA_TYPE is an ADO data-type code.
struct TSchemaField {
    int Field_id = 0;
    std::string DOMAIN_NAME;
    std::string COLUMN_NAME;
    int DATA_TYPE = 0;
    int CHARACTER_MAXIMUM_LENGTH = 0;
    int NUMERIC_PRECISION = 0;
    int NUMERIC_SCALE = 0;
    bool IsImage = false;
    bool ISUnique = false;
};

class TTable_Operation {
public:
    std::vector<TSchemaField> TbSchema;
    std::string Schema_FileName;  // the last temporary file name drawn

    // The name of an ADO data-type code ("<Unknown>" for codes without one).
    static std::string GetFieldDataType(int FieldType);
    // Replaces the schema by one row per designer row.
    void GenerateSchemaDataSet(const std::vector<TDesignerField>& Designer);
    std::string GenerateSChemaSQLText(const std::string& TBName) const;
    // ALTER statements for the table's existing columns, ADD for new ones, and the unique
    // indexes that the table lacks.
    std::string GenerateSChemaUpdateSQLText(db::Connection& DBConn, const std::string& TBName) const;
    // DeletedField: names separated by "|"; FieldNameChange: "old.new" items separated by "|".
    std::string GenerateDeleteRenameSQLText(db::Connection& DBConn, const std::string& TBName,
                                            const std::string& DeletedField, const std::string& FieldNameChange) const;
    // The name of the first index whose only column is FieldName ("" when none); isUnique
    // tells whether that index is unique or the primary key.
    static std::string CheckIf_FieldIs_Unique(db::Connection& DBConn, const std::string& TableName,
                                              const std::string& FieldName, bool& isUnique);
    // The designer rows of the schema (the inverse type mapping).
    std::vector<TDesignerField> GenerateDataSetFromSchema() const;

    // Saves the schema rows to a new ".Temp" file and returns its name (kept in
    // Schema_FileName).
    std::string SaveSchemaTO_Xml_File();
    // Replaces the schema by one row per designer row of a designer file. Throws
    // std::runtime_error for a file that cannot be read.
    void GenerateSchemaDataSetFromXMLFile(const std::string& XMLFileName);
    // Copies a schema file from the stream to a new ".Temp" file (Schema_FileName) and loads
    // the schema rows from it. Throws std::runtime_error for a stream that is not one.
    void LoadTableSchema(std::istream& XMLStream, const TTableProgress& pCallBack);
    // Copies the rest of the stream to DstFile (created or replaced) in blocks of 16384 bytes,
    // telling pCallBack the bytes copied after each block. Throws std::runtime_error when the
    // file cannot be written.
    static void CopyStreamToFile(std::istream& sStream, const std::string& DstFile, const TTableProgress& pCallBack);
    // Appends the rows of a table file (read from the stream) to TableName, copying columns by
    // name; source columns the table lacks are skipped. With TableExist: a column "AutoNo"
    // numbers on from the table's next AutoNo, and a picture (binary) column X whose table has
    // a text column X_1 is saved as a file named by GenFilename in the folder of setting 2,
    // its name stored in X_1. Every row gets "User_ID" := UserId, "Card_Date" := today and
    // "Print_count" := 0 when the table has them. The rows go in whole or not at all: a row
    // the table refuses ends the import, nothing of it stays (pictures included), and the
    // result is false with the reason in LastError.
    bool MigrateDataFromXML(const std::string& TableName, std::istream& XMLStream, Tx11AdoConnection& DBConn,
                            const TTableProgress& pCallBack, int UserId, bool TableExist);
    std::string LastError;  // why the last import failed

private:
    static std::string ColumnType(const TSchemaField& Field);
};
