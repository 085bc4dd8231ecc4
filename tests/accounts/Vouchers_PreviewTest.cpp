/*
 * Checks the vouchers preview window against seven seeded vouchers of two customers and two users:
 * it lists the live ones newest first, filters them by customer name part, bill number prefix,
 * voucher type, calendar dates and user, prints the listed rows to a PDF, and opens only with the
 * screen's right. SetUp seeds the rows, Open shows the window through the harness, Listed reads
 * its dataset back as "type/id", and Pick answers the calendar dialog that a date button opens.
 */
#include "accounts/Vouchers_Preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/UniFormCalendar.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

namespace fs = std::filesystem;

class VouchersPreviewTest : public accountstest::LedgerFormTest {
protected:
    void SetUp() override {
        LedgerFormTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(5, "Sami");
        AddCustomer(6, "Huda");
        conn->execute(
            "INSERT INTO secUsers (User_id, User_name, Parent_id) VALUES (7, 'cashier', 1), (9, 'waiter', 1)");
        // type, id, date, user, pay method, credits, debits, deleted, customer, bill, order
        AddVoucher({0, 1, 20260301, 7, 0, "10", "0", 0, 5, 1});
        AddVoucher({0, 2, 20260305, 9, 1, "20", "0", 0, 6, 12});
        AddVoucher({1, 1, 20260305, 7, 0, "0", "5", 0, 5, 150});
        // Neither this voucher nor the type 4 one below has a customer or a bill, so no customer
        // or bill filter can match them.
        AddVoucher({0, 3, 20260305, 7, 2, "30", "0", 0, 0, 0, 4});
        AddVoucher({4, 1, 20260310, 9, 0, "0", "8"});
        AddVoucher({0, 4, 20260312, 7, 0, "40", "0", 1, 5, 2});  // cancelled
        AddVoucher({3, 1, 20260312, 7, 0, "50", "0", 0, 0, 21});
    }
    TVouchersPreview* Open() {
        h->Run([] { ShowVouchersPreview(); });
        return h->Window<TVouchersPreview>();
    }
    // The listed vouchers as "type/id", in the order shown.
    std::string Listed(TVouchersPreview& f) {
        std::string out;
        for (int row = 0; row < f.db.recordCount(); ++row)
            out += (out.empty() ? "" : " ") + f.db.valueAt(row, "Voucher_type").toString() + "/" +
                   f.db.valueAt(row, "Voucher_id").toString();
        return out;
    }
    // The date is set and the dialog closed with OK inside Run, so the form handles the result as
    // it would a user's choice.
    void Pick(TVouchersPreview& f, web::Button& button, int date) {
        h->Click(button);
        auto* cal = h->Window<TTUniFormCalendar>();
        ASSERT_NE(cal, nullptr);
        h->Run([&] {
            cal->SelectedDate = date;
            cal->SetModalResult(web::mrOk);
        });
        (void)f;
    }
};
TORVANE_BOTH_ENGINES(VouchersPreviewTest);

