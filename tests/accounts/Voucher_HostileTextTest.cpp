// Texts that break naive SQL, markup or number parsing, typed into the collecting voucher's
// edits as a browser types them, then saved: free texts are stored exactly as the edit holds
// them, amounts and dates are read as shown or refused with the form's message; a refused
// save writes nothing, the bill and the ledgers always agree with the vouchers, no other
// customer's rows change, and the form goes on to a normal save.
#include <gtest/gtest.h>

#include <functional>

#include "core/Voucher_Openers.h"
#include "tests/accounts/LedgerFixture.h"
#include "tests/support/HostileTexts.h"

namespace {

using accountstest::Mo;
using db::Money;

class VoucherHostileText : public accountstest::LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        AddBusyTableWithBill("35");
        AddCustomer(6, "Huda");  // another customer with a bill of her own
        AddBill(2, 4, "20", 6);
    }
    TVoucherCollect* Collect() {
        h->Run([&] {
            TBill b;
            b.GetBillInfo(TTableDb{&M().Conn, 7, {}, {}}, 1);
            ShowCollectForBill(b, -1, {});
        });
        return h->Window<TVoucherCollect>();
    }
    std::string AllRows() {
        return Dump("Vouchers", "Voucher_type, Voucher_id") + Dump("Cust_ledger", "Cust_id, Year_id, Month_id") +
               Dump("Cash_ledger", "Year_id, Month_id") + Dump("Customers", "Cust_id") + Dump("Bill", "Bill_id");
    }
    std::string OtherCustomerRows() {
        return Dump("Customers WHERE Cust_id <> 5", "Cust_id") + Dump("Cust_ledger WHERE Cust_id <> 5", "Cust_id") +
               Dump("Bill WHERE Bill_id <> 1", "Bill_id");
    }
    // The bill's credits and both ledgers equal the sums of the bill's vouchers.
    void ExpectBooksAgree(const std::string& label) {
        const Money all = Amount("SELECT SUM(Credits) FROM Vouchers WHERE Bill_id = 1 AND Deleted = 0");
        EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), all) << label;
        EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("35") - all) << label;
        EXPECT_EQ(Amount("SELECT SUM(Trans_credits) FROM Cust_ledger WHERE Cust_id = 5"), all) << label;
        EXPECT_EQ(Amount("SELECT SUM(Trans_debits) FROM Cash_ledger"),
                  Amount("SELECT SUM(Credits) FROM Vouchers WHERE Pay_method = 0 AND Deleted = 0"))
            << label;
    }
    // Fills a new voucher (Fill types into it), saves it and answers the messages said on the
    // way; a voucher refused is abandoned with everything unchanged, a saved one is closed.
    std::vector<std::string> SaveNew(const std::string& label, const std::function<void(TVoucherCollect&)>& fill,
                                     bool& saved) {
        const std::string before = AllRows();
        TVoucherCollect* f = Collect();
        EXPECT_NE(f, nullptr) << label;
        if (!f) return {};
        std::vector<std::string> messages;
        fill(*f);
        for (const auto& m : h->Messages()) messages.push_back(m);
        if (messages.empty()) {
            h->Click(*f->btnSave_db);
            messages = h->Messages();
        }
        saved = !f->IsNew;
        if (saved) {
            h->Click(*f->btnClose);
        } else {
            EXPECT_EQ(AllRows(), before) << label;
            h->Key(*f, "z", {.ctrl = true});  // abandons the new voucher
        }
        EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr) << label;
        ExpectBooksAgree(label);
        return messages;
    }
    std::string Last(const char* column) {
        db::Variant v = Value(std::string("SELECT ") + column +
                              " FROM Vouchers WHERE Voucher_id = "
                              "(SELECT MAX(Voucher_id) FROM Vouchers)");
        return v.isNull() ? std::string() : v.toString();
    }
};

