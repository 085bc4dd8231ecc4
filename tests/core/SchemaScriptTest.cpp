// A fresh database on each engine must hold exactly the catalog's tables, columns, types,
// defaults, keys, indexes and seed rows; text must compare without regard to case.
#include "core/SchemaScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/core/SchemaFixture.h"

using db::ColumnType;
using db::Engine;
using RawDb = db::Connection;

namespace {

// Lower-cases byte by byte; in the default C locale, bytes above 127 (such as those of UTF-8
// Arabic text) are left as they are.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The facts of the schema the rest of the system leans on; a slip in the catalog shows here.
TEST(SchemaCatalog, HoldsTheSystemsTablesAndKeyFacts) {
    auto& tables = SchemaTables();
    // Pins the table count and the first and last names, so adding, dropping or reordering catalog
    // tables fails here.
    ASSERT_EQ(tables.size(), 27u);
    EXPECT_EQ(tables.front().name, "secUsers");
    EXPECT_EQ(tables.back().name, "UserUnitLocation");

    struct Fact {
        const char* table;
        const char* column;
        ColumnType type;
        int size;
        const char* def;
        bool notNull;
        bool key;
    };
    // Each row gives the table, column, expected type, size (0 where the type has none), default
    // SQL text (nullptr for none), NOT NULL flag and primary-key membership.
    const Fact facts[] = {
        {"Bill", "Bill_id", ColumnType::Integer, 0, nullptr, true, true},  // grows with use: never Smallint
        {"Bill_items", "Bill_id", ColumnType::Integer, 0, nullptr, true, true},
        {"Bill", "Cust_id", ColumnType::Integer, 0, "0", false, false},
        {"Orders", "Cust_id", ColumnType::Integer, 0, "0", false, false},
        {"Bill", "Table_id", ColumnType::Smallint, 0, nullptr, false, false},
        {"Units", "Unit_id", ColumnType::Varchar, 15, nullptr, true, true},
        {"secUsers", "Features", ColumnType::Integer, 0, "4095", false, false},
        {"secUsers", "Expires", ColumnType::Tinyint, 0, "0", false, false},
        {"List_Names", "Can_Add", ColumnType::Bit, 0, "1", false, false},
        {"Customers", "Active", ColumnType::Bit, 0, nullptr, false, false},
        {"Customers", "Remarks", ColumnType::Text, 0, nullptr, false, false},
        {"Settings", "Setting_value", ColumnType::Varchar, 128, nullptr, false, false},
        {"Settings", "User_ID", ColumnType::Integer, 0, "0", false, true},
        {"Vouchers", "Voucher_time", ColumnType::Smallint, 0, nullptr, false, false},
        {"Vouchers", "Is_insTransfer", ColumnType::Bit, 0, "0", false, false},
        {"Orders_items", "Added_Tax_Perc", ColumnType::Money, 0, "0", false, false},
        {"CurrentUnitsInfo", "Status_Hint_3_e", ColumnType::Varchar, 250, nullptr, false, false},
        {"UserUnitLocation", "Unit_id", ColumnType::Smallint, 0, nullptr, false, true},
    };
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    for (auto& f : facts) {
        SCOPED_TRACE(std::string(f.table) + "." + f.column);
        auto* t = catalog.table(f.table);
        ASSERT_NE(t, nullptr);
        auto* c = t->column(f.column);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, f.type);
        EXPECT_EQ(c->size, f.size);
        // An absent default and a nullptr expectation both map to "none", so one comparison checks
        // presence and text together.
        EXPECT_EQ(c->defaultSql.value_or("none"), f.def ? f.def : "none");
        EXPECT_EQ(c->notNull, f.notNull);
        EXPECT_EQ(c->key, f.key);
    }
    // keyColumns is compared as an ordered vector, so the order of Settings' three key columns
    // matters.
    EXPECT_EQ(catalog.table("Settings")->keyColumns(), (std::vector<std::string>{"Setting_id", "Dept_ID", "User_ID"}));
    EXPECT_EQ(catalog.table("Cust_ledger")->columns.size(), 9u);
    EXPECT_EQ(catalog.table("Vouchers")->columns.size(), 21u);

    std::map<std::string, int> seedCount;
    // Counts seed rows per table; a table absent from the expected map must have no seed rows.
    for (auto& r : SchemaSeedRows()) seedCount[r.table]++;
    EXPECT_EQ(seedCount,
              (std::map<std::string, int>{
                  {"List_Names", 4}, {"Lists", 25}, {"VoucherTypes", 11}, {"PayMethods", 3}, {"Items_Cat", 6}}));
}

