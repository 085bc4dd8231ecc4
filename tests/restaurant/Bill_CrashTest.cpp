// A waiter's process killed (SIGKILL) at a random moment while it opens bills and saves
// lines, again and again: what was committed is whole — every bill's stored totals equal the
// sum of its stored lines, no line without its bill, no table pointing at a missing bill — and
// a new process goes on working on the same database.
#include <gtest/gtest.h>

#include <random>

#include "restaurant/Bill_Form.h"
#include "tests/restaurant/FloorFixture.h"
#include "tests/restaurant/WholeBills.h"
#include "tests/support/KillAtRandom.h"

namespace {

using floortest::FloorDbTest;

class BillCrash : public FloorDbTest {
protected:
    static constexpr int kTables = 4, kItems = 6;

    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        for (int t = 1; t <= kTables; ++t) AddUnit(std::to_string(t), 1, 0);
        for (int i = 1; i <= kItems; ++i)
            conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, 'ص', 'I', 4, ?)",
                          {i, db::Money::fromText(std::to_string(i) + ".25")});
    }

    // A line of the item with this quantity: the bill's line changed, or a new one.
    static void SaveItem(TBillForm& f, int item, int qty) {
        if (f.db2.locate("Item_id", item)) {
            f.db2.edit();
        } else {
            f.InsertLine();
            f.ChooseItem(item, f.Item(item).Price);
        }
        f.db2["Qty"].setAsCurrency(db::Money::fromInt(qty));
        f.SaveLine();
    }

    // The waiter's work, in a child process that never returns: bills on the tables in turn,
    // lines added, changed and deleted, until it is killed.
    [[noreturn]] void WorkUntilKilled(unsigned seed) {
        std::mt19937 rnd(seed);
        Tx11AdoConnection session;
        session.Adopt(open());
        TBillFormEnv e;
        e.Db = TTableDb{&session, 7, {}, {}};
        e.UserName = "waiter";
        e.Allowed = [](const std::string&) { return true; };
        e.TaxPercentage = [] { return db::Money::fromText("15"); };
        e.ShowError = [](const std::string&) {};
        for (unsigned n = 0;; ++n) {
            try {
                TBillForm f(kTableBillKind, e);
                f.TableId = 1 + int(n % kTables);
                f.Load(0);
                f.SaveHeader();
                for (int item = 1; item <= kItems; ++item) SaveItem(f, item, 1 + int(rnd() % 5));
                if (f.db2.locate("Item_id", 1 + int(rnd() % kItems))) f.DeleteLine();
            } catch (...) {
                // A refusal (the table's bill closed meanwhile...) only moves on to the next table.
            }
        }
    }

    void ExpectWhole(const std::string& when) {
        SCOPED_TRACE(when);
        billtest::ExpectBillsWhole(*conn);
    }
};

TEST_P(BillCrash, KilledMidSaveLeavesEveryCommittedBillWhole) {
    testsupport::KillAtRandomMoments(
        6, 12345, [&](int round) { WorkUntilKilled(round); },
        [&](int round) { ExpectWhole("after kill " + std::to_string(round)); });
    EXPECT_GT(Int("SELECT COUNT(*) FROM Bill_items"), 0);  // the kills came while work was done

    // A new session goes on on the same database.
    Tx11AdoConnection session;
    session.Adopt(open());
    TBillFormEnv e;
    e.Db = TTableDb{&session, 7, {}, {}};
    e.Allowed = [](const std::string&) { return true; };
    e.TaxPercentage = [] { return db::Money::fromText("15"); };
    TBillForm f(kTableBillKind, e);
    f.TableId = 2;
    f.Load(0);
    f.SaveHeader();
    SaveItem(f, kItems, 7);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Item_id = " + std::to_string(kItems) +
                  " AND Qty = 7 AND Bill_id = " + std::to_string(f.CurrentId())),
              1);
    ExpectWhole("after a new save");
}

TORVANE_BOTH_ENGINES(BillCrash);

}  // namespace
