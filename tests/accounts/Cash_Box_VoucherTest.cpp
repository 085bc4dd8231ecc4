/*
 * Tests the cash-box voucher forms (deposit, draw, cheque draw, card draw) through the session
 * harness. Each test stores vouchers and opens a form with its Show function. It then types, saves
 * with F12 or the save button, prints with F10, cancels with Ctrl+Z or closes with Ctrl+X. Finally
 * it checks the messages, the form's state and the Vouchers and Cash_ledger rows. Written
 * snapshots both tables so that refused actions can be shown to write nothing, and every case runs
 * on both database engines.
 */
#include "accounts/Cash_Box_Voucher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "accounts/GlobalLedgerModule.h"
#include "complib/T11_Dates.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

namespace fs = std::filesystem;
using accountstest::Mo;
using db::Money;

// The refusal for a draw that would take the box below zero on the voucher's day; kLaterDay is the
// refusal for a change that would do so on a later day.
const char kAtDate[] = "This procedure can not be completed. cash ledger will be less than zero";
const char kLaterDay[] =
    "This procedure can not be completed. cash ledger will be less than zero on one of the future days";

class CashBoxVoucherTest : public accountstest::LedgerFormTest {
protected:
    // Runs the opener inside the session and returns the session's window of T, or nullptr when
    // the opener showed none (no right, nobody logged in).
    template <class T>
    T* Open(const std::function<void(int)>& opener, int voucherId = 0) {
        h->Run([&] { opener(voucherId); });
        return h->Window<T>();
    }
    TCashDraw* Draw(int voucherId = 0) { return Open<TCashDraw>(ShowCashDraw, voucherId); }
    TCashDeposit* Deposit(int voucherId = 0) { return Open<TCashDeposit>(ShowCashDeposit, voucherId); }
    // Both tables in a fixed order, so two snapshots compare equal only when nothing was written.
    std::string Written() {
        return Dump("Vouchers", "Voucher_type, Voucher_id") + Dump("Cash_ledger", "Year_id, Month_id");
    }
};
TORVANE_BOTH_ENGINES(CashBoxVoucherTest);

// The box shows 250 of an exact 250.40: drawing the 250 shown empties the box to the last fraction.
TEST_P(CashBoxVoucherTest, DrawingTheShownBalanceEmptiesTheBox) {
    // A cash deposit (type 3) of user 7 puts 250.40 in the box; draws are type 4 and numbered
    // apart from deposits, so the new draw is 1.
    AddVoucher({3, 1, 20260314, 7, 0, "250.40", "0"});
    TCashDraw* f = Draw();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Modal());
    EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
    EXPECT_EQ(f->xVoucher_id->Text(), "1");
    EXPECT_TRUE(f->xVoucher_id->ReadOnly());
    EXPECT_EQ(f->xVoucher_date->Text(), "2026-03-14");
    EXPECT_EQ(f->zVoucherTime->TimeInt(), 1000);
    // The balance is shown as a whole number: 250.40 is displayed as 250.
    EXPECT_EQ(f->xBalance->Caption().en, "250");

    h->Type(*f->xAmount, "250");
    h->Type(*f->xRemarks, "To the bank");
    h->SetValue(*f->zVoucherTime, "14:35");
    h->Fire(*f->zVoucherTime, "change");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
    // User_id 7 is the session's user; Credits 0 and Deleted 0 confirm a plain cash draw.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 4 AND Voucher_id = 1 AND User_id = 7 AND "
                  "Pay_method = 0 AND Credits = 0 AND Deleted = 0"),
              1);
    // 250 is typed but 250.40 is stored: drawing the whole shown balance takes the fraction too,
    // and the month's ledger row gets the same figure.
    EXPECT_EQ(Amount("SELECT Debits FROM Vouchers WHERE Voucher_type = 4"), Mo("250.40"));
    // The time is stored as hours and minutes in one integer: 14:35 gives 1435.
    EXPECT_EQ(Int("SELECT Voucher_time FROM Vouchers WHERE Voucher_type = 4"), 1435);
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cash_ledger WHERE Month_id = 3"), Mo("250.40"));
    // Seeded with 1 so that a value left untouched fails the check.
    Money left = Mo("1");
    h->Run([&] { left = CashBalanceAt(7, 20260314); });
    EXPECT_EQ(left, Money());

    // The form stays on the saved voucher, which now counts in the balance it shows.
    EXPECT_EQ(h->Window<TCashDraw>(), f);
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    EXPECT_EQ(f->VoucherId, 1);
    EXPECT_EQ(f->xBalance->Caption().en, "0");
    EXPECT_NE(f->xAmountInWord->Caption().en.find("Two Hundreds And Fifty"), std::string::npos);

    // The session's one window of the form is switched to the next new voucher.
    EXPECT_EQ(Draw(), f);
    EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
    EXPECT_EQ(f->xVoucher_id->Text(), "2");
}

