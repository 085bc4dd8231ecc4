#pragma once
// Runs a database test on both engines: a fresh SQLite file in a temporary folder, and a
// private PostgreSQL database when TORVANE_TEST_PG is set (the PostgreSQL run is skipped
// otherwise). Header-only so that the tests of higher layers can use it too.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/db/Connection.h"
#include "tests/support/PgDatabase.h"
#include "tests/support/TempDir.h"

namespace db {
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Sqlite ? "Sqlite" : "Postgres"); }
}  // namespace db

namespace testsupport {

inline std::string EngineName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::Sqlite ? "Sqlite" : "Postgres";
}

class EngineTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::Postgres) {
            TORVANE_PG_OR_SKIP();
            pg_.emplace();
        }
        conn = open();
        if (GetParam() == db::Engine::Postgres) conn->execute("CREATE EXTENSION IF NOT EXISTS citext");
    }
    // A further connection to the same database (a second user).
    std::unique_ptr<db::Connection> open() {
        if (GetParam() == db::Engine::Postgres) return db::Connection::openPostgres(pg_->params());
        return db::Connection::openSqlite((dir_ / "test.db").string());
    }
    bool isPg() const { return GetParam() == db::Engine::Postgres; }
    // The PostgreSQL database's connection parameters (on PostgreSQL only).
    const db::ConnectionParams& pgParams() const { return pg_->params(); }
    // Text column type that compares ignoring case on both engines.
    std::string textType(int n = 0) const {
        if (isPg()) return "citext";
        return (n ? "varchar(" + std::to_string(n) + ")" : std::string("text")) + " COLLATE NOCASE";
    }
    std::string moneyType() const { return isPg() ? "numeric(19,4)" : "Money"; }
    std::string bitType() const { return isPg() ? "smallint" : "Bit"; }

    std::unique_ptr<db::Connection> conn;

private:
    TempDir dir_;
    std::optional<PgTestDatabase> pg_;
};

#define TORVANE_BOTH_ENGINES(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), \
                             ::testsupport::EngineName)

}  // namespace testsupport
