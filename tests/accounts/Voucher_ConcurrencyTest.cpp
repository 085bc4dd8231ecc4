// Two cashiers paying the same bill at the same moment, each in a browser session of its own:
// both vouchers are saved with distinct numbers, and the bill's credits and dues, the
// customer's balance and the ledgers equal the sums of the bill's vouchers that stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Collect.h"
#include "core/Voucher_Openers.h"
#include "restaurant/Bill_Info.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

namespace fs = std::filesystem;
using accountstest::Mo;

class VoucherConcurrency : public accountstest::LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        fs::copy(fs::path(TORVANE_SOURCE_DIR_DEFAULT) / "resources" / "files" / "Reports", fs::path(dir.str()) / "Reports");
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

TORVANE_BOTH_ENGINES(VoucherConcurrency);

}  // namespace
