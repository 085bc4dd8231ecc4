#pragma once
// What the benchmarks over the program's database share: the schema made on an empty
// database, a harness session with a waiter logged in, and one run on a fresh SQLite file
// followed by one on a PostgreSQL database of its own when TORVANE_TEST_PG is set.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/MainModule.h"
#include "core/SchemaScript.h"
#include "platform/db/Connection.h"
#include "platform/web/Harness.h"
#include "tests/support/PgDatabase.h"

namespace benchsupport {

using Opener = std::function<std::unique_ptr<db::Connection>()>;

inline void CreateSchema(db::Connection& c) {
    if (c.engine() == db::Engine::Postgres) c.execute("CREATE EXTENSION IF NOT EXISTS citext");
    for (auto& sql : SchemaScriptStatements(c.engine())) c.execute(sql);
}

// Gives the harness's session its module, on this connection, with the waiter (user 1) logged
// in; the module is returned for the settings a benchmark needs.
inline TUniMainModule& LogInWaiter(web::Harness& harness, std::unique_ptr<db::Connection> conn) {
    auto m = std::make_shared<TUniMainModule>(harness.GetSession());
    harness.Run([&] {
        harness.GetSession().SetState(m);
        m->Conn.Adopt(std::move(conn));
        m->UserInfo.User_id = 1;
        m->UserInfo.User_name = "waiter";
    });
    return *m;
}

// run(engine name, opener of connections to that engine's database).
inline int RunOnBothEngines(const std::string& tag, const std::function<void(const char*, const Opener&)>& run) {
    RegisterSchemaCatalog();
    auto dir = std::filesystem::temp_directory_path() / ("torvane_" + tag + "_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    run("sqlite", [&] { return db::Connection::openSqlite((dir / "bench.db").string()); });
    std::filesystem::remove_all(dir);
    if (!testsupport::PgAvailable()) {
        std::printf("postgres skipped: TORVANE_TEST_PG is not set\n");
        return 0;
    }
    testsupport::PgTestDatabase pg;
    run("postgres", [&] { return db::Connection::openPostgres(pg.params()); });
    return 0;
}

}  // namespace benchsupport
