// Several waiters on one table at the same moment, each with a session (connection) of its
// own: no line is lost, the stored totals equal the sum of the stored lines, and a free table
// opened twice at once ends with one bill.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <thread>

#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "restaurant/Bill_Form.h"
#include "restaurant/Bill_Totals.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

class BillConcurrency : public FloorDbTest {
protected:
    static constexpr int kItems = 10;

    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        for (const char* u : {"5", "6"}) AddUnit(u, 1, 0);
        for (int i = 1; i <= kItems; ++i)
            conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, ?, ?, 4, ?)",
                          {i, "صنف " + std::to_string(i), "Item " + std::to_string(i),
                           db::Money::fromText(std::to_string(i) + ".3333")});
    }

    // One waiter: a session of its own and a bill form on `table`.
    struct Waiter {
        Tx11AdoConnection conn;
        std::unique_ptr<TBillForm> form;
    };
    std::unique_ptr<Waiter> NewWaiter(int table) {
        auto w = std::make_unique<Waiter>();
        w->conn.Adopt(open());
        TBillFormEnv e;
        e.Db = TTableDb{&w->conn, 7, {}, {}};
        e.UserName = "waiter";
        e.Allowed = [](const std::string&) { return true; };
        e.TaxPercentage = [] { return db::Money::fromText("15"); };
        e.ShowError = [this](const std::string& t) {
            std::lock_guard<std::mutex> lock(mu);
            shown.push_back(t);
        };
        w->form = std::make_unique<TBillForm>(kTableBillKind, e);
        w->form->TableId = table;
        w->form->Load(0);
        return w;
    }
    static void AddLine(TBillForm& f, int item, const char* qty) {
        f.InsertLine();
        f.ChooseItem(item, f.Item(item).Price);
        f.db2["Qty"].setAsCurrency(db::Money::fromText(qty));
        f.SaveLine();
    }
    // Runs each action on a thread of its own, all released at once; the failures' texts.
    std::vector<std::string> AllAtOnce(std::vector<std::function<void()>> actions) {
        std::vector<std::string> failures(actions.size());
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < actions.size(); ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < int(actions.size())) std::this_thread::yield();
                try {
                    actions[i]();
                } catch (const std::exception& e) {
                    failures[i] = e.what();
                }
            });
        for (auto& t : threads) t.join();
        return failures;
    }
    // The bill's stored total and tax against the sum of its stored lines.
    void ExpectTotalsMatchLines(int bill) {
        std::vector<TBillLineAmounts> lines;
        for (auto& r : conn->query("SELECT Rate, Qty, Added_Tax_amount FROM Bill_items WHERE Bill_id = ?", {bill}).rows)
            lines.push_back({r[0].toMoney(), r[1].toMoney(), r[2].toMoney()});
        TBillTotals sum = SumBillLines(lines);
        const std::string where = " FROM Bill WHERE Bill_id = " + std::to_string(bill);
        EXPECT_EQ(Amount("SELECT Total_cost" + where), sum.LinesTotal - Amount("SELECT COALESCE(Disc, 0)" + where));
        EXPECT_EQ(Amount("SELECT Added_Tax_amount" + where), sum.TaxTotal);
        EXPECT_EQ(Amount("SELECT Dues" + where),
                  Amount("SELECT Total_cost" + where) - Amount("SELECT COALESCE(Credits, 0)" + where));
    }

    std::mutex mu;
    std::vector<std::string> shown;
};

TEST_P(BillConcurrency, WaitersAddingDifferentItemsAtOnceLoseNoLine) {
    for (int waiters : {2, 10}) {
        SCOPED_TRACE(waiters);
        conn->execute("DELETE FROM Bill_items");
        conn->execute("DELETE FROM Bill");
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        std::vector<std::unique_ptr<Waiter>> all;
        for (int i = 0; i < waiters; ++i) {
            all.push_back(NewWaiter(5));
            all.back()->form->SaveHeader();  // the first opens the bill, the others join it
        }
        const int bill = all[0]->form->CurrentId();
        for (auto& w : all) ASSERT_EQ(w->form->CurrentId(), bill);
        std::vector<std::function<void()>> adds;
        for (int i = 0; i < waiters; ++i) adds.push_back([&, i] { AddLine(*all[i]->form, i + 1, "2"); });
        for (const auto& f : AllAtOnce(adds)) EXPECT_EQ(f, "");
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(bill)), waiters);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 1);
        ExpectTotalsMatchLines(bill);
    }
}

