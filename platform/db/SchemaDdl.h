#pragma once
// Creation scripts produced from the schema catalog, for the embedded engine (SQLite) and
// the server engine (PostgreSQL): tables, unique indexes, seed rows and added columns.
// Identifiers are written unquoted; text compares without regard to case on both engines
// (COLLATE NOCASE on SQLite, citext on PostgreSQL).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

namespace db {

// One value of a seed row: a whole number or a text.
using SeedValue = std::variant<std::int64_t, std::string>;

// One row the creation script inserts.
struct SeedRow {
    std::string table;
    std::vector<std::string> columns;
    std::vector<SeedValue> values;
};

// The engine's type text of a column ("Varchar(50) COLLATE NOCASE", "numeric(19,4)", ...).
std::string ColumnTypeSql(const CatalogColumn& column, Engine engine);
// "Name Type [NOT NULL] [DEFAULT x]" as it stands in CREATE TABLE and ALTER TABLE ... ADD.
std::string ColumnDefinitionSql(const CatalogColumn& column, Engine engine);
std::string CreateTableSql(const CatalogTable& table, Engine engine);
std::vector<std::string> CreateIndexesSql(const CatalogTable& table, Engine engine);
std::string InsertSql(const SeedRow& row);
// ALTER TABLE statement that adds one catalog column to an existing table.
std::string AddColumnSql(const std::string& table, const CatalogColumn& column, Engine engine);

// The names of the indexes the connected database holds (PostgreSQL: of the current schema).
std::vector<std::string> IndexNames(Connection& c);
// CREATE INDEX statements of the catalog's indexes whose names (ignoring case) are not in Existing.
std::vector<std::string> MissingIndexesSql(const Catalog& catalog, const std::vector<std::string>& Existing,
                                           Engine engine);

// Every statement of a fresh database, in order: (on PostgreSQL the citext extension,)
// each table followed by its indexes, then the seed rows.
std::vector<std::string> SchemaStatements(const Catalog& catalog, const std::vector<SeedRow>& seed, Engine engine);

}  // namespace db