// ---- Reading each engine's own description of the schema ----

struct ColumnDesc {
    std::string type;
    bool notNull = false;
    std::string def;  // "" when none
    int keyPos = 0;   // 1-based position in the primary key, 0 when not a key column
    bool operator==(const ColumnDesc&) const = default;
};
// gtest finds PrintTo through argument-dependent lookup, so a failing comparison of TableDesc maps
// prints readable column descriptions.
void PrintTo(const ColumnDesc& c, std::ostream* os) {
    *os << "{" << c.type << (c.notNull ? " not null" : "") << " default '" << c.def << "' key " << c.keyPos << "}";
}
using TableDesc = std::map<std::string, ColumnDesc>;                // by lower-case column name
using IndexDesc = std::map<std::string, std::vector<std::string>>;  // unique index -> columns

std::string Cell0(const db::Variant& c) { return c.toString(); }

std::set<std::string> TableNames(RawDb& d) {
    // On PostgreSQL, only base tables in the public schema are listed, so views are left out.
    auto rows = d.engine() == Engine::Sqlite
                    ? d.query("SELECT name FROM sqlite_master WHERE type = 'table'")
                    : d.query(
                          "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                          "AND table_type = 'BASE TABLE'");
    std::set<std::string> out;
    // Names are lower-cased because PostgreSQL folds unquoted identifiers to lower case, while
    // SQLite keeps them as written.
    for (auto& r : rows.rows) out.insert(Lower(Cell0(r[0])));
    return out;
}

// Cuts everything from the first "::" and then peels enclosing parentheses. For example,
// "'0'::integer" becomes "'0'" and "((0))" becomes "0".
std::string StripCasts(std::string d) {
    if (auto p = d.find("::"); p != std::string::npos) d.erase(p);
    while (d.size() > 1 && d.front() == '(' && d.back() == ')') d = d.substr(1, d.size() - 2);
    return d;
}

TableDesc DescribeTable(RawDb& d, const std::string& table) {
    TableDesc out;
    if (d.engine() == Engine::Sqlite) {
        for (auto& r : d.query("PRAGMA table_info('" + table + "')").rows)
            out[Lower(Cell0(r[1]))] = {Lower(Cell0(r[2])), Cell0(r[3]) == "1", Cell0(r[4]), std::stoi(Cell0(r[5]))};
        return out;
    }
    auto rows = d.query(
        "SELECT column_name, udt_name, is_nullable, column_default, numeric_precision, numeric_scale "
        "FROM information_schema.columns WHERE table_schema = 'public' AND table_name = '" +
        Lower(table) + "'");
    for (auto& r : rows.rows) {
        std::string type = Cell0(r[1]);
        // numeric carries its precision and scale, for example "numeric(19,4)", to match the
        // expected Money type. Other types are reported by udt_name alone, so text columns show as
        // "citext".
        if (type == "numeric") type += "(" + Cell0(r[4]) + "," + Cell0(r[5]) + ")";
        // is_nullable is "NO" for NOT NULL columns, and PostgreSQL makes primary-key columns NOT
        // NULL. The key position starts at 0 and is filled in by the next query.
        out[Cell0(r[0])] = {type, Cell0(r[2]) == "NO", StripCasts(Cell0(r[3])), 0};
    }
    // indkey is an int2vector; the cast to int2[] allows array_position, and subtracting the lower
    // bound keeps positions 1-based. For example, the second key column sits at index 1 with lower
    // bound 0, giving 1 - 0 + 1 = 2.
    auto keys = d.query(
        "SELECT a.attname, array_position(i.indkey::int2[], a.attnum) - array_lower(i.indkey::int2[], 1) + 1 "
        "FROM pg_index i "
        "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indisprimary AND i.indrelid = 'public." +
        Lower(table) + "'::regclass");
    // Columns outside the primary key keep the keyPos of 0 set in the first pass.
    for (auto& r : keys.rows) out[Cell0(r[0])].keyPos = std::stoi(Cell0(r[1]));
    return out;
}

// An index by name, marked when it is not unique.
std::string IndexKey(const std::string& name, bool unique) { return Lower(name) + (unique ? "" : " (not unique)"); }

IndexDesc DescribeIndexes(RawDb& d, const std::string& table) {
    IndexDesc out;
    if (d.engine() == Engine::Sqlite) {
        for (auto& ix : d.query("PRAGMA index_list('" + table + "')").rows) {
            if (Cell0(ix[3]) != "c") continue;  // only indexes made by CREATE INDEX
            auto& cols = out[IndexKey(Cell0(ix[1]), Cell0(ix[2]) == "1")];
            // index_info rows come in the index's column order, and column 2 holds the column
            // name.
            for (auto& c : d.query("PRAGMA index_info('" + Cell0(ix[1]) + "')").rows)
                cols.push_back(Lower(Cell0(c[2])));
        }
        return out;
    }
    // Primary-key indexes are excluded, and rows are ordered by index name and then by position in
    // the index, so each column list builds up in key order.
    auto rows = d.query(
        "SELECT c.relname, i.indisunique, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
        "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE NOT i.indisprimary AND i.indrelid = 'public." +
        Lower(table) +
        "'::regclass "
        "ORDER BY c.relname, array_position(i.indkey::int2[], a.attnum)");
    for (auto& r : rows.rows) {
        out[IndexKey(Cell0(r[0]), r[1].toBool())].push_back(Cell0(r[2]));
    }
    return out;
}

// The types each engine is expected to report, written out here rather than taken from the generator.
std::string ExpectedType(const db::CatalogColumn& c, Engine e) {
    // Maps each type to the name SQLite reports and the udt_name PostgreSQL reports. Tinyint and
    // Bit both become int2 on PostgreSQL, and both text types become citext. at() throws for a
    // type missing from this table.
    static const std::map<ColumnType, std::pair<std::string, std::string>> types = {
        {ColumnType::Integer, {"Integer", "int4"}},      {ColumnType::Smallint, {"Smallint", "int2"}},
        {ColumnType::Tinyint, {"Tinyint", "int2"}},      {ColumnType::Bit, {"Bit", "int2"}},
        {ColumnType::Money, {"Money", "numeric(19,4)"}}, {ColumnType::Varchar, {"Varchar", "citext"}},
        {ColumnType::Text, {"Text", "citext"}}};
    auto& t = types.at(c.type);
    if (e == Engine::Postgres) return t.second;
    // Only Varchar carries a size, and only on SQLite: Varchar 15 gives "varchar(15)" there and
    // "citext" on PostgreSQL.
    return Lower(c.type == ColumnType::Varchar ? t.first + "(" + std::to_string(c.size) + ")" : t.first);
}

// ---- Fresh database on each engine ----

class FreshSchema : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // db_ is a non-owning pointer to the connection on which the fixture built the schema.
        db_ = conn.get();
    }
    db::Connection* db_ = nullptr;
};

