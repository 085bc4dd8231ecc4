/*
 * Builds and converts table schemas for TTable_Operation. Designer rows, which use small type
 * codes 0 to 7, become schema rows that hold ADO type codes. Schema rows become SQL text that
 * creates, alters, drops or renames columns, and both kinds of row pass to and from the table
 * files of DB_Table_Files. TbSchema is the shared state: GenerateSchemaDataSet and LoadTableSchema
 * fill it, while the SQL generators, GenerateDataSetFromSchema and SaveSchemaTO_Xml_File read it,
 * so one of the fillers must run first. Temporary files get GUID names under AppPath's Temp
 * folder, and Schema_FileName keeps the latest one.
 */
#include "core/DB_Table_Operation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "complib/T11_Globals.h"
#include "complib/T11_Text.h"
#include "core/DB_Table_Files.h"
#include "platform/db/Connection.h"
#include "platform/os/TempNames.h"

namespace {

// Ends each column definition in the generated SQL.
const char* const kCrLf = "\r\n";

// Type codes that ColumnType and GenerateDataSetFromSchema compare with TSchemaField::DATA_TYPE.
enum AdoType {
    adSmallInt = 2,
    adInteger = 3,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adNumeric5 = 5,
    adNumeric17 = 17,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTime135 = 135,
    adAutoInc = 140,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
};

struct TypeName {
    int code;
    const char* name;
};
// Maps a type code to the word ColumnType puts into SQL. Some names are shared: 5 and 17 both give
// "numeric", 7 and 133 both give "Date", and 128, 204 and 205 all give "varbinary(max)". A name
// therefore does not identify a single code.
constexpr TypeName kTypeNames[] = {
    {0, "Empty"},
    {2, "SmallInt"},
    {3, "Integer"},
    {4, "Single"},
    {5, "numeric"},
    {6, "MONEY"},
    {7, "Date"},
    {8, "BSTR"},
    {9, "IDispatch"},
    {10, "Error"},
    {11, "Boolean"},
    {12, "Variant"},
    {13, "IUnknown"},
    {14, "Decimal"},
    {16, "TinyInt"},
    {17, "numeric"},
    {18, "UnsignedSmallInt"},
    {19, "UnsignedInt"},
    {20, "BigInt"},
    {21, "UnsignedBigInt"},
    {64, "FileTime"},
    {72, "GUID"},
    {128, "varbinary(max)"},
    {129, "Char"},
    {130, "WChar"},
    {131, "Numeric"},
    {132, "UserDefined"},
    {133, "Date"},
    {134, "Time"},
    {135, "Time"},
    {136, "Chapter"},
    {137, "DBFileTime"},
    {138, "PropVariant"},
    {139, "VarNumeric"},
    {140, "AutoInc"},
    {200, "VarChar"},
    {201, "LongVarChar"},
    {202, "VarWChar"},
    {203, "LongVarWChar"},
    {204, "varbinary(max)"},
    {205, "varbinary(max)"},
};

// Designer code -> ADO type and fixed length (-1: the designer's size).
struct DesignerType {
    int designer, ado, length;
};
// With designer code 0 and FSize 50 the result is adVarChar of length 50, and with no FSize the
// length is 400. Designer code 7 always gives adCurrency of length 15.
constexpr DesignerType kDesignerTypes[] = {
    {0, adVarChar, -1}, {1, adInteger, 0}, {2, adDate, 0},   {3, adDBTime, 0},
    {4, adBoolean, 0},  {5, adAutoInc, 0}, {6, adBinary, 0}, {7, adCurrency, 15},
};
constexpr int kTextLengthWhenEmpty = 400;

bool IsOneOf(int code, std::initializer_list<int> codes) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

// Keeps empty parts, so "a||b" gives {"a","","b"} and "" gives {""}. Callers skip blank parts.
std::vector<std::string> SplitOn(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(part);
    return out;
}

std::string UniqueIndexText(const std::string& table, const std::string& column) {
    // Table Cards and column Code give "Create Unique Index Cards_Code_Ko\tOn Cards(Code);" with
    // no brackets around either name.
    return "Create Unique Index " + table + "_" + column + "_Ko\tOn " + table + "(" + column + ");";
}

constexpr std::size_t kCopyBlock = 16384;

using T = TTableFileType;

// The schema rows in a table file, columns in the order of the schema dataset.
TTableFile SchemaFile(const std::vector<TSchemaField>& schema) {
    // The column names match those that SchemaRows looks up, so a saved schema loads back.
    TTableFile f;
    f.Columns = {{"Field_id", T::Integer},
                 {"DOMAIN_NAME", T::Text},
                 {"COLUMN_NAME", T::Text},
                 {"DATA_TYPE", T::Text},
                 {"CHARACTER_MAXIMUM_LENGTH", T::Integer},
                 {"NUMERIC_PRECISION", T::Integer},
                 {"NUMERIC_SCALE", T::Integer},
                 {"IsImage", T::Boolean},
                 {"ISUnique", T::Boolean}};
    for (const TSchemaField& s : schema)
        f.Rows.push_back({s.Field_id, s.DOMAIN_NAME, s.COLUMN_NAME, std::to_string(s.DATA_TYPE),
                          s.CHARACTER_MAXIMUM_LENGTH, s.NUMERIC_PRECISION, s.NUMERIC_SCALE, s.IsImage, s.ISUnique});
    return f;
}

// A row's value by column name (Null when the file has no such column).
db::Variant Cell(const TTableFile& f, const std::vector<db::Variant>& row, const char* name) {
    // The lookup ignores case, through ColumnIndex.
    const int i = f.ColumnIndex(name);
    return i < 0 ? db::Variant::null() : row[std::size_t(i)];
}

std::vector<TSchemaField> SchemaRows(const TTableFile& f) {
    std::vector<TSchemaField> out;
    for (const auto& row : f.Rows) {
        TSchemaField s;
        s.Field_id = Cell(f, row, "Field_id").toInt();
        s.DOMAIN_NAME = Cell(f, row, "DOMAIN_NAME").toString();
        s.COLUMN_NAME = Cell(f, row, "COLUMN_NAME").toString();
        s.DATA_TYPE = int(StrToIntZero(Cell(f, row, "DATA_TYPE").toString()));
        s.CHARACTER_MAXIMUM_LENGTH = Cell(f, row, "CHARACTER_MAXIMUM_LENGTH").toInt();
        s.NUMERIC_PRECISION = Cell(f, row, "NUMERIC_PRECISION").toInt();
        s.NUMERIC_SCALE = Cell(f, row, "NUMERIC_SCALE").toInt();
        s.IsImage = Cell(f, row, "IsImage").toBool();
        s.ISUnique = Cell(f, row, "ISUnique").toBool();
        out.push_back(s);
    }
    return out;
}

// Designer rows of a designer file: Field_id, Field_name, Data_type, FSize (Null: no
// size), IsImage, Duplicate, Design_order.
std::vector<TDesignerField> DesignerRows(const TTableFile& f) {
    std::vector<TDesignerField> out;
    for (const auto& row : f.Rows) {
        TDesignerField d;
        d.Field_id = Cell(f, row, "Field_id").toInt();
        d.Field_name = Cell(f, row, "Field_name").toString();
        d.Data_type = Cell(f, row, "Data_type").toInt();
        // FSize stays unset for a Null, so GenerateSchemaDataSet falls back to 400 for text
        // columns.
        const db::Variant size = Cell(f, row, "FSize");
        if (!size.isNull()) d.FSize = size.toInt();
        d.IsImage = Cell(f, row, "IsImage").toBool();
        d.Duplicate = Cell(f, row, "Duplicate").toInt();
        d.Design_order = Cell(f, row, "Design_order").toInt();
        out.push_back(d);
    }
    return out;
}

}  // namespace