// The amount is typed with its decimal point (or an Arabic keyboard's digits and separator) and
// kept exactly; the voucher prints that figure and speaks its whole part. A text that is no
// amount is refused in the session's language, and the edit keeps it, marked, for mending.
TEST_P(CashBoxVoucherTest, AmountsAreTypedWithTheirDecimals) {
    // 1000 in the box covers every draw in the cases: 250.5 + 250.5 + 0.75 + 0.75 + 300 + 12.3456
    // = 814.8456.
    AddVoucher({3, 1, 20260314, 7, 0, "1000", "0"});
    struct Case {
        const char* typed;
        bool arabic;
        const char* kept;  // nullptr: refused
        const char* printed;
        const char* words;
    };
    const Case cases[] = {
        {"250.5", false, "250.5", "250.50", "Two Hundreds And Fifty"},
        {"250.5", true, "250.5", "250.50", "مائتان وخمسون ريالاً"},
        {"0.75", false, "0.75", "0.75", ""},
        {"٠٫٧٥", true, "0.75", "0.75", ""},
        {"300", false, "300", "300.00", "Three Hundreds"},
        {"12.3456", false, "12.3456", "12.35", "Twelve"},
        {"1.2.3", false, nullptr, nullptr, nullptr},
        {".", true, nullptr, nullptr, nullptr},
    };
    // Each case runs as a deposit and as a draw, so every kept amount is both added and taken
    // away.
    for (bool deposit : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(deposit ? "deposit " : "draw ") + c.typed + (c.arabic ? " (Arabic)" : ""));
            M().SetRTL(c.arabic);
            TCashBoxVoucher* f = deposit ? static_cast<TCashBoxVoucher*>(Deposit()) : Draw();
            ASSERT_NE(f, nullptr);
            const std::string before = Written();
            h->Type(*f->xAmount, c.typed);
            if (!c.kept) {
                // The refusal text depends on the language and, in Arabic, also on the form.
                const char* refused = !c.arabic ? "Incorrect amount of money."
                                      : deposit ? "المبلغ المسدد غير صحيح."
                                                : "الميلغ المسدد غير صحيح.";
                EXPECT_EQ(h->Messages(), std::vector<std::string>{refused});
                EXPECT_EQ(f->xAmount->Text(), c.typed);
                // Saving the refused text repeats the refusal and writes nothing; Ctrl+X then
                // closes the form.
                h->Key(*f, "F12");
                EXPECT_EQ(h->Messages(), std::vector<std::string>{refused});  // told again, nothing saved
                EXPECT_EQ(Written(), before);
                h->Key(*f, "x", {.ctrl = true});
                continue;
            }
            h->Key(*f, "F12");
            ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
            const std::string field = deposit ? "Credits" : "Debits";
            EXPECT_EQ(Amount("SELECT " + field + " FROM Vouchers WHERE Voucher_type = " + (deposit ? "3" : "4") +
                             " AND Voucher_id = " + std::to_string(f->VoucherId))
                          .toString(),
                      c.kept);
            EXPECT_EQ(f->xAmount->Text(), c.kept);
            EXPECT_EQ(f->xAmountInWord->Caption().en, c.words);
            // Old PDFs are removed so that the one found after F10 is the voucher just printed.
            for (const fs::path& p : CachePdfs()) fs::remove(p);
            h->Key(*f, "F10");
            const std::vector<fs::path> pdfs = CachePdfs();
            ASSERT_EQ(pdfs.size(), 1u);
            const std::string text = PdfText(pdfs[0]);
            EXPECT_NE(text.find(c.printed), std::string::npos) << text;
            // The amount in words is checked only in English.
            if (!c.arabic) EXPECT_NE(text.find(std::string(c.words) + " only"), std::string::npos) << text;
            h->Click(*f->btnClose);
        }
    // Each voucher posted its exact amount: the box holds the deposits less the draws.
    Money box;
    h->Run([&] { box = CashBalanceAt(7, 20260314); });
    // Deposits and draws of the same amounts cancel out, leaving the opening 1000.
    EXPECT_EQ(box, Mo("1000"));
}

