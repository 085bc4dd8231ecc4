// Two cashiers paying the same bill at the same moment, each in a browser session of its own:
// both vouchers are saved with distinct numbers, and the bill's credits and dues, the
// customer's balance and the ledgers equal the sums of the bill's vouchers that stand. A
// waiter adding lines to the bill while it is paid: its total follows its lines and its dues
// the total less what was paid.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Collect.h"
#include "core/Voucher_Openers.h"
#include "restaurant/Bill_Form.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Bill_Totals.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

namespace fs = std::filesystem;
using accountstest::Mo;

class VoucherConcurrency : public accountstest::LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        fs::copy(fs::path(TORVANE_SOURCE_DIR_DEFAULT) / "resources" / "files" / "Reports",
                 fs::path(dir.str()) / "Reports");
        AddBusyTableWithBill("35");
    }
    // Opens a collecting voucher for bill 1 in that session, as the bill's "Payment" does.
    static TVoucherCollect* Collect(web::Harness& s, const std::string& amount) {
        s.Run([&] {
            TBill b;
            b.GetBillInfo(TTableDb{&s.GetSession().State<TUniMainModule>()->Conn, 7, {}, {}}, 1);
            ShowCollectForBill(b, -1);
        });
        auto* f = s.Window<TVoucherCollect>();
        if (f) s.Type(*f->xAmount, amount);
        return f;
    }
    db::Money Sum(const std::string& sql) { return Amount("SELECT COALESCE(SUM(Credits), 0) " + sql); }
};

TEST_P(VoucherConcurrency, TwoCashiersPayingOneBillAtOnce) {
    auto second = OtherSession(8);
    TVoucherCollect* a = Collect(*h, "10");
    TVoucherCollect* b = Collect(*second, "15");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::thread ta([&] { h->Click(*a->btnSave_db); });
    std::thread tb([&] { second->Click(*b->btnSave_db); });
    ta.join();
    tb.join();
    EXPECT_TRUE(h->Messages().empty()) << (h->Messages().empty() ? "" : h->Messages()[0]);
    EXPECT_TRUE(second->Messages().empty()) << (second->Messages().empty() ? "" : second->Messages()[0]);

    const std::string standing = "FROM Vouchers WHERE Bill_id = 1 AND Deleted = 0";
    EXPECT_EQ(Int("SELECT COUNT(*) " + standing), 2);
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT Voucher_id) " + standing), 2);
    EXPECT_EQ(Sum(standing), Mo("25"));
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Sum(standing));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("35") - Sum(standing));
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 5"), Sum(standing));
    EXPECT_EQ(Amount("SELECT SUM(Trans_credits) FROM Cust_ledger WHERE Cust_id = 5"), Sum(standing));
    EXPECT_EQ(Amount("SELECT SUM(Trans_debits) FROM Cash_ledger"), Sum(standing));

    // One voucher cancelled: everything follows the one that stands.
    bool cancelled = false;
    h->Run([&] { cancelled = DeleteVoucher(0, a->VoucherId, false); });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(Sum(standing), Mo("15"));
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Sum(standing));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("20"));
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 5"), Sum(standing));
    EXPECT_EQ(Amount("SELECT SUM(Trans_credits) FROM Cust_ledger WHERE Cust_id = 5"), Sum(standing));
    EXPECT_EQ(Amount("SELECT SUM(Trans_debits) FROM Cash_ledger"), Sum(standing));
}

TEST_P(VoucherConcurrency, LinesAddedWhileTheBillIsPaidKeepItsTotalCreditsAndDuesTogether) {
    constexpr int kRounds = 3;
    for (int i = 1; i <= kRounds; ++i)
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, 'ص', 'Dish', 1, ?)",
                      {i, db::Money::fromText(std::to_string(i) + ".25")});
    Tx11AdoConnection waiterConn;
    waiterConn.Adopt(open());
    TBillFormEnv e;
    e.Db = TTableDb{&waiterConn, 7, {}, {}};
    e.UserName = "waiter";
    e.Allowed = [](const std::string&) { return true; };
    e.TaxPercentage = [] { return Mo("15"); };
    std::vector<std::string> shown;
    e.ShowError = [&](const std::string& t) { shown.push_back(t); };
    TBillForm waiter(kTableBillKind, e);
    waiter.TableId = 3;
    waiter.Load(1);
    // The waiter's save stops for a moment once it has written the bill's new total, before it
    // commits; the cashier saves a payment of the same bill just then.
    std::atomic<bool> armed{false};
    std::promise<void>* wroteTotal = nullptr;
    std::string last;
    waiterConn.Connection()->setStatementRecorder([&](const std::string& sql) {
        if (armed && db::LowerText(last).rfind("update bill set total_cost", 0) == 0) {
            armed = false;
            wroteTotal->set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        last = sql;
    });
    // Each round the waiter adds a line; meanwhile the cashier pays 1, in the last round cancels
    // the first payment instead.
    std::vector<int> paid;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool cancel = round == kRounds;
        TVoucherCollect* pay = cancel ? nullptr : Collect(*h, "1");
        if (!cancel) ASSERT_NE(pay, nullptr);
        std::promise<void> promise;
        wroteTotal = &promise;
        armed = true;
        std::thread line([&] {
            waiter.InsertLine();
            waiter.ChooseItem(round, waiter.Item(round).Price);
            waiter.SaveLine();
        });
        promise.get_future().wait();
        if (cancel) {
            bool done = false;
            h->Run([&] { done = DeleteVoucher(0, paid.front(), false); });
            EXPECT_TRUE(done);
        } else {
            h->Click(*pay->btnSave_db);
            paid.push_back(pay->VoucherId);
        }
        line.join();
        EXPECT_TRUE(h->Messages().empty()) << (h->Messages().empty() ? "" : h->Messages()[0]);
        if (pay) h->Run([&] { pay->Close(); });
    }
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);

    std::vector<TBillLineAmounts> lines;
    for (auto& r : conn->query("SELECT Rate, Qty, Added_Tax_amount FROM Bill_items WHERE Bill_id = 1").rows)
        lines.push_back({r[0].toMoney(), r[1].toMoney(), r[2].toMoney()});
    ASSERT_EQ(lines.size(), size_t(kRounds));
    const std::string standing = "FROM Vouchers WHERE Bill_id = 1 AND Deleted = 0";
    EXPECT_EQ(Int("SELECT COUNT(*) " + standing), kRounds - 2);
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = 1"), SumBillLines(lines).LinesTotal.rounded(4));
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Sum(standing));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"),
              Amount("SELECT Total_cost FROM Bill WHERE Bill_id = 1") - Sum(standing));
}

TORVANE_BOTH_ENGINES(VoucherConcurrency);

}  // namespace