TEST_P(VoucherHostileText, EveryTextIsStoredAsShownOrRefused) {
    const std::string others = OtherCustomerRows();
    Money booked;  // what the saved vouchers took so far
    for (const auto& text : hostile::Texts()) {
        const std::string label = hostile::Label(text);
        bool saved = false;

        // The free texts of a cheque: stored exactly as their edits hold them.
        auto messages = SaveNew(
            label + " (texts)",
            [&](TVoucherCollect& f) {
                h->Type(*f.xAmount, "35");  // the bill's dues were paid by the first voucher
                h->Choose(*f.xPayMethod, 1);
                h->Type(*f.xCheck_date, "2026-04-01");
                for (web::Edit* e : {f.xRemarks, f.xCheck_id, f.xCheck_bank}) h->Type(*e, text);
            },
            saved);
        EXPECT_TRUE(messages.empty()) << label << ": " << (messages.empty() ? "" : messages[0]);
        ASSERT_TRUE(saved) << label;
        EXPECT_EQ(Last("Remarks"), hostile::Shown(text, "", 100)) << label;
        EXPECT_EQ(Last("Check_id"), hostile::Shown(text, "", 20)) << label;
        EXPECT_EQ(Last("Check_bank"), hostile::Shown(text, "", 50)) << label;
        booked += Mo("35");

        // The amount: the number the edit shows, or "Incorrect amount of money.".
        // An amount the bill's credits cannot add up is refused the same way.
        auto amount = Money::parse(hostile::Shown(text, "0123456789."));
        try {
            if (amount) (void)(booked + *amount);
        } catch (const db::MoneyOverflow&) {
            amount.reset();
        }
        messages = SaveNew(
            label + " (amount)", [&](TVoucherCollect& f) { h->Type(*f.xAmount, text); }, saved);
        if (amount && *amount > Money()) {
            EXPECT_TRUE(messages.empty()) << label << ": " << (messages.empty() ? "" : messages[0]);
            EXPECT_TRUE(saved) << label;
            EXPECT_EQ(Amount("SELECT Credits FROM Vouchers WHERE Voucher_id = " + Last("Voucher_id")), *amount)
                << label;
            booked += *amount;
        } else {
            EXPECT_FALSE(saved) << label;
            EXPECT_EQ(messages, std::vector<std::string>{"Incorrect amount of money."}) << label;
        }

        // The dates: none of these texts is a date.
        messages = SaveNew(
            label + " (date)",
            [&](TVoucherCollect& f) {
                h->Type(*f.xAmount, "1");
                h->Type(*f.xVoucher_date, text);
            },
            saved);
        EXPECT_FALSE(saved) << label;
        EXPECT_EQ(messages, std::vector<std::string>{"Invalid date value."}) << label;
        messages = SaveNew(
            label + " (maturity date)",
            [&](TVoucherCollect& f) {
                h->Type(*f.xAmount, "1");
                h->Choose(*f.xPayMethod, 1);
                h->Type(*f.xCheck_id, "77");
                h->Type(*f.xCheck_bank, "Bank");
                h->Type(*f.xCheck_date, text);
            },
            saved);
        EXPECT_FALSE(saved) << label;
        EXPECT_EQ(messages, std::vector<std::string>{"Please, enter all cheque information correctly."}) << label;
    }
    EXPECT_EQ(Amount("SELECT SUM(Credits) FROM Vouchers"), booked);
    EXPECT_EQ(OtherCustomerRows(), others);

    // The read-only edits take nothing typed into them, the lists no choice they do not hold.
    TVoucherCollect* f = Collect();
    ASSERT_NE(f, nullptr);
    for (web::Edit* e : {f->xBill_id, f->xVoucher_id, f->xCustomerNameA}) h->Type(*e, "1'; DELETE FROM Vouchers; --");
    for (int i : {-3, 99, 1 << 30}) {
        h->Choose(*f->xPayMethod, i);
        h->Choose(*f->cmdb_Cardtype, i);
    }
    h->Type(*f->xAmount, "12.5");
    h->Type(*f->xRemarks, "O'Brien's table");
    h->Click(*f->btnSave_db);
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(Last("Bill_id"), "1");
    EXPECT_EQ(Last("Cust_id"), "5");
    EXPECT_EQ(Last("Pay_method"), "0");
    EXPECT_EQ(Last("Remarks"), "O'Brien's table");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers"), Int("SELECT MAX(Voucher_id) FROM Vouchers"));
    ExpectBooksAgree("the normal save");
}

TORVANE_BOTH_ENGINES(VoucherHostileText);

}  // namespace
