// The database fails under waiters in the middle of their bills: on SQLite a flush of the
// database file fails (a failing disk: the file then takes no writes until it is checked a
// minute later), on PostgreSQL the server ends the connections of running saves, one after
// another, for a while. Waiters walk the main road over the browser's protocol meanwhile, each
// on a table of its own; a walk that meets a failure closes its windows and leaves that table
// as it is for the next one. Afterwards what is stored is whole, what the server acknowledged
// (a save or a payment answered without a box, a save whose box says it is stored) is stored
// once, as typed, and every waiter walks a whole road again in the same session.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;
using serverroad::Shown;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWaiters = 8;
// Tables of each waiter: one more after each failed walk, the last kept for the road after
// the fault.
constexpr int kTablesEach = 24;
constexpr int kMostLines = 3;

bool Clean(const load::StepResult& r) { return r.ok && r.messages.empty() && r.questions.empty(); }

// A save whose only box says it is stored although the disk complained (its flush failed).
bool SaysStored(const load::StepResult& r) {
    return r.ok && r.questions.empty() && !r.messages.empty() &&
           std::all_of(r.messages.begin(), r.messages.end(),
                       [](const std::string& m) { return m.rfind("The save is stored", 0) == 0; });
}

// One walk of the road on a table, and what of it the server acknowledged.
struct TableWalk {
    int table = 0;
    std::vector<load::BillLine> lines;
    bool saved = false;   // "save bill" answered without a box, or with one that says it is stored
    bool paid = false;    // "pay" answered without a box
    std::string failure;  // the step that failed, and what it showed
    bool reloaded = false;
};

// A waiter who meets a box while the bill is being made clicks it away and goes on with the
// bill on the screen, up to its save; from the save on, a box ends the walk.
TableWalk WalkOn(load::Waiter& w, int table, std::vector<load::BillLine> lines) {
    TableWalk walk;
    walk.table = table;
    walk.lines = std::move(lines);
    for (const load::RoadStep& step : load::RoadSteps()) {
        const std::string_view name = step.name;
        const load::StepResult r = step.run(w, table, walk.lines);
        walk.reloaded = walk.reloaded || r.failure == "session reloaded";
        const bool troubled = !walk.failure.empty();
        if (!troubled && !Clean(r)) walk.failure = std::string(name) + ": " + Shown(r);
        walk.saved = walk.saved || (name == "save bill" && (walk.failure.empty() || (!troubled && SaysStored(r))));
        walk.paid = walk.paid || (name == "pay" && walk.failure.empty());
        const bool makingTheBill = name == "open bill" || name == "add lines";
        if (!walk.failure.empty() && !(r.ok && makingTheBill)) break;
    }
    return walk;
}

// Back to the floor plan after a failed walk: the windows of the road closed, newest first.
void CloseRoadWindows(load::Waiter& w) {
    for (const char* window : {"FormUrlView", "VoucherCollect", "UniFormSelectItem", "RestInvoice"})
        for (int tries = 0; tries < 2 && w.HasWindow(window); ++tries) w.CloseWindow(window);
}

// A waiter's session through the fault: walks until `over`, waiting longer after each failed
// walk (0.5 s doubling to 4 s), then walks the road once more on its last table.
struct Shift {
    std::thread thread;
    std::string loginFailure;
    std::vector<TableWalk> walks;
    TableWalk after;
};

