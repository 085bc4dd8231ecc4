// Floor plan load for 50, 200 and 1,000 tables on both engines: the full recalculation and
// the cached load of every tile as the plan does them (the room read set by set), next to the
// one set-based query that returns the same data (the least work that gives the same
// answer), and the whole frame built in a session (tiles, captions, icons and the reply to
// the page) on the cached path. PostgreSQL runs when
// TORVANE_TEST_PG (a libpq keyword/value string of a superuser) is set; the bench creates
// and drops a database of its own.
//
//   build/bench/bench_floor [tables...]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/SchemaScript.h"
#include "platform/web/Harness.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Master_Layout.h"
#include "restaurant/Recalc_Lock.h"
#include "restaurant/Table_State.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(const std::function<void()>& f) {
    auto a = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// The best of several runs: other processes on the machine only ever add time.
double Best(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, Millis(f));
    return best;
}

void Seed(db::Connection& c, int tables) {
    c.execute(
        "DELETE FROM Units; DELETE FROM UnitTypes; DELETE FROM Bill; DELETE FROM Vouchers; "
        "DELETE FROM CurrentUnitsInfo; DELETE FROM UserUnitLocation; DELETE FROM Settings");
    c.begin();
    for (int t = 1; t <= 4; ++t)
        c.execute("INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (?, ?, ?, ?, ?)",
                  {t, "نوع " + std::to_string(t), "Type " + std::to_string(t), 2 * t, t});
    for (int u = 1; u <= tables; ++u) {
        int status = u % 3, bill = status == 2 ? u : 0;  // a third of the tables busy with a bill
        c.execute("INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES (?, ?, ?, ?, ?, ?)",
                  {std::to_string(u), 1 + u % 4, status, bill, (u % 10) * 88 + 4, (u / 10) * 97 + 4});
        if (!bill) continue;
        c.execute(
            "INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Total_cost, Deleted) "
            "VALUES (?, 20260314, 1200, ?, 120.5, 0)",
            {bill, u});
        c.execute(
            "INSERT INTO Vouchers (Voucher_type, Voucher_id, Bill_id, Credits, Debits, Deleted) "
            "VALUES (0, ?, ?, 50, 0, 0)",
            {bill, bill});
    }
    c.commit();
}

// Every tile of the room, as the plan loads them (new tiles, the room read once).
void FullRecalc(const TTableDb& Db) {
    TTableRoom room(Db, std::nullopt, true);
    for (const std::string& id : room.UnitIds()) {
        TTileState t;
        t.TileUnitId = TableNumberFromText(id);
        ResetTile(t);
        RecomputeTileFrom(Db, t, room);
    }
}

void CachedLoad(const TTableDb& Db) {
    TTableRoom room(Db, std::nullopt, false);
    for (const std::string& id : room.UnitIds()) {
        TTileState t;
        t.TileUnitId = TableNumberFromText(id);
        ResetTile(t);
        bool deleted = false;
        RefreshTileFrom(Db, t, room, deleted);
    }
}

// The one query that returns what a load reads: every table with its type, the user's
// position, the published cache row, the open bill with its customer and (for the full
// recalculation) the vouchers' sum of that bill.
std::string SetQuery(db::Engine, bool withSums) {
    std::string sql =
        "Select Units.Unit_id, Units.Status_id, Units.Bill_id, Units.Gx, Units.Gy, UnitTypes.Name_a, UnitTypes.Name_e, "
        "UnitTypes.Seat_Count, UnitTypes.Image_id, L.Gx as Saved_Gx, L.Gy as Saved_Gy, C.*, B.*, "
        "Customers.Name_a as Customer_Name_A, Customers.Name_e as Customer_Name_E";
    if (withSums) sql += ", V.TotalBillCredits";
    sql +=
        " From Units Left Join UnitTypes On (Units.Unit_type = UnitTypes.Unit_type)"
        " Left Join UserUnitLocation L On (L.User_id = 1 and L.Unit_id = cast(Units.Unit_id as integer))"
        " Left Join CurrentUnitsInfo C On (C.Unit_id = cast(Units.Unit_id as integer))"
        " Left Join Bill B On (B.Bill_id = Units.Bill_id)"
        " Left Join Customers On (B.Cust_id = Customers.Cust_id)";
    if (withSums)
        sql +=
            " Left Join (Select Bill_id, Sum(Credits-Debits) As TotalBillCredits From Vouchers Where Deleted = 0 "
            "and Bill_id In (Select Bill_id From Units Where Bill_id > 0) Group By Bill_id) V "
            "On (V.Bill_id = Units.Bill_id)";
    return sql + " Order by Units.Unit_id, Units.Unit_type";
}