// Refusals leave the form in insert state and write nothing.
TEST_P(CashBoxVoucherTest, RefusedVouchersWriteNothing) {
    AddVoucher({3, 1, 20260314, 7, 0, "250.40", "0"});
    // With 500 in the cheque box, the cheque draw is refused for its date, not for its balance.
    AddVoucher({0, 1, 20260314, 7, 1, "500", "0"});  // a cheque collected: the cheque box holds 500
    struct Case {
        const char* name;
        std::function<TCashBoxVoucher*()> open;
        const char* date;  // typed over the date edit; nullptr keeps today
        const char* amount;
        std::string message;
    };
    // 251 is just over the 250.40 in the box; the date cases give an empty date, month 00 and
    // month 13.
    const Case cases[] = {
        {"draw of nothing", [&] { return Draw(); }, nullptr, "0", "Incorrect amount of money."},
        {"draw beyond the box", [&] { return Draw(); }, nullptr, "251", kAtDate},
        {"deposit of nothing", [&] { return Deposit(); }, nullptr, "0", "Incorrect amount of money."},
        {"cheque draw without a date", [&] { return Open<TChequeDraw>(ShowChequeDraw); }, "", "0", "InValid date."},
        {"card draw on no real day", [&] { return Open<TCreditCardDraw>(ShowCreditCardDraw); }, "2026-00-05", "5",
         "InValid date."},
        {"cash draw on no real day", [&] { return Draw(); }, "2026-13-01", "5", InvalidDateMessage()},
    };
    // One snapshot serves all cases, so a write by any case fails its own check.
    const std::string before = Written();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCashBoxVoucher* f = c.open();
        ASSERT_NE(f, nullptr);
        if (c.date) h->Type(*f->xVoucher_date, c.date);
        h->Type(*f->xAmount, c.amount);
        h->Key(*f, "F12");
        EXPECT_EQ(h->Messages(), std::vector<std::string>{c.message});
        // A refused save leaves the new voucher in Insert state for correction.
        EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
        EXPECT_EQ(Written(), before);
        h->Key(*f, "x", {.ctrl = true});
        EXPECT_EQ(h->Window<TCashBoxVoucher>(), nullptr);
    }
}

// Cheque and card draws print their voucher and close; they show the logged-in user's box and
// post nothing to the cash ledger.
TEST_P(CashBoxVoucherTest, ChequeDrawPrintsAndClosesOnSave) {
    AddVoucher({0, 1, 20260314, 7, 1, "500", "0"});
    AddVoucher({0, 2, 20260314, 9, 1, "80", "0"});
    // User 9 has 80 in cheques and a draw of 30 on the next day.
    AddVoucher({9, 1, 20260315, 9, 1, "0", "30"});  // user 9's cheque draw
    // A stored voucher of another user still shows the logged-in user's cheque box.
    TChequeDraw* f = Open<TChequeDraw>(ShowChequeDraw, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    EXPECT_EQ(f->xAmount->Text(), "30");
    // Draw 1 belongs to user 9, yet the balance shown is user 7's cheque box of 500.
    EXPECT_EQ(f->xBalance->Caption().en, "500");
    h->Click(*f->btnClose);

    f = Open<TChequeDraw>(ShowChequeDraw);
    ASSERT_NE(f, nullptr);
    h->Type(*f->xAmount, "120");
    h->Type(*f->xRemarks, "Cheques to the bank");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
    // The form closes after saving; the new draw is number 2 because user 9's draw is number 1.
    EXPECT_EQ(h->Window<TChequeDraw>(), nullptr);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 9 AND Voucher_id = 2 AND User_id = 7 AND "
                  "Pay_method = 1 AND Debits = 120 AND Is_Transfer = 0"),
              1);
    // Cheque draws post nothing to Cash_ledger.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Cash_ledger"), 0);
    const auto pdfs = CachePdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = PdfText(pdfs[0]);
    EXPECT_NE(text.find("Cheque draw"), std::string::npos) << text;
    EXPECT_NE(text.find("One Hundred And Twenty only"), std::string::npos) << text;
    EXPECT_NE(text.find("Cheques to the bank"), std::string::npos) << text;
}

