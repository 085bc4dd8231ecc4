#pragma once
// The schema catalog: one description of each table (columns with declared type, size,
// default, nullability and key), from which both engines' creation scripts and upgrade
// statements are produced and from which datasets learn field types, sizes, base-table
// keys. The system's tables are registered by the core at start; tests register their own.
#include <optional>
#include <string>
#include <vector>

namespace db {

enum class ColumnType { Integer, Smallint, Tinyint, Bit, Money, Varchar, Text, Float, DateTime };

struct CatalogColumn {
    std::string name;
    ColumnType type = ColumnType::Integer;
    int size = 0;                           // Varchar length; 0 otherwise
    std::optional<std::string> defaultSql;  // default as portable SQL literal ("0", "'x'"), if any
    bool notNull = false;
    bool key = false;  // part of the primary key (in key order of declaration)
};

struct CatalogIndex {
    std::string name;
    std::vector<std::string> columns;
    bool unique = true;
};

struct CatalogTable {
    std::string name;
    std::vector<CatalogColumn> columns;
    std::vector<CatalogIndex> indexes;

    const CatalogColumn* column(const std::string& name) const;  // ignores case
    std::vector<std::string> keyColumns() const;
};

class Catalog {
public:
    // Adds or replaces a table description (names compared ignoring case).
    void add(CatalogTable table);
    const CatalogTable* table(const std::string& name) const;  // ignores case; nullptr if unknown
    const std::vector<CatalogTable>& tables() const { return tables_; }

private:
    std::vector<CatalogTable> tables_;
};

// The process-wide catalog. Filled once at start, read-only afterwards.
Catalog& GlobalCatalog();

}  // namespace db
