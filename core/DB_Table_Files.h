#pragma once
// The program's own XML file of a dataset: typed columns and rows of values. It holds the
// schema rows and the designer rows of the table operations and the rows that
// MigrateDataFromXML imports (a "persisted recordset"). The format is written down in
// core/DB_Table_Files.md.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Variant.h"

enum class TTableFileType { Integer, Float, Money, Text, Boolean, DateTime, Binary };

struct TTableFileColumn {
    std::string Name;
    TTableFileType Type = TTableFileType::Text;
};

// Rows hold one value per column, in column order; Null is a missing value. A Binary value
// is a String variant holding the raw bytes.
struct TTableFile {
    std::vector<TTableFileColumn> Columns;
    std::vector<std::vector<db::Variant>> Rows;

    // The index of a column without regard to case, or -1.
    int ColumnIndex(std::string_view Name) const;
};

std::string TableFileToXml(const TTableFile& File);
// Throws std::runtime_error naming Origin for a file that is not such a dataset (bad XML,
// unknown type, a value its column cannot hold, a row longer than the columns).
TTableFile TableFileFromXml(std::string_view Xml, const std::string& Origin);

void SaveTableFile(const TTableFile& File, const std::filesystem::path& Path);
TTableFile LoadTableFile(const std::filesystem::path& Path);