TEST_P(VouchersPreviewTest, ListsEveryLiveVoucherNewestFirstAndFilters) {
    TVouchersPreview* f = Open();
    ASSERT_NE(f, nullptr);
    // Newest date first, then highest id: 20260312 gives 3/1, 20260310 gives 4/1, and 20260305
    // gives 0/3, 0/2, 1/1; the cancelled 0/4 never shows.
    EXPECT_EQ(Listed(*f), "3/1 4/1 0/3 0/2 1/1 0/1");
    EXPECT_TRUE(f->btnPrintAll->Enabled());
    EXPECT_EQ(f->db["sVoucherDate"].asString(), "12-03-2026");
    EXPECT_EQ(f->G->Columns()[1].fieldName, "VoucherTypeNameE");

    struct Case {
        const char* name;
        const char* customer;
        const char* bill;
        const char* expected;
    };
    // "am" matches only Sami, so his vouchers 1/1 and 0/1 show. The star and the quote are matched
    // as plain text, so they find nothing and raise no message.
    const Case cases[] = {
        {"customer part", "am", "", "1/1 0/1"},    {"customer with a wild card and a quote", "S*i'", "", ""},
        {"bill prefix 1", "", "1", "0/2 1/1 0/1"},  // bills 1, 12, 150; not 21, not vouchers without a bill
        {"bill prefix 15", "", "15", "1/1"},       {"both", "Huda", "1", "0/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h->Type(*f->CustomerName, c.customer);
        h->Type(*f->BillID, c.bill);
        EXPECT_TRUE(h->Messages().empty()) << h->Messages()[0];
        EXPECT_EQ(Listed(*f), c.expected);
        // Printing is allowed only while the list holds at least one row.
        EXPECT_EQ(f->btnPrintAll->Enabled(), std::string(c.expected) != "");
    }
    h->Click(*f->btnEmpty);
    EXPECT_EQ(Listed(*f), "3/1 4/1 0/3 0/2 1/1 0/1");

    // Collecting vouchers (type 0) are a type of their own.
    h->Choose(*f->VoucherTypesList, 0);
    EXPECT_EQ(Listed(*f), "0/3 0/2 0/1");

    // Dates picked in the calendar: from only, to only, both.
    Pick(*f, *f->FromDate_, 20260305);
    EXPECT_EQ(f->FromDate->Text(), "05-03-2026");
    // Type 0 stays chosen, so 0/1, dated 20260301, is the only collecting voucher before the from
    // date.
    EXPECT_EQ(Listed(*f), "0/3 0/2");
    Pick(*f, *f->ToDate_, 20260305);
    EXPECT_EQ(Listed(*f), "0/3 0/2");
    h->Click(*f->btnEmpty);
    Pick(*f, *f->ToDate_, 20260305);
    // Clear dropped the from date but kept type 0, so a to date alone of 20260305 brings 0/1 back.
    EXPECT_EQ(Listed(*f), "0/3 0/2 0/1");

    // A user from the menu; Clear keeps the type and the user.
    h->Click(*f->btnUser);
    auto* waiter = dynamic_cast<web::MenuItem*>(h->Find("VouchersPreview", "mUser9"));
    ASSERT_NE(waiter, nullptr);
    h->Menu(*waiter);
    // User 9 made only 0/2 of the collecting vouchers.
    EXPECT_EQ(Listed(*f), "0/2");
    h->Click(*f->btnEmpty);
    EXPECT_EQ(Listed(*f), "0/2");
    h->Click(*f->btnFind);
    EXPECT_EQ(Listed(*f), "0/2");
    h->Click(*f->btnUser);
    h->Menu(*dynamic_cast<web::MenuItem*>(h->Find("VouchersPreview", "mAllUsers")));
    EXPECT_EQ(Listed(*f), "0/3 0/2 0/1");

    // The one window of the session comes forward again.
    EXPECT_EQ(Open(), f);
}

TEST_P(VouchersPreviewTest, PrintsTheListedVouchers) {
    TVouchersPreview* f = Open();
    ASSERT_NE(f, nullptr);
    h->Type(*f->CustomerName, "Sami");
    h->Click(*f->btnPrintAll);
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
    const auto pdfs = CachePdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = PdfText(pdfs[0]);
    EXPECT_NE(text.find("Vouchers list"), std::string::npos) << text;
    EXPECT_NE(text.find("Outlay"), std::string::npos) << text;
    EXPECT_NE(text.find("Sami"), std::string::npos) << text;
    // Sami's cancelled voucher of 40 must be left out of the printed list.
    EXPECT_EQ(text.find("40.00"), std::string::npos) << text;  // the cancelled voucher
}

TEST_P(VouchersPreviewTest, OpensOnlyWithTheRight) {
    TzSecUsersFormPreviliges refused;
    refused.ScreenKey = "Vouchers_Preview";
    // With this rights entry for the screen, Open gives no window and shows no message.
    M().UserRightsArray.push_back(refused);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(h->Messages().empty());
}

}  // namespace