void Work(Shift& shift, int port, int firstTable, const std::atomic<bool>& over) {
    shift.thread = std::thread([&shift, port, firstTable, &over] {
        std::mt19937 rnd(firstTable);
        load::Waiter w(port);
        load::StepResult r = w.Start();
        if (r.ok) r = w.Login("admin", "admin");
        if (!r.ok) {
            shift.loginFailure = Shown(r);
            return;
        }
        auto waitFor = [&](std::chrono::milliseconds pause) {
            for (auto end = Clock::now() + pause; !over && Clock::now() < end;)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        std::chrono::milliseconds backoff{0};
        for (int table = firstTable; !over;) {
            if (table == firstTable + kTablesEach - 1) {  // every table used: wait for the end
                waitFor(std::chrono::seconds(1));
                continue;
            }
            shift.walks.push_back(WalkOn(w, table, load::RandomLines(rnd, serverroad::kItems, kMostLines)));
            if (shift.walks.back().failure.empty()) {
                backoff = {};
                continue;
            }
            ++table;
            CloseRoadWindows(w);
            backoff = std::min<std::chrono::milliseconds>(
                std::chrono::seconds(4), backoff.count() ? backoff * 2 : std::chrono::milliseconds(500));
            waitFor(backoff);
        }
        shift.after = WalkOn(w, firstTable + kTablesEach - 1, load::RandomLines(rnd, serverroad::kItems, kMostLines));
    });
}

class ServerDatabaseFault : public ServerRoadTest {
protected:
    // SQLite: the failing file layer preloaded into the server, armed through a file.
    void PreloadFailingFlushes(load::ServerProcess& server) {
        server.SetEnvironment("LD_PRELOAD", TORVANE_FAILING_FLUSH_VFS);
        server.SetEnvironment("TORVANE_FAIL_FLUSH_TRIGGER", trigger_.string());
    }
    // Fails the next flush of the database file (its log's checkpoint), and waits until it
    // came; false when it did not within `limit`.
    bool FailNextFileFlush(std::chrono::seconds limit) {
        std::ofstream(trigger_) << "db 1\n";
        const auto armed = Clock::now();
        for (auto end = armed + limit; Clock::now() < end;) {
            if (fs::exists(trigger_.string() + ".failed")) {
                std::printf("the file's flush failed %lld ms after it was armed\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - armed).count()));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // PostgreSQL: for `span`, every 150 to 400 ms the server ends one of the connections of
    // TorvaneWeb that runs a statement or a transaction (any of them when none does).
    static int EndConnections(load::ServerProcess& server, std::chrono::seconds span) {
        auto db = server.OpenDatabase();
        std::mt19937 rnd(35);
        int ended = 0;
        for (auto end = Clock::now() + span; Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + rnd() % 250));
            auto busy = db->query(
                              "SELECT pid, state <> 'idle' FROM pg_stat_activity WHERE datname = current_database() "
                              "AND application_name = 'TorvaneWeb' AND pid <> pg_backend_pid() ORDER BY 2 DESC, 1")
                            .rows;
            std::size_t candidates = 0;
            while (candidates < busy.size() && busy[candidates][1].toBool()) ++candidates;
            if (candidates == 0) candidates = busy.size();
            if (candidates == 0) continue;
            const db::Variant pid = busy[rnd() % candidates][0];
            ended += db->query("SELECT pg_terminate_backend(?)", {pid}).rows[0][0].toBool();
        }
        return ended;
    }

    testsupport::TempDir dir_;
    fs::path trigger_ = dir_ / "fail-flush";
};

// The item of a picker row: the picker lists the room's items in their order.
int ItemOfRow(int row) { return row + 1; }

std::vector<std::string> StoredLines(db::Connection& c, const db::Variant& bill) {
    std::vector<std::string> out;
    for (auto& r : c.query("SELECT Item_id, Qty FROM Bill_items WHERE Bill_id = ? ORDER BY Item_id", {bill}).rows)
        out.push_back(r[0].toString() + " x " + billtest::MoneyOrZero(r[1]).toString());
    return out;
}

std::vector<std::string> TypedLines(const std::vector<load::BillLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(std::to_string(ItemOfRow(l.pickerRow)) + " x " + db::Money::fromText(l.qty).toString());
    return out;
}

// What the walks on one table left, in their order: every walk but a failed last one freed the
// table, so its bills in the order of their numbers are those walks' bills, and a failed last
// walk left one bill or none. An acknowledged save's bill holds the lines as typed; an
// acknowledged payment's bill one standing voucher of its total.
void ExpectAcknowledgedKept(db::Connection& c, int table, const std::vector<TableWalk>& walks) {
    SCOPED_TRACE("table " + std::to_string(table));
    auto bills = c.query("SELECT Bill_id, Total_cost FROM Bill WHERE Table_id = ? ORDER BY Bill_id", {table}).rows;
    const bool lastFailed = !walks.empty() && !walks.back().failure.empty();
    EXPECT_LE(bills.size(), walks.size()) << "bills doubled";
    EXPECT_GE(bills.size(), walks.size() - lastFailed) << "a freed bill lost";
    for (std::size_t i = 0; i < walks.size(); ++i) {
        const TableWalk& walk = walks[i];
        if (!walk.saved) continue;
        SCOPED_TRACE("walk " + std::to_string(i) + (walk.failure.empty() ? "" : ", failed at " + walk.failure));
        ASSERT_LT(i, bills.size()) << "an acknowledged bill lost";
        EXPECT_EQ(StoredLines(c, bills[i][0]), TypedLines(walk.lines));
        if (!walk.paid) continue;
        auto paid =
            c.query("SELECT COUNT(*), SUM(Credits) FROM Vouchers WHERE Bill_id = ? AND Deleted = 0", {bills[i][0]})
                .rows;
        EXPECT_EQ(paid[0][0].toInt64(), 1) << "payments of bill " << bills[i][0].toString();
        EXPECT_EQ(billtest::MoneyOrZero(paid[0][1]).toString(), billtest::MoneyOrZero(bills[i][1]).toString());
    }
}

TEST_P(ServerDatabaseFault, ASaveCutByTheDatabaseLeavesNothingHalfStoredAndTheWaiterGoesOn) {
    const bool sqlite = GetParam() == "sqlite";
    load::ServerProcess server;
    if (sqlite) PreloadFailingFlushes(server);
    StartWithRoom(server, kWaiters * kTablesEach);
    if (HasFatalFailure()) return;

    std::atomic<bool> over{false};
    std::vector<Shift> shifts(kWaiters);
    for (int i = 0; i < kWaiters; ++i) Work(shifts[i], server.Port(), i * kTablesEach + 1, over);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // calm: the road walks
    bool faulted = true;
    if (sqlite) {
        // Writes stop until the file is checked, a minute after the failure. The file is flushed
        // by a checkpoint, which waits for the log to grow: on a loaded machine that can take
        // far longer than when the test runs alone (a fraction of a second).
        faulted = FailNextFileFlush(std::chrono::seconds(240));
        if (faulted) std::this_thread::sleep_for(std::chrono::seconds(63));
    } else {
        std::printf("connections ended: %d\n", EndConnections(server, std::chrono::seconds(20)));
    }
    over = true;
    for (auto& s : shifts) s.thread.join();
    ASSERT_TRUE(faulted) << "the database file was never flushed";

    std::map<std::string, int> failures;
    int walks = 0, failed = 0, saved = 0, paid = 0;
    for (const Shift& s : shifts) {
        EXPECT_EQ(s.loginFailure, "");
        for (const TableWalk& w : s.walks) {
            ++walks;
            failed += !w.failure.empty();
            saved += w.saved;
            paid += w.paid;
            if (!w.failure.empty()) ++failures[w.failure];
            EXPECT_FALSE(w.reloaded) << "table " << w.table << ": " << w.failure;
        }
    }
    std::printf("walks %d, failed %d, saves acknowledged %d, payments acknowledged %d\n", walks, failed, saved, paid);
    for (const auto& [text, n] : failures) std::printf("  %3d x %s\n", n, text.c_str());
    EXPECT_GT(failed, 0) << "the fault met no walk";

    auto db = server.OpenDatabase();
    ExpectWhole(*db, "after the fault");
    std::map<int, std::vector<TableWalk>> byTable;
    for (const Shift& s : shifts) {
        // The same session walks the whole road again, without a reload.
        EXPECT_EQ(s.after.failure, "") << "table " << s.after.table;
        for (const TableWalk& w : s.walks) byTable[w.table].push_back(w);
        byTable[s.after.table].push_back(s.after);
    }
    for (const auto& [table, walks] : byTable) ExpectAcknowledgedKept(*db, table, walks);
}

TORVANE_SERVER_ENGINES(ServerDatabaseFault);

}  // namespace
