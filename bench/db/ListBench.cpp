// The bills list over a long history: memory the session holds while the list is open and
// the time to open it, next to the bare query that returns what the list shows at first
// (its first page of rows and the footer's total), read with the engine's own calls.
// "Whole" is the list as it was read before paging: every row kept in the dataset.
// SQLite always; PostgreSQL when TORVANE_TEST_PG is set (a database of its own is made).
//
//   build/bench/bench_db_list [bills]     (default 100000)
#include <libpq-fe.h>
#include <malloc.h>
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

#include "core/Bill_Days.h"
#include "core/MainModule.h"
#include "core/SchemaScript.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bills_List.h"
#include "tests/support/PgDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFirstPage = 100;  // the rows the grid sends first

double Best(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    return best;
}

// Bytes the allocator has handed out and not taken back.
double HeapMb() {
    malloc_trim(0);
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Bills as the program stores them, with customers, tables and users to join.
void Seed(db::Connection& c, int bills) {
    if (c.engine() == db::Engine::Postgres) c.execute("CREATE EXTENSION IF NOT EXISTS citext");
    for (auto& sql : SchemaScriptStatements(c.engine())) c.execute(sql);
    c.begin();
    c.execute(
        "INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 1)");
    for (int u = 1; u <= 40; ++u)
        c.execute("INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id) VALUES (?, 1, 0, 0)",
                  {std::to_string(u)});
    c.execute("INSERT INTO secUsers (User_id, User_name, Parent_ID) VALUES (7, 'waiter', 1)");
    for (int i = 1; i <= 500; ++i)
        c.execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (?, ?, ?)",
                  {i, "عميل رقم " + std::to_string(i), "Customer number " + std::to_string(i)});
    // The day totals are summed once after the rows (as a database upgraded to them is), not
    // updated a million times inside the seeding's one transaction.
    const bool pg = c.engine() == db::Engine::Postgres;
    if (pg) c.execute("ALTER TABLE Bill DISABLE TRIGGER Bill_days_Keep");
    else c.execute("DROP TRIGGER Bill_days_Insert");
    c.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(bills) +
        ") INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Cust_id, Table_id, Total_cost, Credits, Dues, Deleted, "
        "Paid, IsClosed, User_id) SELECT i, 20250101 + i % 28, 1200 + i % 60, i % 501, i % 41, (i % 997) * 1.5 + 0.0125, "
        "(i % 997) * 1.5 + 0.0125, 0, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, 1, 1, 7 FROM n");
    RebuildBillDays(c);
    if (pg) c.execute("ALTER TABLE Bill ENABLE TRIGGER Bill_days_Keep");
    else c.execute(BillDaysTriggerStatements(db::Engine::Sqlite).front());
    c.commit();
}

// The list's total: over the list's own joins and conditions (the same rows whatever the
// filters), or over the bills alone (the same figure only while nothing is filtered).
std::string ListTotalSql(const std::string& listSql) {
    std::size_t from = listSql.find(" FROM "), order = listSql.rfind(" ORDER BY");
    return "SELECT Sum(B.Total_Cost)" + listSql.substr(from, order - from);
}
const char* kBillsOnlyTotal = "SELECT Sum(Total_Cost) FROM Bill WHERE Deleted = 0";

// The first page of the list's own statement and the total, streamed with sqlite3 calls.
void BareSqlite(sqlite3* h, const std::string& listSql, const std::string& totalSql) {
    std::string page = listSql + " LIMIT " + std::to_string(kFirstPage);
    for (const std::string& sql : {page, totalSql}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
                sqlite3_column_text(st, i);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
            }
        sqlite3_finalize(st);
        if (bytes == 0) std::printf("(bare query read nothing)\n");
    }
}

void BarePg(PGconn* h, const std::string& listSql, const std::string& totalSql) {
    std::string page = listSql + " LIMIT " + std::to_string(kFirstPage);
    for (const std::string& sql : {page, totalSql}) {
        PGresult* r = PQexec(h, sql.c_str());
        std::size_t bytes = 0;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int i = 0; i < PQnfields(r); ++i)
                bytes += static_cast<std::size_t>(PQgetlength(r, row, i)) + (PQgetvalue(r, row, i)[0] != 0);
        PQclear(r);
        if (bytes == 0) std::printf("(bare query read nothing)\n");
    }
}