// Editing a stored deposit re-validates the whole box and replaces its posting.
TEST_P(CashBoxVoucherTest, EditedDepositReplacesItsPostingOrIsRefused) {
    // Day 1: the deposit of 100 and 100 collected (box 200); day 20: 170 drawn (box 30).
    AddVoucher({3, 1, 20260301, 7, 0, "100", "0"});
    // The deposit of 100 and the 100 collected on day 1 give 200; the draw of 170 on day 20 leaves
    // 30.
    AddVoucher({0, 1, 20260301, 7, 0, "100", "0"});
    AddVoucher({4, 1, 20260320, 7, 0, "0", "170"});
    bool posted = false;
    h->Run([&] {
        // Posts the same sums to Cash_ledger: 200 in on day 1 and 170 out on day 20.
        posted = UpdateCashLedger(20260301, Mo("200"), Money()) && UpdateCashLedger(20260320, Money(), Mo("170"));
    });
    ASSERT_TRUE(posted);

    TCashDeposit* f = Deposit(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xBalance->Caption().en, "200");
    // 60 instead of 100 gives 160 on day 1 and -10 after day 20's draw, hence the later-day
    // refusal; the voucher and the ledger stay as they were.
    h->Type(*f->xAmount, "60");
    h->Key(*f, "F12");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{kLaterDay});
    EXPECT_EQ(Amount("SELECT Credits FROM Vouchers WHERE Voucher_type = 3"), Mo("100"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 3"), Mo("200"));

    // 150 gives 250 on day 1 and 80 after the draw; the ledger's debits go from 200 to 250, and
    // the draw's 170 is untouched.
    h->Type(*f->xAmount, "150");
    h->Key(*f, "F12");
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
    EXPECT_EQ(Amount("SELECT Credits FROM Vouchers WHERE Voucher_type = 3"), Mo("150"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 3"), Mo("250"));
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cash_ledger WHERE Month_id = 3"), Mo("170"));
    EXPECT_EQ(f->xBalance->Caption().en, "250");
}

// Vouchers that must not change here: a cancelled one, a transfer half.
TEST_P(CashBoxVoucherTest, CancelledAndTransferVouchersAreNotChanged) {
    // The eighth field marks this deposit cancelled; the next voucher is a transfer half by its
    // last field.
    AddVoucher({3, 1, 20260314, 7, 0, "100", "0", 1});
    AddVoucher({3, 2, 20260314, 7, 0, "40", "0", 0, 0, 0, 0, 1});
    const std::string before = Written();
    TCashDeposit* f = Deposit(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xDeletedStatus->Caption().en, "This record is deleted.");
    EXPECT_FALSE(f->DataPanel->Enabled());
    // The disabled panel is bypassed by editing the dataset directly; saving is still refused.
    h->Run([&] {
        f->db->edit();
        (*f->db)["Credits"].setValue(Mo("90"));
    });
    h->Key(*f, "F12");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"This record is deleted."});

    f = Deposit(2);
    EXPECT_TRUE(f->DataPanel->Enabled());
    h->Type(*f->xAmount, "90");
    h->Key(*f, "F12");
    EXPECT_EQ(h->Messages(),
              std::vector<std::string>{"This voucher is part of a cash transfer and is not changed here."});
    EXPECT_EQ(Written(), before);
}

// The same cashier drawing from two browsers at once: the box holds one of the draws only.
TEST_P(CashBoxVoucherTest, TwoDrawsAtOnceNeverEmptyTheBoxTwice) {
    AddVoucher({3, 1, 20260314, 7, 0, "150", "0"});
    // A second session of the same user 7.
    auto second = OtherSession(7);
    TCashDraw* a = Draw();
    second->Run([] { ShowCashDraw(0); });
    TCashDraw* b = second->Window<TCashDraw>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    h->Type(*a->xAmount, "100");
    second->Type(*b->xAmount, "100");
    // Both saves run at once, but only one draw of 100 fits in a box of 150. Exactly one refusal
    // is said across the two sessions, and a single draw is stored and posted.
    std::thread ta([&] { h->Click(*a->btnSave_db); });
    std::thread tb([&] { second->Click(*b->btnSave_db); });
    ta.join();
    tb.join();
    std::vector<std::string> said = h->Messages();
    for (const std::string& m : second->Messages()) said.push_back(m);
    EXPECT_EQ(said, std::vector<std::string>{kAtDate});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 4"), 1);
    EXPECT_EQ(Amount("SELECT SUM(Debits) FROM Vouchers"), Mo("100"));
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cash_ledger WHERE Month_id = 3"), Mo("100"));
}

// Back at the window, the voucher and the box balance are read again.
TEST_P(CashBoxVoucherTest, ComingBackToTheWindowRefreshesTheBox) {
    AddVoucher({3, 1, 20260314, 7, 0, "100", "0"});
    TCashDeposit* f = Deposit(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xBalance->Caption().en, "100");
    // Added while the deposit form is open; opening and closing another form returns to f, which
    // then shows 150.
    AddVoucher({0, 1, 20260314, 7, 0, "50", "0"});  // another cashier's session took a payment
    TCashDraw* other = Draw();
    ASSERT_NE(other, nullptr);
    h->Click(*other->btnClose);
    EXPECT_EQ(f->xBalance->Caption().en, "150");
}

TEST_P(CashBoxVoucherTest, CancelOfANewVoucherClosesTheFormWithoutWriting) {
    const std::string before = Written();
    TCashDeposit* f = Deposit();
    ASSERT_NE(f, nullptr);
    h->Type(*f->xAmount, "75");
    // Ctrl+Z on a new voucher closes the form, and the 75 typed leaves no row.
    h->Key(*f, "z", {.ctrl = true});
    EXPECT_EQ(h->Window<TCashDeposit>(), nullptr);
    EXPECT_EQ(Written(), before);
}

TEST_P(CashBoxVoucherTest, RightsAreAskedForOpeningAddingAndEditing) {
    AddVoucher({3, 1, 20260314, 7, 0, "100", "0"});
    TzSecUsersFormPreviliges right;
    right.ScreenKey = "Cash_Deposit";
    right.CanOperate = true;  // may open, neither add nor edit
    M().UserRightsArray.push_back(right);

    // A new voucher needs the Add right: it is refused with a message and no window opens.
    EXPECT_EQ(Deposit(), nullptr);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"You do not have permission to do this task"});

    TCashDeposit* f = Deposit(1);
    ASSERT_NE(f, nullptr);
    h->Type(*f->xAmount, "90");
    // Typing into a stored voucher needs the Edit right: it is refused, and the dataset stays in
    // Browse.
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"You do not have permission to do this task"});
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    h->Click(*f->btnClose);

    // Without the Open right nothing opens and nothing is said.
    M().UserRightsArray.back().CanOperate = false;
    EXPECT_EQ(Deposit(1), nullptr);
    EXPECT_TRUE(h->Messages().empty());

    // Nobody logged in: the form closes itself at once.
    M().UserRightsArray.clear();
    M().UserInfo.User_id = 0;
    EXPECT_EQ(Deposit(1), nullptr);
}

