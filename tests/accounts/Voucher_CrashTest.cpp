// A cashier's process killed (SIGKILL) at a random moment while it saves payment vouchers
// for a bill, again and again: the bill's credits and dues, the customer's balance and the
// ledgers equal the sums of the vouchers that were committed, on both engines.
#include <gtest/gtest.h>

#include "accounts/Voucher_Collect.h"
#include "core/Voucher_Openers.h"
#include "restaurant/Bill_Info.h"
#include "tests/accounts/LedgerFixture.h"
#include "tests/support/KillAtRandom.h"

namespace {

using accountstest::Mo;

class VoucherCrash : public accountstest::LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        AddBusyTableWithBill("1000000");
    }

    // The cashier's work, in a child process that never returns: one voucher after another.
    [[noreturn]] void PayUntilKilled() {
        web::Harness cashier(testsupport::LoggedInStart(
            {}, [this] { return open(); }, {.Id = 8}, dir.str()));
        cashier.Start();
        for (int n = 1;; ++n) {
            cashier.Run([&] {
                TBill b;
                b.GetBillInfo(TTableDb{&cashier.GetSession().State<TUniMainModule>()->Conn, 8, {}, {}}, 1);
                ShowCollectForBill(b, -1);
            });
            if (auto* f = cashier.Window<TVoucherCollect>()) {
                cashier.Type(*f->xAmount, std::to_string(n % 7 + 1) + ".5");
                cashier.Click(*f->btnSave_db);
                cashier.Click(*f->btnClose);
            }
        }
    }

    void ExpectLedgersMatchVouchers(const std::string& when) {
        SCOPED_TRACE(when);
        auto sum = [&](const std::string& sql) {
            db::Variant v = Value(sql);
            return v.isNull() ? db::Money() : v.toMoney();
        };
        const db::Money standing = sum("SELECT SUM(Credits) FROM Vouchers WHERE Bill_id = 1 AND Deleted = 0");
        EXPECT_EQ(sum("SELECT Credits FROM Bill WHERE Bill_id = 1"), standing);
        EXPECT_EQ(sum("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("1000000") - standing);
        EXPECT_EQ(sum("SELECT Credits FROM Customers WHERE Cust_id = 5"), standing);
        EXPECT_EQ(sum("SELECT SUM(Trans_credits) FROM Cust_ledger WHERE Cust_id = 5"), standing);
        EXPECT_EQ(sum("SELECT SUM(Trans_debits) FROM Cash_ledger"), standing);
        // The table's published copy is written with each voucher, never behind it.
        if (Int("SELECT COUNT(*) FROM CurrentUnitsInfo WHERE Unit_id = 3") > 0)
            EXPECT_EQ(sum("SELECT Credits FROM CurrentUnitsInfo WHERE Unit_id = 3"), standing);
    }
};

TEST_P(VoucherCrash, KilledMidPaymentLeavesLedgersEqualToTheVouchers) {
    testsupport::KillAtRandomMoments(
        5, 777, [&](int) { PayUntilKilled(); },
        [&](int round) { ExpectLedgersMatchVouchers("after kill " + std::to_string(round)); });
    EXPECT_GT(Int("SELECT COUNT(*) FROM Vouchers"), 0);  // the kills came while vouchers were saved
}

TORVANE_BOTH_ENGINES(VoucherCrash);

}  // namespace