TEST_P(FreshSchema, HoldsExactlyTheCatalogsTablesColumnsKeysAndIndexes) {
    std::set<std::string> expectedTables;
    for (auto& t : SchemaTables()) expectedTables.insert(Lower(t.name));
    EXPECT_EQ(TableNames(*db_), expectedTables);

    for (auto& t : SchemaTables()) {
        SCOPED_TRACE(t.name);
        TableDesc expected;
        int keyPos = 0;
        // Key columns are numbered 1, 2, 3… in catalog order. A key column is expected to be NOT
        // NULL even when the catalog does not mark it so, and a missing default is expected as "".
        for (auto& c : t.columns)
            expected[Lower(c.name)] = {ExpectedType(c, GetParam()), c.notNull || c.key, c.defaultSql.value_or(""),
                                       c.key ? ++keyPos : 0};
        EXPECT_EQ(DescribeTable(*db_, t.name), expected);

        IndexDesc expectedIndexes;
        for (auto& ix : t.indexes)
            for (auto& col : ix.columns) expectedIndexes[IndexKey(ix.name, ix.unique)].push_back(Lower(col));
        EXPECT_EQ(DescribeIndexes(*db_, t.name), expectedIndexes);
    }
}

TEST_P(FreshSchema, AnOlderDatabaseGetsTheMissingIndexesOnceAndIsOnlyReadAfterwards) {
    int dropped = 0;
    for (auto& t : SchemaTables())
        for (auto& ix : t.indexes)
            if (!ix.unique && ++dropped) db_->execute("DROP INDEX " + ix.name);
    // More than five non-unique indexes must exist for the test to show anything.
    ASSERT_GT(dropped, 5);
    EXPECT_TRUE(AddMissingSchemaIndexes(*db_).empty());
    for (auto& t : SchemaTables()) {
        IndexDesc expected;
        for (auto& ix : t.indexes)
            for (auto& col : ix.columns) expected[IndexKey(ix.name, ix.unique)].push_back(Lower(col));
        EXPECT_EQ(DescribeIndexes(*db_, t.name), expected) << t.name;
    }
    // The write count is taken between the two runs; the equal count afterwards shows that the
    // second run issued no writes.
    const auto writes = db_->writeStatements();
    EXPECT_TRUE(AddMissingSchemaIndexes(*db_).empty());
    EXPECT_EQ(db_->writeStatements(), writes);
}

