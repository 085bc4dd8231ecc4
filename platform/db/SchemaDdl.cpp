/*
 * Builds the DDL text that creates a catalog's schema on SQLite or PostgreSQL: column types per
 * engine, column definitions, CREATE TABLE with its key, indexes, seed INSERTs and ALTER TABLE
 * ADD. SchemaStatements orders them as a fresh database needs them: the citext extension first on
 * PostgreSQL, then each table followed by its indexes, then the seed rows. MissingIndexesSql
 * compares the catalog with the names IndexNames reads back and returns CREATE INDEX only for
 * those absent.
 */
#include "platform/db/SchemaDdl.h"

#include <stdexcept>

#include "platform/db/Dialect.h"

namespace db {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

std::string SqliteType(const CatalogColumn& c) {
    switch (c.type) {
        case ColumnType::Integer: return "Integer";
        case ColumnType::Smallint: return "Smallint";
        case ColumnType::Tinyint: return "Tinyint";
        case ColumnType::Bit: return "Bit";
        case ColumnType::Money: return "Money";
        // NOCASE makes text compare without regard to case on SQLite, as citext does on
        // PostgreSQL.
        case ColumnType::Varchar: return "Varchar(" + std::to_string(c.size) + ") COLLATE NOCASE";
        case ColumnType::Text: return "Text COLLATE NOCASE";
        case ColumnType::Float: return "Float";
        case ColumnType::DateTime: return "DateTime";
    }
    // Reached only for a value outside the listed enumerators; with no default case, every listed
    // type must return above.
    throw std::logic_error("unknown column type");
}

std::string PostgresType(const CatalogColumn& c) {
    switch (c.type) {
        case ColumnType::Integer: return "integer";
        case ColumnType::Smallint:
        case ColumnType::Tinyint:
        case ColumnType::Bit: return "smallint";  // Bit stays a number: statements compare it with 0 and 1
        case ColumnType::Money: return "numeric(19,4)";
        // Both map to citext, which has no length, so Varchar's size is not kept on PostgreSQL.
        case ColumnType::Varchar:
        case ColumnType::Text: return "citext";
        case ColumnType::Float: return "double precision";
        case ColumnType::DateTime: return "timestamp";
    }
    throw std::logic_error("unknown column type");
}

}  // namespace

std::string ColumnTypeSql(const CatalogColumn& column, Engine engine) {
    return engine == Engine::Sqlite ? SqliteType(column) : PostgresType(column);
}

std::string ColumnDefinitionSql(const CatalogColumn& column, Engine engine) {
    std::string out = column.name + " " + ColumnTypeSql(column, engine);
    // Key columns never hold NULL (SQLite would otherwise accept it in a composite key).
    if (column.notNull || column.key) out += " NOT NULL";
    // defaultSql goes in as SQL text, unquoted.
    if (column.defaultSql) out += " DEFAULT " + *column.defaultSql;
    return out;
}

std::string CreateTableSql(const CatalogTable& table, Engine engine) {
    std::string out = "CREATE TABLE " + table.name + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i) out += ", ";
        out += ColumnDefinitionSql(table.columns[i], engine);
    }
    auto keys = table.keyColumns();
    // A table whose catalog names no key gets no PRIMARY KEY clause.
    if (!keys.empty()) out += ", PRIMARY KEY (" + JoinNames(keys) + ")";
    return out + ")";
}

// The engine is unused: index text is the same on both.
std::vector<std::string> CreateIndexesSql(const CatalogTable& table, Engine) {
    std::vector<std::string> out;
    for (auto& ix : table.indexes)
        out.push_back(std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + ix.name + " ON " +
                      table.name + " (" + JoinNames(ix.columns) + ")");
    return out;
}

std::string InsertSql(const SeedRow& row) {
    // Values pair with columns by position, so the counts must match.
    if (row.columns.size() != row.values.size())
        throw std::invalid_argument("seed row of " + row.table + ": columns and values differ in number");
    std::string values;
    for (auto& v : row.values) {
        if (!values.empty()) values += ", ";
        // Integers go in as digits and every other value as a quoted string through quote(); a
        // value that holds neither makes std::get throw.
        if (auto* n = std::get_if<std::int64_t>(&v)) values += std::to_string(*n);
        else values += quote(std::get<std::string>(v));
    }
    return "INSERT INTO " + row.table + " (" + JoinNames(row.columns) + ") VALUES (" + values + ")";
}

std::string AddColumnSql(const std::string& table, const CatalogColumn& column, Engine engine) {
    return "ALTER TABLE " + table + " ADD " + ColumnDefinitionSql(column, engine);
}

std::vector<std::string> IndexNames(Connection& c) {
    Recordset rs =
        c.query(c.engine() == Engine::Sqlite ? "SELECT name FROM sqlite_master WHERE type = 'index'"
                                             : "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    std::vector<std::string> names;
    for (auto& row : rs.rows) names.push_back(row[0].toString());
    return names;
}

std::vector<std::string> MissingIndexesSql(const Catalog& catalog, const std::vector<std::string>& Existing,
                                           Engine engine) {
    std::vector<std::string> out;
    for (auto& t : catalog.tables()) {
        // A copy of the table holding only the absent indexes, so CreateIndexesSql emits just
        // those.
        CatalogTable missing{t.name, {}, {}};
        for (auto& ix : t.indexes) {
            bool present = false;
            // Names compare ignoring case.
            for (auto& name : Existing) present = present || SameText(name, ix.name);
            if (!present) missing.indexes.push_back(ix);
        }
        for (auto& sql : CreateIndexesSql(missing, engine)) out.push_back(sql);
    }
    return out;
}

std::vector<std::string> SchemaStatements(const Catalog& catalog, const std::vector<SeedRow>& seed, Engine engine) {
    std::vector<std::string> out;
    if (engine == Engine::Postgres) out.push_back("CREATE EXTENSION IF NOT EXISTS citext");
    for (auto& t : catalog.tables()) {
        out.push_back(CreateTableSql(t, engine));
        for (auto& ix : CreateIndexesSql(t, engine)) out.push_back(ix);
    }
    for (auto& row : seed) out.push_back(InsertSql(row));
    return out;
}

}  // namespace db