std::string GenFilename(const std::string& Ext, bool FullPath) {
    // The Temp folder is created on every call.
    const std::string folder = AppPath + "Temp/";
    std::filesystem::create_directories(folder);
    const std::string digits = os::NewGuidHex();
    // Ext is used only with FullPath: (".Temp", true) gives AppPath + "Temp/<hex>.Temp", while
    // false gives the bare hex name.
    return FullPath ? folder + digits + Ext : digits;
}

bool TableColumnExists(db::Connection& DBConn, const std::string& TableName, const std::string& FieldName) {
    try {
        // Any exception counts as a missing column, so GenerateSChemaUpdateSQLText then emits Add
        // for that column.
        return DBConn.hasColumn(TableName, FieldName);
    } catch (const std::exception&) {
        return false;
    }
}

std::string TTable_Operation::GetFieldDataType(int FieldType) {
    for (const TypeName& t : kTypeNames)
        if (t.code == FieldType) return t.name;
    // ColumnType would put "<Unknown>" into the SQL for an unlisted code.
    return "<Unknown>";
}

void TTable_Operation::GenerateSchemaDataSet(const std::vector<TDesignerField>& Designer) {
    // A fresh temporary name is assigned here, but no file is written.
    Schema_FileName = GenFilename(".Temp", true);
    TbSchema.clear();
    for (const TDesignerField& d : Designer) {
        TSchemaField f;
        f.Field_id = d.Field_id;
        f.COLUMN_NAME = d.Field_name;
        // A designer code not in kDesignerTypes leaves DATA_TYPE and the length at the
        // TSchemaField defaults.
        for (const DesignerType& t : kDesignerTypes)
            if (t.designer == d.Data_type) {
                f.DATA_TYPE = t.ado;
                f.CHARACTER_MAXIMUM_LENGTH = t.length >= 0 ? t.length : d.FSize.value_or(kTextLengthWhenEmpty);
            }
        f.IsImage = d.IsImage;
        // Duplicate 0 means unique, and GenerateDataSetFromSchema inverts this the same way.
        f.ISUnique = d.Duplicate == 0;
        TbSchema.push_back(f);
    }
}