TEST_P(FreshSchema, HoldsEverySeedRowWithItsExactTexts) {
    std::map<std::string, size_t> perTable;
    for (auto& row : SchemaSeedRows()) {
        perTable[row.table]++;
        std::string where;
        for (size_t i = 0; i < row.columns.size(); ++i) {
            // Only integer values go into the WHERE clause, so each seed row must have at least
            // one integer column. Text values are not used to find the row but are compared
            // exactly afterwards.
            if (auto* n = std::get_if<std::int64_t>(&row.values[i])) {
                where += (where.empty() ? "" : " AND ") + row.columns[i] + " = " + std::to_string(*n);
            }
        }
        std::string cols;
        for (auto& c : row.columns) cols += (cols.empty() ? "" : ", ") + c;
        auto found = db_->query("SELECT " + cols + " FROM " + row.table + " WHERE " + where);
        // Exactly one match means the integer columns identify the seed row.
        ASSERT_EQ(found.rows.size(), 1u) << row.table << " " << where;
        for (size_t i = 0; i < row.columns.size(); ++i) {
            auto& got = found.rows[0][i];
            if (auto* n = std::get_if<std::int64_t>(&row.values[i]))
                EXPECT_EQ(got.toInt64(), *n) << row.table << "." << row.columns[i];
            else EXPECT_EQ(got.toString(), std::get<std::string>(row.values[i])) << row.table << "." << row.columns[i];
        }
    }
    // The row count per table rules out rows beyond the seeded ones.
    for (auto& [table, n] : perTable)
        EXPECT_EQ(db_->queryValue("SELECT COUNT(*) FROM " + table).toInt(), int(n)) << table;
    // Texts keep their blanks at both ends.
    EXPECT_EQ(Cell0(db_->queryValue("SELECT Name_a FROM List_Names WHERE List_Id = 4")), " ملاحظات الطلبات ");
}

TEST_P(FreshSchema, TextComparesWithoutRegardToCaseAndUniqueNamesHoldAcrossCase) {
    db_->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (1, 0, 'Admins')");
    // Equality must ignore case: 'ADMINS' finds the 'Admins' row.
    EXPECT_EQ(Cell0(db_->queryValue("SELECT COUNT(*) FROM secUsers WHERE User_name = 'ADMINS'")), "1");
    // An upper-case LIKE pattern must match exactly one seeded name in Lists.
    EXPECT_EQ(Cell0(db_->queryValue("SELECT COUNT(*) FROM Lists WHERE Name_e LIKE '%SPIC%'")), "1");
    // A name differing only in case must break the uniqueness of User_name, and the data layer
    // reports this as db::DbError.
    EXPECT_THROW(db_->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (2, 1, 'admins')"),
                 db::DbError);
    // Defaults apply to columns an insert leaves out.
    auto row = db_->query("SELECT Features, Expires, Expire_date FROM secUsers WHERE User_id = 1").rows;
    EXPECT_EQ(Cell0(row[0][0]), "4095");
    EXPECT_EQ(Cell0(row[0][1]), "0");
}

TEST_P(FreshSchema, KeepsMoneyExactAndBillNumbersBeyondSmallint) {
    // 40000 and 70000 lie beyond Smallint's limit of 32767, so these columns must hold Integer;
    // the amount carries four decimals.
    db_->execute("INSERT INTO Bill (Bill_id, Cust_id, Total_cost) VALUES (40000, 70000, 12345678.1234)");
    auto row = db_->query("SELECT Bill_id, Cust_id, Total_cost FROM Bill").rows;
    EXPECT_EQ(Cell0(row[0][0]), "40000");
    EXPECT_EQ(Cell0(row[0][1]), "70000");
    // Only the first 13 characters, "12345678.1234", are compared, so anything an engine prints
    // after the fourth decimal is ignored.
    EXPECT_EQ(Cell0(row[0][2]).substr(0, 13), "12345678.1234");
}

// Runs each FreshSchema test once per engine; GetParam() yields the Engine used by ExpectedType.
TORVANE_BOTH_ENGINES(FreshSchema);

}  // namespace