class PlanHost : public web::Form {
public:
    PlanHost() : web::Form("PlanHost") { Scroll = new web::ScrollBox(this, "Scroll"); }
    web::ScrollBox* Scroll;
    TMasterLayout* Plan = nullptr;
};

// The frame made, loaded from the cache and sent to the page, as the main form does it.
double FrameLoad(web::Harness& harness, PlanHost& host) {
    return Best(3, [&] {
        harness.Run([&] {
            delete host.Plan;
            host.Plan = new TMasterLayout(host.Scroll);
            host.Plan->InitLayout(1280, 800);
            host.Plan->LoadLayout();
        });
    });
}

void Run(const char* engine, Tx11AdoConnection& conn, const std::vector<int>& sizes) {
    TTableDb Db{&conn, 1, {}, {}};
    TAppSetupDataRec sessionSettings;
    SetFloorPlanServices({[&] { return Db; }, [&]() -> TAppSetupDataRec& { return sessionSettings; }, {}, {}, {}});
    web::Harness harness;
    PlanHost& host = harness.Open<PlanHost>();
    db::Connection& c = *conn.Connection();
    for (int n : sizes) {
        Seed(c, n);
        FullRecalc(Db);  // warm up and leave every table published
        const auto writes = c.writeStatements();
        double full = Best(3, [&] { FullRecalc(Db); });
        double fullBare = Best(3, [&] { c.query(SetQuery(c.engine(), true)); });
        double cached = Best(3, [&] { CachedLoad(Db); });
        double cachedBare = Best(3, [&] { c.query(SetQuery(c.engine(), false)); });
        const long long written = c.writeStatements() - writes;
        TAppSetupDataRec settings;
        double lock = Best(3, [&] {
            MarkRecalcStart(Db, settings);
            MarkRecalcEnd(Db, settings);
        });
        MarkRecalcStart(Db, sessionSettings);
        MarkRecalcEnd(Db, sessionSettings);  // a finished recalculation: the frame loads from the cache
        double frame = FrameLoad(harness, host);
        std::printf(
            "%-8s %5d tables  full %7.1f ms (set query %7.1f, x%.2f)  "
            "cached %7.1f ms (set query %7.1f, x%.2f)  writes %lld  frame %7.1f ms  lock stamps %.1f ms\n",
            engine, n, full, fullBare, full / fullBare, cached, cachedBare, cached / cachedBare, written, frame, lock);
    }
}

db::ConnectionParams ParseConninfo(const std::string& text) {
    db::ConnectionParams params;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        auto eq = pair.find('=');
        if (eq != std::string::npos) params.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    return params;
}

void Prepare(db::Connection& c) {
    if (c.engine() == db::Engine::Postgres) c.execute("CREATE EXTENSION IF NOT EXISTS citext");
    for (auto& sql : SchemaScriptStatements(c.engine())) c.execute(sql);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {50, 200, 1000};
    RegisterSchemaCatalog();

    auto dir = std::filesystem::temp_directory_path() / ("torvane_floor_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        Tx11AdoConnection conn;
        conn.Adopt(db::Connection::openSqlite((dir / "bench.db").string()));
        Prepare(*conn.Connection());
        Run("sqlite", conn, sizes);
    }
    std::filesystem::remove_all(dir);

    const char* pg = std::getenv("TORVANE_TEST_PG");
    if (!pg || !*pg) {
        std::printf("postgres skipped: TORVANE_TEST_PG is not set\n");
        return 0;
    }
    auto admin = db::Connection::openPostgres(ParseConninfo(pg));
    std::string name = "torvane_floor_bench_" + std::to_string(getpid());
    admin->execute("CREATE DATABASE " + name);
    {
        auto params = ParseConninfo(pg);
        for (auto& [k, v] : params)
            if (k == "dbname") v = name;
        Tx11AdoConnection conn;
        conn.Adopt(db::Connection::openPostgres(params));
        Prepare(*conn.Connection());
        Run("postgres", conn, sizes);
    }
    admin->execute("DROP DATABASE " + name);
    return 0;
}