TEST_P(BillConcurrency, TheSameItemTwiceAtOnceIsStoredOnce) {
    auto a = NewWaiter(5), b = NewWaiter(5);
    a->form->SaveHeader();
    b->form->SaveHeader();
    const int bill = a->form->CurrentId();
    auto failures = AllAtOnce({[&] { AddLine(*a->form, 3, "1"); }, [&] { AddLine(*b->form, 3, "1"); }});
    const int failed = int(!failures[0].empty()) + int(!failures[1].empty());
    // The refused one is told which item is on the bill already (never the engine's text).
    EXPECT_EQ(failed, 1) << failures[0] << " / " << failures[1];
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("This item is already on the bill", 0), 0u) << shown[0];
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(bill)), 1);
    ExpectTotalsMatchLines(bill);
    // Both sessions go on: the refused one drops its line (as the user would) and each adds another.
    a->form->db2.cancel();
    b->form->db2.cancel();
    AddLine(*a->form, 4, "1");
    AddLine(*b->form, 5, "1");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(bill)), 3);
    ExpectTotalsMatchLines(bill);
}

TEST_P(BillConcurrency, AFreeTableOpenedTwiceAtOnceHasOneBill) {
    for (int round = 0; round < 5; ++round) {
        conn->execute("DELETE FROM Bill");
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        auto a = NewWaiter(6), b = NewWaiter(6);
        for (const auto& f : AllAtOnce({[&] { a->form->SaveHeader(); }, [&] { b->form->SaveHeader(); }}))
            EXPECT_EQ(f, "");
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 6"), 1) << "round " << round;
        EXPECT_EQ(a->form->CurrentId(), b->form->CurrentId());
        EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '6'"), a->form->CurrentId());
    }
}

TEST_P(BillConcurrency, NewBillsFromTwoProcessesGetDistinctNumbers) {
    // Two server processes on one database: each opens a bill on ten tables of its own.
    constexpr int kPerProcess = 10;
    for (int t = 100; t < 100 + 2 * kPerProcess; ++t) AddUnit(std::to_string(t), 1, 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kPerProcess; ++i) {
                try {
                    auto w = NewWaiter(100 + p * kPerProcess + i);
                    w->form->SaveHeader();
                } catch (...) {
                    ++failures;
                }
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    for (pid_t c : children) {
        int status = 0;
        waitpid(c, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves refused in a process";
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 2 * kPerProcess);
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT Bill_id) FROM Bill"), 2 * kPerProcess);
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT Bill_id) FROM Units WHERE Bill_id <> 0"), 2 * kPerProcess);
}

// A payment holds the numbering lock for its whole save; a new bill draws from the bills' own
// series and does not wait for it. Two new bills still wait for each other (the test above and
// the one of two processes).
TEST_P(BillConcurrency, ANewBillIsNumberedWhileAPaymentHoldsTheNumberingLock) {
    if (!isPg()) GTEST_SKIP() << "SQLite has one write lock for every save";
    auto payment = open();
    std::promise<void> held, release;
    std::thread holder([&] {
        db::PostScope::run(*payment, [&] {
            held.set_value();
            release.get_future().wait();
        });
    });
    held.get_future().wait();
    auto w = NewWaiter(5);
    auto saved = std::async(std::launch::async, [&] { w->form->SaveHeader(); });
    const bool waited = saved.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    release.set_value();
    holder.join();
    saved.get();
    EXPECT_FALSE(waited);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 5"), 1);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), w->form->CurrentId());
}

TORVANE_BOTH_ENGINES(BillConcurrency);

}  // namespace
