/*
 * Checks that a catalog table description becomes per-engine DDL: column types, text collation,
 * defaults, nullability and the primary key, plus unique indexes, seed INSERTs and ALTER TABLE
 * ADD. SampleTable is the one fixture throughout. SchemaStatements is expected to put the Postgres
 * citext extension first, then the table, index and seed statements.
 */
#include "platform/db/SchemaDdl.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

CatalogTable SampleTable() {
    CatalogTable t;
    t.name = "Sample";
    // Judging by the expected SQL, the two flags mean NOT NULL and primary-key membership: Id and
    // Part form the key, Name is required, and the rest may be null.
    CatalogColumn id{"Id", ColumnType::Integer, 0, std::nullopt, true, true};
    CatalogColumn part{"Part", ColumnType::Smallint, 0, std::nullopt, false, true};
    CatalogColumn name{"Name", ColumnType::Varchar, 40, std::nullopt, true, false};
    // A default is written unquoted, so "0" becomes DEFAULT 0.
    CatalogColumn price{"Price", ColumnType::Money, 0, std::string("0"), false, false};
    CatalogColumn gone{"Gone", ColumnType::Bit, 0, std::string("0"), false, false};
    // Text and Varchar get COLLATE NOCASE on SQLite and become citext on Postgres, where the
    // Varchar length is dropped.
    CatalogColumn note{"Note", ColumnType::Text, 0, std::nullopt, false, false};
    t.columns = {id, part, name, price, gone, note};
    // The index has a name, its columns in key order, and a unique flag.
    t.indexes = {{"Sample_K1", {"Name", "Part"}, true}};
    return t;
}

TEST(SchemaDdl, CreateTablePerEngine) {
    EXPECT_EQ(CreateTableSql(SampleTable(), Engine::Sqlite),
              "CREATE TABLE Sample (Id Integer NOT NULL, Part Smallint NOT NULL, "
              "Name Varchar(40) COLLATE NOCASE NOT NULL, Price Money DEFAULT 0, Gone Bit DEFAULT 0, "
              "Note Text COLLATE NOCASE, PRIMARY KEY (Id, Part))");
    // Postgres maps Money to numeric(19,4) and Bit to smallint.
    EXPECT_EQ(CreateTableSql(SampleTable(), Engine::Postgres),
              "CREATE TABLE Sample (Id integer NOT NULL, Part smallint NOT NULL, Name citext NOT NULL, "
              "Price numeric(19,4) DEFAULT 0, Gone smallint DEFAULT 0, Note citext, PRIMARY KEY (Id, Part))");
    EXPECT_EQ(CreateIndexesSql(SampleTable(), Engine::Sqlite),
              std::vector<std::string>{"CREATE UNIQUE INDEX Sample_K1 ON Sample (Name, Part)"});
}

TEST(SchemaDdl, SeedRowsQuoteTextAndRefuseMismatchedRows) {
    // Integers go in bare. Text has its quotes doubled, so the semicolon stays inside the literal.
    EXPECT_EQ(InsertSql({"T", {"A", "B"}, {std::int64_t{-3}, std::string("O'Neil; x")}}),
              "INSERT INTO T (A, B) VALUES (-3, 'O''Neil; x')");
    // A value count that differs from the column count is refused.
    EXPECT_THROW(InsertSql({"T", {"A", "B"}, {std::int64_t{1}}}), std::invalid_argument);
}

TEST(SchemaDdl, PostgresScriptStartsWithTheTextExtensionAndAddColumnUsesEngineTypes) {
    Catalog c;
    c.add(SampleTable());
    auto pg = SchemaStatements(c, {{"Sample", {"Id"}, {std::int64_t{1}}}}, Engine::Postgres);
    ASSERT_EQ(pg.size(), 4u);
    EXPECT_EQ(pg[0], "CREATE EXTENSION IF NOT EXISTS citext");
    EXPECT_EQ(pg[3], "INSERT INTO Sample (Id) VALUES (1)");
    // SQLite needs no extension, so it gets one statement for the table and one for the index.
    EXPECT_EQ(SchemaStatements(c, {}, Engine::Sqlite).size(), 2u);
    CatalogColumn tax{"Added_Tax_Perc", ColumnType::Money, 0, std::string("0"), false, false};
    EXPECT_EQ(AddColumnSql("Bill", tax, Engine::Postgres),
              "ALTER TABLE Bill ADD Added_Tax_Perc numeric(19,4) DEFAULT 0");
}

}  // namespace