// F10 saves a new voucher and prints it with the template of its kind, in either language.
TEST_P(CashBoxVoucherTest, EveryKindPrintsItsOwnVoucher) {
    // 900 is collected in cash, by cheque and by card, so each draw kind has enough for 125.
    AddVoucher({0, 1, 20260314, 7, 0, "900", "0"});
    AddVoucher({0, 2, 20260314, 7, 1, "900", "0"});
    AddVoucher({0, 3, 20260314, 7, 2, "900", "0"});
    struct Case {
        std::function<void(int)> opener;
        const char* english;
        const char* arabic;
    };
    const Case cases[] = {
        {ShowCashDeposit, "Cash deposit", "إيداع نقدي بالصندوق"},
        {ShowCashDraw, "Cash draw", "سحب نقدي من الصندوق"},
        {ShowChequeDraw, "Cheque draw", "سند سحب شيكات"},
        {ShowCreditCardDraw, "Credit Card draw", "سند سحب كارت إئتمان"},
    };
    // PDFs are kept between cases; the new one is the path not yet in seen.
    std::set<fs::path> seen;
    for (bool arabic : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.english) + (arabic ? " (Arabic)" : ""));
            M().SetRTL(arabic);
            TCashBoxVoucher* f = Open<TCashBoxVoucher>(c.opener);
            ASSERT_NE(f, nullptr);
            h->Type(*f->xAmount, "125");
            h->Key(*f, "F10");
            ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
            std::vector<fs::path> fresh;
            for (const fs::path& p : CachePdfs())
                if (seen.insert(p).second) fresh.push_back(p);
            ASSERT_EQ(fresh.size(), 1u);
            const std::string text = PdfText(fresh[0]);
            if (arabic) {
                // Spaces and line breaks are removed from both texts because the extracted Arabic
                // text is split apart.
                std::string plain;
                for (char ch : text)
                    if (ch != ' ' && ch != '\n') plain += ch;
                std::string heading;
                for (const char* p = c.arabic; *p; ++p)
                    if (*p != ' ') heading += *p;
                EXPECT_NE(plain.find(heading), std::string::npos) << text;
            } else {
                EXPECT_NE(text.find(c.english), std::string::npos) << text;
                EXPECT_NE(text.find("One Hundred And Twenty Five only"), std::string::npos) << text;
            }
            // Cheque and card draws close themselves after saving; the other kinds are closed
            // here.
            if (h->Window<TCashBoxVoucher>()) h->Click(*f->btnClose);
        }
}

}  // namespace