std::string TTable_Operation::ColumnType(const TSchemaField& f) {
    const int t = f.DATA_TYPE;
    std::string out;
    // Code 50 with length 50 gives " varchar  (50)\r\n". A length of 0 gives no size.
    if (IsOneOf(t, {adWChar, adChar, adVarChar, adLongVarChar, adVarWChar})) {
        out = " varchar ";
        if (f.CHARACTER_MAXIMUM_LENGTH > 0) out += " (" + std::to_string(f.CHARACTER_MAXIMUM_LENGTH) + ")";
    } else if (t == adBoolean) {
        out = " Bit ";
    } else if (IsOneOf(t, {adNumeric5, adNumeric17, adNumeric})) {
        // The scale is always 0, and NUMERIC_SCALE is ignored.
        out = " numeric  (" + std::to_string(f.NUMERIC_PRECISION) + ",0)";
    } else if (IsOneOf(t, {adInteger, adCurrency, adSmallInt})) {
        // These codes take no size, so adCurrency gives " MONEY \r\n" even with its fixed length
        // 15.
        out = " " + GetFieldDataType(t) + " ";
    } else {
        out = " " + GetFieldDataType(t) + " ";
        // Any other code uses its name and adds the precision when it is positive, so adDate with
        // precision 0 gives " Date \r\n".
        if (f.NUMERIC_PRECISION > 0) out += " (" + std::to_string(f.NUMERIC_PRECISION) + ")";
    }
    return out + kCrLf;
}

