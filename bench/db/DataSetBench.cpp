// Opens, walks and posts datasets on both engines and compares the time with bare engine
// calls doing the same work. PostgreSQL runs when TORVANE_TEST_PG (a libpq keyword/value
// string) is set; it uses a temporary table, so any database will do.
//
//   build/bench/bench_db_dataset [rows]
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

// The best of several runs: other processes on the machine only ever add time.
double Best(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    return *std::min_element(t.begin(), t.end());  // the least disturbed run
}

struct Totals {
    long long ids = 0, qty = 0, active = 0;
    std::size_t text = 0;
    double price = 0;
};

// What both sides do with each row: fold every value into totals.
Totals WalkDataSet(db::DataSet& ds) {
    Totals t;
    db::Field& id = ds["Id"];
    db::Field& name = ds["Name"];
    db::Field& price = ds["Price"];
    db::Field& qty = ds["Qty"];
    db::Field& active = ds["Active"];
    for (ds.first(); !ds.eof(); ds.next()) {
        t.ids += id.asLargeInt();
        t.text += name.asString().size();
        t.price += price.asCurrency().toDouble();
        t.qty += qty.asInteger();
        t.active += active.asBoolean();
    }
    return t;
}

// The bare side is the engine's own streaming loop: each value of each row read once, as it
// comes, and folded into the same totals. (A dataset also keeps the rows so that one can move
// back and forth in them; that is part of what is measured.)
Totals WalkSqlite(sqlite3* db) {
    Totals t;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Id, Name, Price, Qty, Active FROM BenchRows", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        t.ids += sqlite3_column_int64(st, 0);
        sqlite3_column_text(st, 1);
        t.text += static_cast<std::size_t>(sqlite3_column_bytes(st, 1));
        t.price += sqlite3_column_double(st, 2);
        t.qty += sqlite3_column_int(st, 3);
        t.active += sqlite3_column_int(st, 4) != 0;
    }
    sqlite3_finalize(st);
    return t;
}

Totals WalkPg(PGconn* c) {
    Totals t;
    PGresult* r = PQexec(c, "SELECT Id, Name, Price, Qty, Active FROM BenchRows");
    for (int i = 0, n = PQntuples(r); i < n; ++i) {
        t.ids += std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
        t.text += static_cast<std::size_t>(PQgetlength(r, i, 1));
        t.price += std::strtod(PQgetvalue(r, i, 2), nullptr);
        t.qty += std::atoi(PQgetvalue(r, i, 3));
        t.active += std::atoi(PQgetvalue(r, i, 4)) != 0;
    }
    PQclear(r);
    return t;
}

void Fill(db::Connection& c, int rows, bool pg) {
    c.execute(std::string(pg ? "CREATE TEMP TABLE" : "CREATE TABLE") + " BenchRows (Id Integer PRIMARY KEY, Name " +
              (pg ? "text" : "text COLLATE NOCASE") + ", Price " + (pg ? "numeric(19,4)" : "Money") +
              ", Qty Smallint, Active " + (pg ? "smallint" : "Bit") + ")");
    c.begin();
    for (int i = 1; i <= rows; ++i)
        c.execute("INSERT INTO BenchRows VALUES (?, ?, ?, ?, ?)",
                  {db::Variant(i), db::Variant("Item name " + std::to_string(i)),
                   db::Variant(db::Money::fromScaled(i * 1234)), db::Variant(i % 100), db::Variant(i % 2 == 0)});
    c.commit();
}

void Report(const char* engine, const char* work, double ours, double bare) {
    std::printf("%-9s %-22s ours %9.2f ms   bare %9.2f ms   ratio %.2f\n", engine, work, ours, bare, ours / bare);
}

void Run(const char* engine, db::Connection& c, int rows, const std::function<Totals()>& bareWalk,
         const std::function<void(int id, const std::string& name)>& bareUpdate) {
    const int runs = 15, posts = 1000;
    Totals a, b;
    // The two sides take turns, so that a moment of load on the machine falls on both alike.
    double ours = 1e9, bare = 1e9;
    for (int i = 0; i < runs; ++i) {
        ours = std::min(ours, Best(1, [&] {
                            db::DataSet ds(&c);
                            ds.setCommandText("SELECT Id, Name, Price, Qty, Active FROM BenchRows");
                            ds.open();
                            a = WalkDataSet(ds);
                        }));
        bare = std::min(bare, Best(1, [&] { b = bareWalk(); }));
    }
    if (a.ids != b.ids || a.text != b.text || a.qty != b.qty) std::printf("  (totals differ!)\n");
    Report(engine, (std::to_string(rows) + "-row open+walk").c_str(), ours, bare);

    db::DataSet ds(&c);
    ds.setCommandText("SELECT Id, Name, Price, Qty, Active FROM BenchRows");
    ds.open();
    int round = 0;
    double oursPost = Best(3, [&] {
        ++round;
        c.begin();
        ds.first();
        for (int i = 0; i < posts; ++i) {
            ds.edit();
            ds["Name"].setAsString("Renamed " + std::to_string(round) + " " + std::to_string(i));
            ds.post();
            ds.next();
        }
        c.commit();
    });
    double barePost = Best(3, [&] {
        ++round;
        c.begin();
        for (int i = 1; i <= posts; ++i) bareUpdate(i, "Renamed " + std::to_string(round) + " " + std::to_string(i));
        c.commit();
    });
    Report(engine, (std::to_string(posts) + " edit+post").c_str(), oursPost, barePost);
}

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    auto dir = std::filesystem::temp_directory_path() / ("torvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        db::SqliteConnection c((dir / "bench.db").string());
        Fill(c, rows, false);
        sqlite3* h = c.handle();
        Run(
            "SQLite", c, rows, [&] { return WalkSqlite(h); },
            [&](int id, const std::string& name) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(h, "UPDATE BenchRows SET Name = ? WHERE Id = ?", -1, &st, nullptr);
                sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, id);
                sqlite3_step(st);
                sqlite3_finalize(st);
            });
    }
    std::filesystem::remove_all(dir);

    const char* pg = std::getenv("TORVANE_TEST_PG");
    if (!pg || !*pg) {
        std::printf("PostgreSQL skipped (TORVANE_TEST_PG not set)\n");
        return 0;
    }
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(pg, &err);
    if (!opts) {
        std::printf("bad TORVANE_TEST_PG: %s\n", err ? err : "");
        return 1;
    }
    db::ConnectionParams params;
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val) params.emplace_back(o->keyword, o->val);
    PQconninfoFree(opts);
    db::PgConnection c(params);
    Fill(c, rows, true);
    PGconn* h = c.handle();
    Run(
        "Postgres", c, rows, [&] { return WalkPg(h); },
        [&](int id, const std::string& name) {
            std::string idText = std::to_string(id);
            const char* values[] = {name.c_str(), idText.c_str()};
            PQclear(PQexecParams(h, "UPDATE BenchRows SET Name = $1 WHERE Id = $2", 2, nullptr, values, nullptr,
                                 nullptr, 0));
        });
    return 0;
}
