/*
 * Two RawDb implementations, one over the SQLite C API and one over libpq. Each owns its native
 * handle from construction to destruction, and the two factory functions at the end are the only
 * way to reach them outside the anonymous namespace. exec runs a statement for its effect, and
 * query returns every row as optional text cells, empty where the engine reports SQL NULL. Both
 * throw std::runtime_error carrying the statement and the engine's message, so a failing step in a
 * test names its SQL.
 */
#include "tests/core/SchemaRawDb.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

namespace schematest {
namespace {

class SqliteDb : public RawDb {
public:
    explicit SqliteDb(const std::string& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    ~SqliteDb() override { sqlite3_close(db_); }
    db::SqlEngine engine() const override { return db::SqlEngine::Sqlite; }
    void exec(const std::string& sql) override {
        char* err = nullptr;
        // sqlite3_exec can run several semicolon-separated statements. On failure, err is
        // allocated by SQLite and must be released with sqlite3_free; it can also be null, hence
        // the fallback text.
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw std::runtime_error(sql + ": " + msg);
        }
    }
    Rows query(const std::string& sql) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        Rows rows;
        // The loop ends at the first step result other than SQLITE_ROW, so SQLITE_DONE and a
        // stepping error both return the rows read so far.
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // Every value is read as text; a null pointer here stands for SQL NULL and becomes
                // an empty Cell.
                auto* t = sqlite3_column_text(st, i);
                row.push_back(t ? Cell(reinterpret_cast<const char*>(t)) : std::nullopt);
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

class PgDb : public RawDb {
public:
    explicit PgDb(const std::vector<std::pair<std::string, std::string>>& params) {
        std::vector<const char*> keys, values;
        for (auto& [k, v] : params) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        // PQconnectdbParams reads both arrays up to a null terminator. The pointers stay valid
        // because params outlives the call, and passing 0 for expand_dbname keeps a dbname value
        // as a plain name.
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
        // Lowers the server's notice level so that NOTICE messages from DDL are not printed during
        // tests; the result is cleared without being checked.
        PQclear(PQexec(conn_, "SET client_min_messages = warning"));
    }
    ~PgDb() override { PQfinish(conn_); }
    db::SqlEngine engine() const override { return db::SqlEngine::Postgres; }
    // exec reuses query and drops the rows, so both share one error path.
    void exec(const std::string& sql) override { query(sql); }
    Rows query(const std::string& sql) override {
        PGresult* r = PQexec(conn_, sql.c_str());
        auto status = PQresultStatus(r);
        // Only these two statuses count as success; any other status, an empty query included,
        // throws.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(sql + ": " + msg);
        }
        Rows rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            std::vector<Cell> row;
            for (int j = 0; j < PQnfields(r); ++j)
                row.push_back(PQgetisnull(r, i, j) ? std::nullopt : Cell(PQgetvalue(r, i, j)));
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }

private:
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<RawDb> OpenRawSqlite(const std::string& file) { return std::make_unique<SqliteDb>(file); }
std::unique_ptr<RawDb> OpenRawPostgres(const std::vector<std::pair<std::string, std::string>>& params) {
    return std::make_unique<PgDb>(params);
}

}  // namespace schematest