std::string TTable_Operation::GenerateSChemaSQLText(const std::string& TBName) const {
    std::string columns, indexes;
    for (const TSchemaField& f : TbSchema) {
        // One column A of 50 characters and a unique Integer B in table T give "Create table
        // [T](\r\n[A] varchar  (50)\r\n,[B] Integer \r\n)\r\n;Create Unique Index T_B_Ko\tOn
        // T(B);".
        columns += (columns.empty() ? "[" : ",[") + f.COLUMN_NAME + "]" + ColumnType(f);
        if (f.ISUnique) indexes += (indexes.empty() ? "" : ";") + UniqueIndexText(TBName, f.COLUMN_NAME);
    }
    return "Create table  [" + TBName + "](" + kCrLf + columns + ")" + kCrLf + ";" + indexes;
}

std::string TTable_Operation::GenerateSChemaUpdateSQLText(db::Connection& DBConn, const std::string& TBName) const {
    std::string out, indexes;
    for (const TSchemaField& f : TbSchema) {
        const bool exists = TableColumnExists(DBConn, TBName, f.COLUMN_NAME);
        const std::string table = out.empty() ? "[" + TBName + "]" : TBName;
        // Emits one Alter Table per field, joined by ";", and only the first statement brackets
        // the table name. An existing column is altered and a missing one is added.
        out += std::string(out.empty() ? "" : ";") + "Alter Table " + table + (exists ? " alter COLUMN " : " Add ") +
               "[" + f.COLUMN_NAME + "]" + ColumnType(f);
        bool unique = false;
        // Each field costs one column query and, when flagged unique, one index query.
        if (f.ISUnique) CheckIf_FieldIs_Unique(DBConn, TBName, f.COLUMN_NAME, unique);
        // An index is added only for a unique-flagged field that no unique or primary index
        // already covers alone.
        if (f.ISUnique && !unique) indexes += (indexes.empty() ? "" : ";") + UniqueIndexText(TBName, f.COLUMN_NAME);
    }
    return indexes.empty() ? out : out + ";" + indexes;
}

std::string TTable_Operation::GenerateDeleteRenameSQLText(db::Connection& DBConn, const std::string& TBName,
                                                          const std::string& DeletedField,
                                                          const std::string& FieldNameChange) const {
    std::string out;
    for (const std::string& name : SplitOn(DeletedField, '|'))
        if (!IsBlank(name) && TableColumnExists(DBConn, TBName, name))
            out += "ALTER TABLE " + TBName + " DROP COLUMN  " + name + ";";
    for (const std::string& item : SplitOn(FieldNameChange, '|')) {
        const auto dot = item.find('.');
        if (dot == std::string::npos) continue;
        // Items without "." are skipped. The split is at the first dot, so "a.b.c" renames a to
        // "b.c".
        out += "sp_RENAME '" + TBName + "." + item.substr(0, dot) + "' ,'" + item.substr(dot + 1) + "','COLUMN';";
    }
    return out;
}

std::string TTable_Operation::CheckIf_FieldIs_Unique(db::Connection& DBConn, const std::string& TableName,
                                                     const std::string& FieldName, bool& isUnique) {
    // Any failure in the query leaves false here and returns "".
    isUnique = false;
    try {
        // Every index of the table with its uniqueness and its columns, in index order.
        const std::string sql =
            DBConn.engine() == db::Engine::Sqlite
                ? "SELECT il.name, il.\"unique\", il.origin = 'pk', "
                  "(SELECT group_concat(ii.name, ',') FROM pragma_index_info(il.name) ii) "
                  "FROM pragma_index_list(?) il ORDER BY il.seq"
                : "SELECT ic.relname, ix.indisunique, ix.indisprimary, "
                  "(SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(ix.indkey) WITH ORDINALITY k(att, n) "
                  " JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.att) "
                  "FROM pg_index ix JOIN pg_class ic ON ic.oid = ix.indexrelid "
                  "JOIN pg_class tc ON tc.oid = ix.indrelid "
                  "WHERE tc.relname = lower(?) AND tc.relkind = 'r' ORDER BY ic.relname";
        for (const db::Row& r : DBConn.query(sql, {TableName}).rows) {
            // The column list must equal FieldName as a whole, ignoring case. An index over "A,B"
            // therefore never matches A, and the first single-column index on the field wins.
            if (!db::SameText(r[3].toString(), FieldName)) continue;
            // A primary key counts as unique.
            isUnique = r[1].toBool() || r[2].toBool();
            return r[0].toString();
        }
    } catch (const std::exception&) {
    }
    return "";
}

