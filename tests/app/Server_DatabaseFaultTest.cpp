// The database fails under waiters in the middle of their bills: on SQLite a flush of the
// database file fails (a failing disk: the file then takes no writes until it is checked a
// minute later), on PostgreSQL the server ends the connections of running saves, one after
// another, for a while. Waiters walk the main road over the browser's protocol meanwhile, each
// on a table of its own; a walk that meets a failure closes its windows, and the next walk
// serves the table as that one left it (its bill opened again and finished, or the table made
// free). Afterwards what is stored is whole, what the server acknowledged (a save or a payment
// answered without a box, a save whose box says it is stored) is stored once, as typed, every
// waiter walks a whole road again in the same session, and every table was served to the end.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/os/Files.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;
using serverroad::Shown;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWaiters = 8;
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
    load::Round round;    // the lines typed, how the table was found and what its bill held then
    bool opened = false;  // the bill form came up
    int bill = 0;         // the bill's number as the form showed it: opened on a busy table, or saved
    bool saved = false;   // "save bill" answered without a box, or with one that says it is stored
    bool paid = false;    // "pay" took the dues, answered without a box
    std::string failure;  // the step that failed, and what it showed
    bool reloaded = false;
};

int BillShown(const load::Waiter& w) { return std::atoi(w.Caption("xBill_id").c_str()); }

