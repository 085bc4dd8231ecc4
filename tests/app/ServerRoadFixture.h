#pragma once
// The staged TorvaneWeb as a child process on SQLite or on a PostgreSQL database, with its room
// laid out, waiters that walk the main road over the browser's event protocol, and the checks
// that what the server committed is whole.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/MainRoad.h"
#include "bench/load/ServerProcess.h"
#include "platform/db/Connection.h"
#include "tests/restaurant/WholeBills.h"
#include "tests/support/PgDatabase.h"
#include "tests/support/TempDir.h"

namespace serverroad {

constexpr int kItems = 6;

class ServerRoadTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") TORVANE_PG_OR_SKIP();
    }

    // Prepares, starts and lays out the room of `server`; its first session made the database.
    void StartWithRoom(load::ServerProcess& server, int tables) {
        std::string error;
        ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
        ASSERT_TRUE(server.Launch(error)) << error;
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
        ASSERT_TRUE(server.SeedRoom(tables, kItems, error)) << error;
    }

    // A waiter on its own thread: logs in, then walks the road on `table` until `rounds` walks
    // are done, `stop` is set or a step fails; the walks completed and the first failure.
    struct Walker {
        std::thread thread;
        int done = 0;
        std::string failure;
    };
    static void Walk(Walker& walker, int port, int table, int rounds, std::atomic<bool>& stop) {
        walker.thread = std::thread([&walker, port, table, rounds, &stop] {
            std::mt19937 rnd(table);
            load::Waiter w(port);
            load::StepResult r = w.Start();
            if (r.ok) r = w.Login("admin", "admin");
            while (r.ok && walker.done < rounds && !stop) {
                r = load::WalkRoad(w, table, load::RandomLines(rnd, kItems, kItems));
                if (r.ok) ++walker.done;
            }
            if (!r.ok) walker.failure = r.failure;
        });
    }

    // What the database holds is whole: the bills and their lines (billtest::ExpectBillsWhole),
    // every voucher's bill there, every bill's credits and dues equal to its standing vouchers,
    // the cash ledger the sum of the vouchers, each voucher number drawn once.
    static void ExpectWhole(db::Connection& c, const std::string& when) {
        SCOPED_TRACE(when);
        billtest::ExpectBillsWhole(c);
        auto count = [&](const std::string& sql) { return c.queryValue(sql).toInt64(); };
        auto money = [&](const std::string& sql, const std::vector<db::Variant>& args = {}) {
            auto rows = c.query(sql, args).rows;
            return rows.empty() ? db::Money() : billtest::MoneyOrZero(rows[0][0]);
        };
        EXPECT_EQ(count("SELECT COUNT(*) FROM Vouchers v WHERE v.Bill_id <> 0 AND NOT EXISTS "
                        "(SELECT 1 FROM Bill b WHERE b.Bill_id = v.Bill_id)"),
                  0);
        for (auto& bill : c.query("SELECT Bill_id, Total_cost, Credits, Dues FROM Bill").rows) {
            const db::Money standing =
                money("SELECT SUM(Credits) FROM Vouchers WHERE Bill_id = ? AND Deleted = 0", {bill[0]});
            EXPECT_EQ(billtest::MoneyOrZero(bill[2]), standing) << "bill " << bill[0].toString();
            if (!bill[3].isNull() || standing != db::Money()) {
                EXPECT_EQ(billtest::MoneyOrZero(bill[3]), billtest::MoneyOrZero(bill[1]) - standing)
                    << "bill " << bill[0].toString();
            }
        }
        EXPECT_EQ(money("SELECT SUM(Trans_debits) FROM Cash_ledger"),
                  money("SELECT SUM(Credits) FROM Vouchers WHERE Deleted = 0"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT Voucher_type, Voucher_id FROM Vouchers "
                        "GROUP BY Voucher_type, Voucher_id HAVING COUNT(*) > 1) d"),
                  0);
    }

    // Every table was served to the end: each stands free, and each bill made on it is closed and
    // paid with its credits its total (a payment lost or taken twice would show).
    static void ExpectEveryTableServed(db::Connection& c, const std::string& when) {
        SCOPED_TRACE(when);
        for (auto& unit : c.query("SELECT Unit_id, Status_id, Bill_id FROM Units WHERE Status_id <> 0").rows)
            ADD_FAILURE() << "table " << unit[0].toString() << " left with status " << unit[1].toString() << ", bill "
                          << unit[2].toString();
        for (auto& bill : c.query("SELECT Bill_id, Table_id, IsClosed, Paid, Total_cost, Credits FROM Bill "
                                  "WHERE Deleted = 0 ORDER BY Bill_id")
                              .rows) {
            SCOPED_TRACE("bill " + bill[0].toString() + " of table " + bill[1].toString());
            EXPECT_EQ(bill[2].toInt(), 1) << "not closed";
            EXPECT_EQ(bill[3].toInt(), 1) << "not paid";
            EXPECT_EQ(billtest::MoneyOrZero(bill[5]).toString(), billtest::MoneyOrZero(bill[4]).toString());
        }
    }
};

inline std::string EngineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// What a step showed, for a failure's message: why it failed, its boxes and its questions.
inline std::string Shown(const load::StepResult& r) {
    std::string out = r.failure;
    for (const auto& m : r.messages) out += " | " + m;
    for (const auto& q : r.questions) out += " | ? " + q;
    return out;
}

}  // namespace serverroad

#define TORVANE_SERVER_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values("sqlite", "postgres"), ::serverroad::EngineName)
