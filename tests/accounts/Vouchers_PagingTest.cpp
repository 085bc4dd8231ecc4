// The vouchers list over several pages of vouchers (a key of two columns, newest first): the
// rows it always showed, a voucher found far down, and the printed list, with only a few
// pages of rows held.
#include <gtest/gtest.h>

#include "accounts/Vouchers_Preview.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

constexpr int kVouchers = 2400;

class VouchersPaging : public accountstest::LedgerFormTest {
protected:
    void SetUp() override {
        LedgerFormTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(5, "Sami");
        conn->execute("INSERT INTO secUsers (User_id, User_name, Parent_id) VALUES (7, 'cashier', 1)");
        // Types 0 and 1 number their vouchers apart; every eleventh is cancelled.
        conn->execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kVouchers) +
            ") INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, User_id, Pay_method, "
            "Credits, Debits, Deleted, Cust_id, Bill_id, Order_id) SELECT i % 2, i / 2, 20260101 + i % 90, 900, "
            "7, 0, i * 0.25, 0, CASE WHEN i % 11 = 0 THEN 1 ELSE 0 END, 5, i, 0 FROM n");
    }
    std::vector<std::string> Expected() {
        std::vector<std::string> rows;
        for (auto& r : conn->query("SELECT Voucher_type, Voucher_id FROM Vouchers WHERE Deleted = 0 "
                                   "ORDER BY Voucher_date DESC, Voucher_id DESC")
                           .rows)
            rows.push_back(r[0].toString() + "/" + r[1].toString());
        return rows;
    }
    static std::vector<std::string> Listed(TVouchersPreview& f) {
        std::vector<std::string> rows;
        for (int r = 0; r < f.db.recordCount(); ++r)
            rows.push_back(f.db.valueAt(r, "Voucher_type").toString() + "/" + f.db.valueAt(r, "Voucher_id").toString());
        return rows;
    }
};

TEST_P(VouchersPaging, ListsEveryVoucherFindsOneFarDownAndPrintsThemAll) {
    h->Run([] { ShowVouchersPreview(); });
    TVouchersPreview& f = *h->Window<TVouchersPreview>();
    ASSERT_TRUE(f.db.paged());
    std::vector<std::string> expected = Expected();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kVouchers - kVouchers / 11));
    std::vector<std::string> listed = Listed(f);
    EXPECT_EQ(listed, expected);

    h->Run([&] { ASSERT_TRUE(f.db.locate("Voucher_type;Voucher_id", {db::Variant(1), db::Variant(3)})); });
    EXPECT_EQ(f.db["Bill_id"].asInteger(), 7);
    EXPECT_EQ(f.db.recNo(), static_cast<int>(std::find(listed.begin(), listed.end(), "1/3") - listed.begin()) + 1);

    h->Type(*f.BillID, "23");  // bills 23, 230-239, 2300-2399
    listed = Listed(f);
    EXPECT_EQ(listed.size(), 1u + 10 + 100 - 1 - 9);  // less the cancelled 231, 2310, 2321 ... 2398
    h->Type(*f.BillID, "");

    h->Click(*f.btnPrintAll);
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
    const auto pdfs = CachePdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = PdfText(pdfs[0]);
    EXPECT_NE(text.find("599.75"), std::string::npos);  // voucher of bill 2399, the last page of rows
    EXPECT_LE(f.db.bufferedRows(), 4 * 200);
}

TORVANE_BOTH_ENGINES(VouchersPaging);

}  // namespace