// A waiter who meets a box while the bill is being made clicks it away and goes on with the
// bill on the screen, up to its save; from the save on, a box ends the walk.
TableWalk WalkOn(load::Waiter& w, int table, std::vector<load::BillLine> lines) {
    TableWalk walk;
    walk.table = table;
    walk.round = load::Round(std::move(lines));
    for (const load::RoadStep& step : load::RoadSteps()) {
        const std::string_view name = step.name;
        const bool due = name == "pay" && load::ShowsDues(w);
        const load::StepResult r = step.run(w, table, walk.round);
        walk.reloaded = walk.reloaded || r.failure == "session reloaded";
        const bool troubled = !walk.failure.empty();
        if (!troubled && !Clean(r)) walk.failure = std::string(name) + ": " + Shown(r);
        if (name == "open bill" && r.ok) {
            walk.opened = true;
            if (walk.round.found == load::TableFound::Busy) walk.bill = BillShown(w);
        }
        if (name == "save bill" && (walk.failure.empty() || (!troubled && SaysStored(r)))) {
            walk.saved = true;
            walk.bill = BillShown(w);
        }
        walk.paid = walk.paid || (name == "pay" && walk.failure.empty() && due);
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

// A waiter's session through the fault: walks on its table until `over`, waiting longer after
// each failed walk (0.5 s doubling to 4 s), then walks the road once more.
struct Shift {
    std::thread thread;
    std::string loginFailure;
    std::vector<TableWalk> walks;
    TableWalk after;
};

void Work(Shift& shift, int port, int table, const std::atomic<bool>& over) {
    shift.thread = std::thread([&shift, port, table, &over] {
        std::mt19937 rnd(table);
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
        while (!over) {
            shift.walks.push_back(WalkOn(w, table, load::RandomLines(rnd, serverroad::kItems, kMostLines)));
            if (shift.walks.back().failure.empty()) {
                backoff = {};
                continue;
            }
            CloseRoadWindows(w);
            backoff = std::min<std::chrono::milliseconds>(
                std::chrono::seconds(4), backoff.count() ? backoff * 2 : std::chrono::milliseconds(500));
            waitFor(backoff);
        }
        shift.after = WalkOn(w, table, load::RandomLines(rnd, serverroad::kItems, kMostLines));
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
        // Put in place whole: the layer may look at the trigger at any flush.
        os::WriteFileAtomically(trigger_.string(), "db 1\n", false, os::FileFlush::Skip);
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

// A bill's lines as "item x quantity", by item.
std::vector<std::string> StoredLines(db::Connection& c, int bill) {
    std::vector<std::string> out;
    for (auto& r : c.query("SELECT Item_id, Qty FROM Bill_items WHERE Bill_id = ? ORDER BY Item_id", {bill}).rows)
        out.push_back(r[0].toString() + " x " + billtest::MoneyOrZero(r[1]).toString());
    return out;
}

// What a walk saw on its bill when it opened it and what it typed, by item.
std::vector<std::string> ShownAndTyped(const load::Round& round) {
    std::map<int, std::string> lines;
    for (const auto& l : round.onBill) lines[l.item] = db::Money::fromText(l.qty).toString();
    for (const auto& l : round.lines) lines[load::ItemOfPickerRow(l.pickerRow)] = db::Money::fromText(l.qty).toString();
    std::vector<std::string> out;
    for (const auto& [item, qty] : lines) out.push_back(std::to_string(item) + " x " + qty);
    return out;
}

// What the walks on one table left, in their order. A walk that opened the bill on a free or
// preparing table made a new one; on a busy table it went on with the bill a cut walk left. An
// acknowledged save's bill is on the table and holds what its walk saw and typed: exactly that
// when no later walk went on with it. An acknowledged payment is one of the bill's vouchers.
void ExpectAcknowledgedKept(db::Connection& c, int table, const std::vector<TableWalk>& walks) {
    SCOPED_TRACE("table " + std::to_string(table));
    const auto bills = c.query("SELECT Bill_id FROM Bill WHERE Table_id = ?", {table}).rows;
    const auto newBills = std::count_if(walks.begin(), walks.end(), [](const TableWalk& w) {
        return w.opened && w.round.found != load::TableFound::Busy;
    });
    EXPECT_LE(std::ptrdiff_t(bills.size()), newBills) << "bills doubled";
    std::map<int, std::size_t> lastWalk;
    std::map<int, int> payments;
    for (std::size_t i = 0; i < walks.size(); ++i)
        if (walks[i].bill) lastWalk[walks[i].bill] = i;
    for (std::size_t i = 0; i < walks.size(); ++i) {
        const TableWalk& walk = walks[i];
        if (!walk.saved) continue;
        SCOPED_TRACE("walk " + std::to_string(i) + " on bill " + std::to_string(walk.bill) +
                     (walk.failure.empty() ? "" : ", failed at " + walk.failure));
        auto on = c.query("SELECT Table_id FROM Bill WHERE Bill_id = ?", {walk.bill}).rows;
        ASSERT_EQ(on.size(), 1u) << "an acknowledged bill lost";
        EXPECT_EQ(on[0][0].toInt(), table);
        const auto stored = StoredLines(c, walk.bill), meant = ShownAndTyped(walk.round);
        if (lastWalk[walk.bill] == i) {
            EXPECT_EQ(stored, meant);
        } else {
            const std::set<std::string> all(stored.begin(), stored.end());
            for (const std::string& line : meant) EXPECT_TRUE(all.count(line)) << line << " lost";
        }
        payments[walk.bill] += walk.paid;
    }
    for (const auto& [bill, paid] : payments)
        EXPECT_GE(c.query("SELECT COUNT(*) FROM Vouchers WHERE Bill_id = ? AND Deleted = 0", {bill}).rows[0][0].toInt64(),
                  paid)
            << "payments of bill " << bill;
}

TEST_P(ServerDatabaseFault, ASaveCutByTheDatabaseLeavesNothingHalfStoredAndTheWaiterGoesOn) {
    const bool sqlite = GetParam() == "sqlite";
    load::ServerProcess server;
    if (sqlite) PreloadFailingFlushes(server);
    StartWithRoom(server, kWaiters);
    if (HasFatalFailure()) return;

    std::atomic<bool> over{false};
    std::vector<Shift> shifts(kWaiters);
    for (int i = 0; i < kWaiters; ++i) Work(shifts[i], server.Port(), i + 1, over);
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
    // What the waiters met meanwhile (above) tells why the log was never checkpointed.
    std::error_code noLog;
    ASSERT_TRUE(faulted) << "the database file was never flushed; its log holds "
                         << fs::file_size(server.Folder() / "files" / "Torvane.db-wal", noLog) << " bytes";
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
    ExpectEveryTableServed(*db, "after the last walks");
}

TORVANE_SERVER_ENGINES(ServerDatabaseFault);

}  // namespace