void Run(const char* engine, const std::function<std::unique_ptr<db::Connection>()>& open, int bills,
         const std::function<void(db::Connection&, const std::string&, const std::string&)>& bare) {
    {
        auto c = open();
        Seed(*c, bills);
    }
    web::Harness harness;
    harness.Run([&] {
        auto m = std::make_shared<TUniMainModule>(harness.GetSession());
        harness.GetSession().SetState(m);
        m->Conn.Adopt(open());
        m->UserInfo.User_id = 7;
        m->UserInfo.User_name = "waiter";
    });
    double before = HeapMb();
    harness.Run([] { ShowBillsList(); });
    auto* list = harness.Window<TBillsList>();
    if (!list || !list->db.active()) {
        std::printf("%s: the bills list did not open\n", engine);
        return;
    }
    double held = HeapMb() - before;
    std::string sql;
    db::Connection* connection = nullptr;
    harness.Run([&] {
        sql = list->BillsListSql();
        connection = GetMainModule()->Conn.Connection();
    });
    db::Connection& conn = *connection;

    // Reopening the list (Find) reads it again as opening did, grid rows included.
    double ours = Best(7, [&] { harness.Click(*list->btnFind); });
    double bareMs = Best(7, [&] { bare(conn, sql, ListTotalSql(sql)); });
    double billsOnlyMs = Best(7, [&] { bare(conn, sql, kBillsOnlyTotal); });
    std::string total = list->SumTotalCost->Caption().en;
    int buffered = list->db.bufferedRows();
    double endHeld = 0;
    int keys = 0;
    harness.Run([&] {
        list->db.last();  // scrolled to the end: still a few pages held, and a key a page
        endHeld = HeapMb() - before;
        keys = list->db.heldKeys();
        list->db.first();
    });

    // The same statement in a dataset that keeps every row, as the list was read before.
    double wholeHeld = 0, wholeMs = 0;
    {
        double b = HeapMb();
        db::DataSet whole(&conn);
        whole.setCommandText(sql);
        whole.setReadOnly(true);
        whole.open();
        wholeHeld = HeapMb() - b;
        whole.close();
        wholeMs = Best(3, [&] {
            whole.open();
            db::Money sum = whole.sum("Total_Cost");
            (void)sum;
            whole.close();
        });
    }
    std::printf(
        "%-8s %d bills (%d listed)  open %.1f ms  |  bare first page + the list's total %.1f ms, ratio %.2f  |  "
        "bare first page + the bills' total %.1f ms, ratio %.2f\n"
        "         held %.2f MB (%d rows buffered, %d after the end, then %.2f MB and %d keys)  |  whole: open %.1f ms, "
        "held %.1f MB  |  total %s\n",
        engine, bills, list->db.recordCount(), ours, bareMs, ours / bareMs, billsOnlyMs, ours / billsOnlyMs, held,
        buffered, list->db.bufferedRows(), endHeld, keys, wholeMs, wholeHeld, total.c_str());
    harness.Run([&] { list->Close(); });
}

}  // namespace

int main(int argc, char** argv) {
    int bills = argc > 1 ? std::atoi(argv[1]) : 100000;
    RegisterSchemaCatalog();
    auto dir = std::filesystem::temp_directory_path() / ("torvane_list_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Run(
        "sqlite", [&] { return db::Connection::openSqlite((dir / "bench.db").string()); }, bills,
        [](db::Connection& c, const std::string& sql, const std::string& total) {
            BareSqlite(static_cast<db::SqliteConnection&>(c).handle(), sql, total);
        });
    std::filesystem::remove_all(dir);
    if (!testsupport::PgAvailable()) {
        std::printf("postgres skipped: TORVANE_TEST_PG is not set\n");
        return 0;
    }
    testsupport::PgTestDatabase pg;
    Run(
        "postgres", [&] { return db::Connection::openPostgres(pg.params()); }, bills,
        [](db::Connection& c, const std::string& sql, const std::string& total) {
            BarePg(static_cast<db::PgConnection&>(c).handle(), sql, total);
        });
    return 0;
}