std::vector<TDesignerField> TTable_Operation::GenerateDataSetFromSchema() const {
    std::vector<TDesignerField> out;
    int row = 0;
    for (const TSchemaField& f : TbSchema) {
        ++row;
        TDesignerField d;
        const int t = f.DATA_TYPE;
        // Maps ADO codes back to designer codes. Currency and SmallInt return as 1 like Integer,
        // and 203 also counts as text. adBinary's name is "varbinary(max)", so a designer 6 field
        // comes back as 100. Any remaining code gives 6.
        d.Data_type = IsOneOf(t, {adChar, adWChar, adVarChar, adLongVarChar, adVarWChar, 203}) ? 0
                      : t == adBoolean                                                         ? 4
                      : IsOneOf(t, {adDBTime, adDBTime135})                                    ? 3
                      : IsOneOf(t, {adDate, adDBDate})                                         ? 2
                      : IsOneOf(t, {adInteger, adCurrency, adSmallInt})                        ? 1
                      : t == adAutoInc                                                         ? 5
                      : GetFieldDataType(t) == "varbinary(max)"                                ? 100
                                                                                               : 6;
        d.Field_name = f.COLUMN_NAME;
        d.FSize = f.CHARACTER_MAXIMUM_LENGTH;
        // A length of exactly 2048 is what marks an image field on the way back.
        d.IsImage = f.CHARACTER_MAXIMUM_LENGTH == 2048;
        d.Design_order = row;
        // A Field_id of 0 is replaced by the 1-based position of the field.
        d.Field_id = f.Field_id != 0 ? f.Field_id : row;
        d.Duplicate = f.ISUnique ? 0 : 1;
        out.push_back(d);
    }
    return out;
}

std::string TTable_Operation::SaveSchemaTO_Xml_File() {
    Schema_FileName = GenFilename(".Temp", true);
    // Writes TbSchema with the columns of SchemaFile to a new temporary file, whose path is
    // returned.
    SaveTableFile(SchemaFile(TbSchema), Schema_FileName);
    return Schema_FileName;
}

void TTable_Operation::GenerateSchemaDataSetFromXMLFile(const std::string& XMLFileName) {
    // Expects a designer file (Field_name, Data_type and so on), not the schema file written by
    // SaveSchemaTO_Xml_File, and replaces TbSchema.
    GenerateSchemaDataSet(DesignerRows(LoadTableFile(XMLFileName)));
}

void TTable_Operation::LoadTableSchema(std::istream& XMLStream, const TTableProgress& pCallBack) {
    Schema_FileName = GenFilename(".Temp", true);
    CopyStreamToFile(XMLStream, Schema_FileName, pCallBack);
    // LoadTableFile throws on an invalid file. TbSchema is replaced only when loading succeeds.
    TbSchema = SchemaRows(LoadTableFile(Schema_FileName));
}

void TTable_Operation::CopyStreamToFile(std::istream& sStream, const std::string& DstFile,
                                        const TTableProgress& pCallBack) {
    // Fails before reading anything when the file cannot be opened.
    std::ofstream out(DstFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + DstFile);
    std::vector<char> block(kCopyBlock);
    std::int64_t done = 0;
    while (sStream) {
        sStream.read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = sStream.gcount();
        // A short final block still has a positive gcount and is written. The end-of-file state
        // then ends the loop.
        if (n <= 0) break;
        out.write(block.data(), n);
        done += n;
        // The callback receives the total number of bytes copied so far, not the size of the
        // block.
        if (pCallBack) pCallBack(done);
    }
    out.close();
    // A failed write or flush throws here and leaves the partial file in place.
    if (!out) throw std::runtime_error("cannot write " + DstFile);
}
