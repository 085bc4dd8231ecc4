// A text the amount edit refuses, typed and saved at once (the change event, then Save or F12
// made before its reply, as a page sends them): the save does not run on the amount kept before
// the text, nothing is stored, one box tells the refusal; a sound amount then saves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/Cash_Box_Voucher.h"
#include "accounts/Cash_Transfer.h"
#include "accounts/Voucher_Collect.h"
#include "core/Voucher_Openers.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Table_Db.h"
#include "tests/accounts/CashFormFixture.h"

namespace {

// Cashier 7 holds 1000 in cash, 500 in cheques and 500 in cards; table 3 holds bill 1 of 35.
class RefusedAmountTest : public accountstest::CashFormTest {
protected:
    void SetUp() override {
        CashFormTest::SetUp();
        if (IsSkipped()) return;
        AddBusyTableWithBill("35");
        AddVoucher({3, 1, 20260314, 7, 0, "1000", "0"});
        AddVoucher({0, 1, 20260314, 7, 1, "500", "0"});
        AddVoucher({0, 2, 20260314, 7, 2, "500", "0"});
    }
    std::string Written() {
        return Dump("Vouchers", "Voucher_type, Voucher_id") + Dump("Cash_ledger", "Year_id, Month_id") +
               Dump("Cust_ledger", "Cust_id, Year_id, Month_id") + Dump("CashTransfer", "Transfer_id") +
               Dump("Bill", "Bill_id");
    }
    template <class T>
    T* ForBill(bool collect) {
        h->Run([&] {
            TBill b;
            b.GetBillInfo(TTableDb{&M().Conn, 7, {}, {}}, 1);
            if (collect) ShowCollectForBill(b, -1, [] {});
            else ShowOutlayForBill(b, -1, [] {});
        });
        return h->Window<T>();
    }
    template <class T>
    T* CashBox(void (*opener)(int)) {
        h->Run([&] { opener(0); });
        return h->Window<T>();
    }
    TNewCashTransfer* Transfer() {
        h->Run([] { ShowNewCashTransfer(); });
        auto* f = h->Window<TNewCashTransfer>();
        if (f)
            h->Run([f] {
                f->SetUser(true, 7, "cashier");
                f->SetUser(false, 8, "manager");
            });
        return f;
    }
};
TORVANE_BOTH_ENGINES(RefusedAmountTest);

TEST_P(RefusedAmountTest, ARefusedAmountSavedAtOnceStoresNothingAndIsToldOnce) {
    struct Form {
        web::Form* window;
        web::Edit* amount;
        web::Control* save;
        bool keys;  // F12 saves, Ctrl+X closes
    };
    auto voucher = [](TVoucherWindow* f) {
        return Form{f, f ? f->xAmount : nullptr, f ? f->btnSave_db : nullptr, true};
    };
    struct Case {
        const char* name;
        std::function<Form()> open;
        const char* before;  // typed and left before (nullptr: the amount proposed or none)
        const char* saved;   // counts the vouchers or transfers of the sound amount 7.25
        const char* arabic;  // the refusal in an Arabic session
    };
    const char* kRefusedAr = "المبلغ المسدد غير صحيح.";
    const Case cases[] = {
        {"collecting voucher", [&] { return voucher(ForBill<TVoucherCollect>(true)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 0 AND Credits = 7.25", kRefusedAr},
        {"outlay voucher", [&] { return voucher(ForBill<TVoucherOutlay>(false)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 1 AND Debits = 7.25", kRefusedAr},
        {"cash deposit", [&] { return voucher(CashBox<TCashDeposit>(ShowCashDeposit)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3 AND Credits = 7.25", kRefusedAr},
        {"cash deposit after 5", [&] { return voucher(CashBox<TCashDeposit>(ShowCashDeposit)); }, "5",
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 3 AND Credits = 7.25", kRefusedAr},
        {"cash draw", [&] { return voucher(CashBox<TCashDraw>(ShowCashDraw)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 4 AND Debits = 7.25", "الميلغ المسدد غير صحيح."},
        {"cash draw after 5", [&] { return voucher(CashBox<TCashDraw>(ShowCashDraw)); }, "5",
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 4 AND Debits = 7.25", "الميلغ المسدد غير صحيح."},
        {"cheque draw", [&] { return voucher(CashBox<TChequeDraw>(ShowChequeDraw)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 9 AND Debits = 7.25", "الميلغ المسدد غير صحيح."},
        {"card draw", [&] { return voucher(CashBox<TCreditCardDraw>(ShowCreditCardDraw)); }, nullptr,
         "SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 10 AND Debits = 7.25", "الميلغ المسدد غير صحيح."},
        {"cash transfer",
         [&] {
             TNewCashTransfer* f = Transfer();
             return Form{f, f ? f->xAmount : nullptr, f ? f->btnSave_db : nullptr, false};
         },
         nullptr, "SELECT COUNT(*) FROM CashTransfer WHERE Amount = 7.25", "المبلغ غير صحيح."},
    };
    for (const Case& c : cases)
        for (bool arabic : {false, true})
            for (bool byKey : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (byKey ? ", F12" : ", click") + (arabic ? ", Arabic" : ""));
                M().SetRTL(arabic);
                Form f = c.open();
                ASSERT_NE(f.window, nullptr);
                if (byKey && !f.keys) {
                    h->Click(*static_cast<TNewCashTransfer*>(f.window)->btnClose);
                    continue;
                }
                const std::vector<std::string> refusal{arabic ? c.arabic : "Incorrect amount of money."};
                auto save = [&] { byKey ? h->Key(*f.window, "F12") : h->Click(*f.save); };
                if (c.before) h->Type(*f.amount, c.before);
                const std::string stored = Written();

                EXPECT_EQ(h->AtOnce([&] { h->Type(*f.amount, "12.5.0"); }, save), refusal);
                EXPECT_EQ(Written(), stored);
                // The text typed stays, marked, and Save stays refused while it does (told again).
                EXPECT_EQ(f.amount->Text(), "12.5.0");
                EXPECT_TRUE(f.amount->Props().value("refused", false));
                save();
                EXPECT_EQ(h->Messages(), refusal);
                EXPECT_EQ(Written(), stored);

                const int saved = Int(c.saved);
                h->Type(*f.amount, "7.25");
                EXPECT_FALSE(f.amount->Props().value("refused", true));
                save();
                EXPECT_TRUE(h->Messages().empty()) << h->Messages()[0];
                EXPECT_EQ(Int(c.saved), saved + 1);
                // The cheque and card draws close once saved, the others stay on the voucher.
                if (auto* open = h->Window<TVoucherWindow>()) h->Key(*open, "x", {.ctrl = true});
                if (auto* open = h->Window<TNewCashTransfer>()) h->Click(*open->btnClose);
            }
}

// Cancel and close discard a refused amount; nothing is stored, and the window opens anew.
TEST_P(RefusedAmountTest, CancelAndCloseWorkOverARefusedAmount) {
    const std::string stored = Written();
    auto* f = CashBox<TCashDeposit>(ShowCashDeposit);
    ASSERT_NE(f, nullptr);
    h->Type(*f->xAmount, "5");
    h->Type(*f->xAmount, "1.2.3");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect amount of money."});
    h->Click(*f->btnCancel_db);  // a new voucher: cancelling closes it
    EXPECT_EQ(h->Window<TCashDeposit>(), nullptr);

    f = CashBox<TCashDeposit>(ShowCashDeposit);
    ASSERT_NE(f, nullptr);
    h->Type(*f->xAmount, "1.2.3");
    h->Key(*f, "x", {.ctrl = true});
    EXPECT_EQ(h->Window<TCashDeposit>(), nullptr);

    auto* t = Transfer();
    ASSERT_NE(t, nullptr);
    h->Type(*t->xAmount, "..");
    h->Click(*t->btnClose);
    EXPECT_EQ(h->Window<TNewCashTransfer>(), nullptr);
    EXPECT_EQ(Written(), stored);
}

}  // namespace
