/*
 * Checks the test helpers: a temporary folder removed with its contents, and a private PostgreSQL
 * database per instance that is dropped when the instance ends.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <fstream>

#include "tests/support/PgDatabase.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

TEST(TestSupport, TempDirIsRemovedWithItsContents) {
    std::filesystem::path kept;
    {
        TempDir dir;
        kept = dir.path();
        std::ofstream(dir / "a.txt") << "x";
        EXPECT_TRUE(std::filesystem::exists(kept / "a.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TestSupport, PgDatabaseIsPrivateAndDropped) {
    TORVANE_PG_OR_SKIP();
    std::string name;
    {
        PgTestDatabase a, b;
        EXPECT_NE(a.name(), b.name());
        name = a.name();
        PGconn* c = PQconnectdb(a.conninfo().c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PGresult* r = PQexec(c, "select current_database()");
        EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), a.name());
        PQclear(r);
        // The connection is closed inside the scope, as PostgreSQL will not drop a database that
        // still has a session on it.
        PQfinish(c);
    }
    // Counts databases of that name through the admin connection taken from the environment; 0
    // means it was dropped.
    PGconn* admin = PQconnectdb(std::getenv("TORVANE_TEST_PG"));
    std::string sql = "select count(*) from pg_database where datname = '" + name + "'";
    PGresult* r = PQexec(admin, sql.c_str());
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "0");
    PQclear(r);
    PQfinish(admin);
}
