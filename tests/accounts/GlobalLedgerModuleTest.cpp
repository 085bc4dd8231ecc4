/*
 * Checks the ledger module's arithmetic and rules against a live database. Two pure helpers net a
 * debit and credit pair and format a balance as text. Monthly postings to the customer and cash
 * ledgers are checked to carry into every later month and across years. The cash, cheque and card
 * balances are totalled per user and for all users. ValidateCashLedger must refuse any voucher
 * change that takes a cash box below zero on its day or a later one. DeleteVoucher's cancelling
 * must reverse the postings and recompute bill and order dues. Failure tests throw a DbError from
 * the session's statement recorder mid-write, and then require unchanged tables, one generic
 * message box and the details in the error log.
 */
#include "accounts/GlobalLedgerModule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "accounts/Voucher_Collect.h"
#include "core/Voucher_Openers.h"
#include "platform/db/DbError.h"
#include "platform/os/Prompt.h"
#include "platform/web/ErrorLog.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

using accountstest::LedgerDbTest;
using accountstest::Mo;
using db::Money;

TEST(LedgerTexts, NettingAndBalanceText) {
    struct Case {
        const char *debits, *credits, *debit, *credit;
    };
    // Netting subtracts credits from debits and puts the result on one side: 10 − 4 gives debit 6;
    // 5 − 5 gives 0 on both sides; −3 − 0 gives credit 3; 0.0001 − 0.0003 gives credit 0.0002.
    for (const Case& c : {Case{"10", "4", "6", "0"}, Case{"4", "10", "0", "6"}, Case{"5", "5", "0", "0"},
                          Case{"-3", "0", "0", "3"}, Case{"0.0001", "0.0003", "0", "0.0002"}}) {
        Money d, cr;
        NetDebitCredit(Mo(c.debits), Mo(c.credits), d, cr);
        EXPECT_EQ(d, Mo(c.debit)) << c.debits << " " << c.credits;
        EXPECT_EQ(cr, Mo(c.credit)) << c.debits << " " << c.credits;
    }
    // t starts non-empty to show that a zero balance clears the text instead of leaving it
    // unchanged.
    std::string t = "x";
    BalanceText(t, Money());
    EXPECT_EQ(t, "");
    // A negative balance is written as its magnitude with "Creditor", and a positive one with
    // "Debitor".
    BalanceText(t, Mo("-3"));
    EXPECT_EQ(t, "3 Creditor");
    BalanceText(t, Mo("12.5"));
    EXPECT_EQ(t, "12.5 Debitor");
}

class LedgerPostingTest : public LedgerDbTest {
protected:
    // Expected start, movement and end amounts of one ledger row, as decimal strings in debit and
    // credit pairs.
    struct Row {
        const char *sd, *sc, *td, *tc, *ed, *ec;
    };
    // Exactly one row must match the condition; each amount is rounded to four places before it is
    // compared.
    void ExpectRow(const std::string& table, const std::string& where, const Row& r) {
        auto rs = conn->query(
            "SELECT Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, End_credits "
            "FROM " +
            table + " WHERE " + where);
        ASSERT_EQ(rs.rows.size(), 1u) << table << " " << where;
        const char* want[] = {r.sd, r.sc, r.td, r.tc, r.ed, r.ec};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rs.rows[0][i].toMoney().rounded(4), Mo(want[i])) << table << " " << where << " column " << i;
    }
    // Both helpers post inside the harness and return the routine's success flag, so a test can
    // check refusals and failures.
    bool Cust(int cust, int date, const char* debit, const char* credit) {
        bool ok = false;
        h->Run([&] { ok = UpdateCustLedger(cust, date, Mo(debit), Mo(credit)); });
        return ok;
    }
    bool Cash(int date, const char* debit, const char* credit) {
        bool ok = false;
        h->Run([&] { ok = UpdateCashLedger(date, Mo(debit), Mo(credit)); });
        return ok;
    }
};
TORVANE_BOTH_ENGINES(LedgerPostingTest);

TEST_P(LedgerPostingTest, FirstPostingCarryIntoLaterMonthsAndReversal) {
    AddCustomer(5, "Sami");
    // First posting of a customer without rows.
    ASSERT_TRUE(Cust(5, 20260310, "0", "40"));
    // A customer's first posting creates the month's row with a zero start, and the same credit is
    // written to the Customers totals.
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Year_id = 2026 AND Month_id = 3", {"0", "0", "0", "40", "0", "40"});
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 5"), Mo("40"));
    EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 5"), Mo("0"));

    // A later month starts from the latest earlier month's balance.
    ASSERT_TRUE(Cust(5, 20260502, "100", "0"));
    // May starts from March's end (credit 40), and the debit of 100 ends it at debit 60. No row is
    // made for April; the count at the end shows three rows for the customer.
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 5", {"0", "40", "100", "0", "60", "0"});
    EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 5"), Mo("60"));

    // A posting into an earlier month moves every later month by the same amounts.
    ASSERT_TRUE(Cust(5, 20260215, "70", "0"));
    // Posting debit 70 into February changes March to start at debit 70 and end at 70 − 40 = 30,
    // and May to start at 30 and end at 130.
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 2", {"0", "0", "70", "0", "70", "0"});
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 3", {"70", "0", "0", "40", "30", "0"});
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 5", {"30", "0", "100", "0", "130", "0"});
    EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 5"), Mo("130"));

    // The same call with negated amounts undoes it; the month row stays.
    ASSERT_TRUE(Cust(5, 20260215, "-70", "0"));
    // Posting debit −70 into February returns every month to its earlier amounts, but February's
    // row stays, with all amounts zero.
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 2", {"0", "0", "0", "0", "0", "0"});
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 3", {"0", "0", "0", "40", "0", "40"});
    ExpectRow("Cust_ledger", "Cust_id = 5 AND Month_id = 5", {"0", "40", "100", "0", "60", "0"});
    EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 5"), Mo("60"));

    // Other customers' ledgers are untouched; the walk-in customer 0 has a ledger of its own.
    ASSERT_TRUE(Cust(0, 20260310, "0", "12.25"));
    ExpectRow("Cust_ledger", "Cust_id = 0", {"0", "0", "0", "12.25", "0", "12.25"});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Cust_ledger WHERE Cust_id = 5"), 3);
}

TEST_P(LedgerPostingTest, SessionPostingForDeletedBillsIsLogged) {
    AddCustomer(5, "Sami");
    RegisterVoucherForms();
    bool ok = false;
    // A debit of −35 ends up as 35 on the credit side. The call also appends a line with its
    // arguments and the session's day to Torvane.LOG in the test directory.
    h->Run([&] { ok = DoUpdateCustLedger(Mo("5"), 20260310, Mo("-35"), Money()); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(Amount("SELECT End_credits FROM Cust_ledger WHERE Cust_id = 5"), Mo("35"));
    std::ifstream log(dir.str() + "/Torvane.LOG");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DoUpdateCustLedger (5, 10-03-2026, -35, 0):14-03-2026"), std::string::npos) << text;
}

TEST_P(LedgerPostingTest, CashLedgerCarriesAcrossYears) {
    // Cash postings carry across the year's end: December 2025's debit of 20 becomes March 2026's
    // start.
    ASSERT_TRUE(Cash(20251220, "20", "0"));
    ASSERT_TRUE(Cash(20260310, "0", "5"));
    ExpectRow("Cash_ledger", "Year_id = 2026 AND Month_id = 3", {"20", "0", "0", "5", "15", "0"});
    ASSERT_TRUE(Cash(20251105, "0", "50"));
    // A credit of 50 in November moves December to start at credit 50 and end at credit 30. March
    // then starts at credit 30 and ends at 30 + 5 = 35.
    ExpectRow("Cash_ledger", "Year_id = 2025 AND Month_id = 12", {"0", "50", "20", "0", "0", "30"});
    ExpectRow("Cash_ledger", "Year_id = 2026 AND Month_id = 3", {"0", "30", "0", "5", "0", "35"});
}

TEST_P(LedgerPostingTest, AFailedPostingWritesNothingAndSaysWhy) {
    ASSERT_TRUE(Cust(5, 20260310, "0", "40"));
    ASSERT_TRUE(Cust(5, 20260502, "10", "0"));
    // The May row means that a March posting must also update a later month, so the carry
    // statement is certain to run.
    const std::string before = Dump("Cust_ledger", "Cust_id, Year_id, Month_id");
    // The carry into later months fails after the month row was written.
    SessionDb().setStatementRecorder([](const std::string& sql) {
        if (sql.find("Set Start_debits") != std::string::npos) throw db::DbError("disk full");
    });
    std::vector<std::string> log;
    web::SetErrorLogger([&](const std::string& l) { log.push_back(l); });
    EXPECT_FALSE(Cust(5, 20260301, "0", "7"));
    // Both hooks are cleared before the checks, so the dump and later tests run without the
    // injected failure.
    web::SetErrorLogger(nullptr);
    SessionDb().setStatementRecorder({});
    // An identical dump shows that the month row written before the failure was rolled back as
    // well.
    EXPECT_EQ(Dump("Cust_ledger", "Cust_id, Year_id, Month_id"), before);
    ASSERT_EQ(h->Messages().size(), 1u);
    // The box shows the project's text; the routine and the engine's own words go to the log.
    EXPECT_EQ(h->Messages()[0], "The database could not carry out this action. The details are in the server's log.");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("UpdateCustLedger: disk full"), std::string::npos) << log[0];
}

// ---- box balances and the cash validation ---------------------------------------------

class CashBoxTest : public LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        // User 7: deposit 100 on the 10th, draw 50 on the 12th (cash); user 8: deposit 30 on the 11th.
        AddVoucher({3, 1, 20260310, 7, 0, "100", "0"});
        AddVoucher({4, 1, 20260312, 7, 0, "0", "50"});
        AddVoucher({3, 2, 20260311, 8, 0, "30", "0"});
        // Not in the cash box: cancelled, a cheque, a card, an adjustment type.
        AddVoucher({3, 3, 20260310, 7, 0, "1000", "0", 1});
        AddVoucher({0, 1, 20260310, 7, 1, "25", "0"});
        AddVoucher({0, 2, 20260311, 7, 2, "60", "0"});
        AddVoucher({9, 1, 20260312, 7, 1, "0", "5"});
        AddVoucher({10, 1, 20260312, 7, 2, "0", "15"});
        AddVoucher({2, 1, 20260310, 7, 0, "999", "0"});
    }
};
TORVANE_BOTH_ENGINES(CashBoxTest);

TEST_P(CashBoxTest, BoxBalances) {
    h->Run([&] {
        // User 7 has 100 on the 10th and 100 − 50 = 50 on the 12th. User 0 stands for all users:
        // 100 − 50 + 30 = 80. The 1000 and 999 are not counted.
        EXPECT_EQ(CashBalanceAt(7, 20260310), Mo("100"));
        EXPECT_EQ(CashBalanceAt(7, 20260312), Mo("50"));
        EXPECT_EQ(CashBalanceAt(0, 20260312), Mo("80"));
        // The Before forms leave out the given day: 100 for user 7 before the 12th, and 130 for
        // all users (−1). Before the 11th, only the 10th's 100 is counted.
        EXPECT_EQ(CashBalanceBefore(20260312, 7), Mo("100"));
        EXPECT_EQ(CashBalanceBefore(20260312, -1), Mo("130"));
        EXPECT_EQ(CashBalanceBeforeAll(20260311), Mo("100"));
        Money c, d;
        // Day totals return incoming money in the first output and outgoing money in the second:
        // the 12th's draw of 50 appears in d.
        CashDayTotals(20260312, c, d);
        EXPECT_EQ(c, Mo("0"));
        EXPECT_EQ(d, Mo("50"));
        CashDayTotalsForUser(20260311, 7, c, d);
        EXPECT_EQ(c, Mo("0"));
        CashDayTotalsForUser(20260311, 8, c, d);
        EXPECT_EQ(c, Mo("30"));
        // User 7's cheques: 25 − 5 = 20 on the 12th, and 25 before it. User 7's cards: 60 − 15 =
        // 45 on the 12th. Before the 11th no card voucher is counted, because the 60 is dated on
        // the 11th itself.
        EXPECT_EQ(ChequeBalanceAtForUser(20260312, 7), Mo("20"));
        EXPECT_EQ(ChequeBalanceBeforeForUser(20260312, 7), Mo("25"));
        EXPECT_EQ(ChequeBalanceBefore(20260310), Mo("0"));
        EXPECT_EQ(ChequeBalanceAtForUser(20260312, 8), Mo("0"));  // ForUser always filters
        ChequeDayTotals(20260312, c, d);
        EXPECT_EQ(d, Mo("5"));
        EXPECT_EQ(CardBalanceAtForUser(20260312, 7), Mo("45"));
        EXPECT_EQ(CardBalanceBefore(20260312), Mo("60"));
        EXPECT_EQ(CardBalanceBeforeForUser(20260311, 7), Mo("0"));
        CardDayTotalsForUser(20260312, 7, c, d);
        EXPECT_EQ(d, Mo("15"));
        CardDayTotals(20260311, c, d);
        EXPECT_EQ(c, Mo("60"));
        ChequeDayTotalsForUser(20260310, 7, c, d);
        EXPECT_EQ(c, Mo("25"));
    });
}

// A newDate of 0 means the voucher is being removed, and an oldDate of 0 means it is new; message
// picks which refusal is expected.
struct ValidationCase {
    const char* what;
    int user, newDate, oldDate;
    const char *newAmount, *oldAmount;
    int type;
    int message;  // 0 accepted, 1 or 2 the refusal
};

TEST_P(CashBoxTest, ValidationKeepsTheCashBoxAtOrAboveZero) {
    // User 7's box: 100 from the 10th and 50 from the 12th onward. Drawing 120 on the 10th fails
    // that day (−20). Drawing 80 passes the 10th (20) but fails on the 12th (−30). Growing the
    // 12th's draw to 101 leaves −1. Cancelling or moving the deposit leaves the 12th's draw at
    // −50. For all users (0), the joint 80 allows a draw of exactly 80.
    const ValidationCase cases[] = {
        {"new draw above the day's balance", 7, 20260310, 0, "120", "0", 4, 1},
        {"new draw that a later draw drives below zero", 7, 20260310, 0, "80", "0", 4, 2},
        {"new draw that fits every later day", 7, 20260310, 0, "40", "0", 4, 0},
        {"new outlay before any money came in", 7, 20260309, 0, "5", "0", 1, 1},
        {"new deposit never walks later days", 7, 20260309, 0, "5", "0", 3, 0},
        {"new collecting of another user's box", 8, 20260312, 0, "1", "0", 0, 0},
        {"draw moved from the 12th to the 20th with a larger amount", 7, 20260320, 20260312, "120", "50", 4, 2},
        {"draw moved from the 12th to the 20th, amount fits", 7, 20260320, 20260312, "100", "50", 4, 0},
        {"draw moved earlier to the 10th", 7, 20260310, 20260312, "50", "50", 4, 0},
        {"draw grown within its day", 7, 20260312, 20260312, "101", "50", 4, 1},
        {"draw shrunk within its day", 7, 20260312, 20260312, "10", "50", 4, 0},
        {"unchanged voucher", 7, 20260312, 20260312, "50", "50", 4, 0},
        {"deposit cancelled while a later draw needs it", 7, 0, 20260310, "0", "100", 3, 2},
        {"draw cancelled", 7, 0, 20260312, "0", "50", 4, 0},
        {"deposit moved after the draw that needs it", 7, 20260313, 20260310, "100", "100", 3, 2},
        {"all users: draw within the joint box", 0, 20260312, 0, "80", "0", 4, 0},
        {"all users: draw above the joint box", 0, 20260312, 0, "81", "0", 4, 1},
        {"nothing in the cash box before or after", 7, 0, 0, "5", "5", 4, 0},
    };
    const std::string msg1 = "This procedure can not be completed. cash ledger will be less than zero";
    const std::string msg2 = msg1 + " on one of the future days";
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice: without messages, where nothing may be shown, and with messages,
        // where a refusal must show exactly one of the two texts.
        bool quiet = false, shown = false;
        h->Run([&] {
            quiet = ValidateCashLedger(c.user, c.newDate, c.oldDate, Mo(c.newAmount), Mo(c.oldAmount), c.type, false);
        });
        EXPECT_EQ(quiet, c.message == 0);
        EXPECT_TRUE(h->Messages().empty());
        h->Run([&] {
            shown = ValidateCashLedger(c.user, c.newDate, c.oldDate, Mo(c.newAmount), Mo(c.oldAmount), c.type, true);
        });
        if (c.message == 0) {
            EXPECT_TRUE(shown);
            EXPECT_TRUE(h->Messages().empty());
        } else {
            ASSERT_EQ(h->Messages().size(), 1u);
            EXPECT_EQ(h->Messages()[0], c.message == 1 ? msg1 : msg2);
        }
    }
    h->Run([&] {
        // Types 9 and 10 are refused, even with messages on, and nothing is shown.
        EXPECT_FALSE(ValidateCashLedger(7, 20260310, 0, Mo("1"), Money(), 9, true));
        EXPECT_FALSE(ValidateCashLedger(7, 20260310, 0, Mo("1"), Money(), 10, true));
    });
    EXPECT_TRUE(h->Messages().empty());
}

// A day whose cash vouchers were all cancelled keeps a row of zeros in the boxes' day totals;
// the walk of later days passes it by, as it passes by any day without vouchers. User 9's box
// is below zero on the 12th; moving the draw of the 11th to the 13th is judged with the deposit
// of the 15th, not on the emptied 13th.
TEST_P(CashBoxTest, TheWalkOfLaterDaysSkipsDaysWhoseVouchersWentAway) {
    // User 9: +100 on the 10th, −60 on the 11th, −50 on the 12th, +5 on the 13th (then cancelled)
    // and +100 on the 15th.
    AddVoucher({3, 20, 20260310, 9, 0, "100", "0"});
    AddVoucher({4, 20, 20260311, 9, 0, "0", "60"});
    AddVoucher({4, 21, 20260312, 9, 0, "0", "50"});
    AddVoucher({3, 21, 20260313, 9, 0, "5", "0"});
    AddVoucher({3, 22, 20260315, 9, 0, "100", "0"});
    conn->execute("UPDATE Vouchers SET Deleted = 1 WHERE Voucher_type = 3 AND Voucher_id = 21");
    // With the draw of 60 on the 13th, the box on the 15th holds 100 − 50 − 60 + 100 = 90. With
    // 200, it holds −50, which is refused as a later-days failure.
    const ValidationCase cases[] = {
        {"draw moved onto the emptied day", 9, 20260313, 20260311, "60", "60", 4, 0},
        {"draw moved onto the emptied day, larger than the later deposit", 9, 20260313, 20260311, "200", "60", 4, 2},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        h->Run([&] {
            ok = ValidateCashLedger(c.user, c.newDate, c.oldDate, Mo(c.newAmount), Mo(c.oldAmount), c.type, false);
        });
        EXPECT_EQ(ok, c.message == 0);
    }
}

// ---- orders, cancelling vouchers ------------------------------------------------------

class VoucherCancelTest : public LedgerDbTest {
protected:
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(5, "Sami");
        AddBill(1, 3, "35", 5);
        // A collecting cash voucher of 35 for bill 1, posted as a save posts it.
        AddVoucher({0, 1, 20260314, 7, 0, "35", "0", 0, 5, 1});
        h->Run([&] {
            ASSERT_TRUE(UpdateCustLedger(5, 20260314, Money(), Mo("35")));
            ASSERT_TRUE(UpdateCashLedger(20260314, Mo("35"), Money()));
            RecalcBillCredits(1);
        });
    }
    // With confirm set, a pending yes/no prompt is answered with the given choice, which is Yes by
    // default.
    bool Cancel(int type, int id, bool confirm, int answer = os::kAnswerYes) {
        bool result = false;
        h->Run([&] { result = DeleteVoucher(type, id, confirm); });
        if (confirm && h->PendingPrompt()) h->Answer(answer);
        return result;
    }
};
TORVANE_BOTH_ENGINES(VoucherCancelTest);

TEST_P(VoucherCancelTest, CancellingReversesPostingsAndRecomputesTheBill) {
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("0"));
    // No: nothing changes.
    EXPECT_FALSE(Cancel(0, 1, true, os::kAnswerNo));
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 1"), 0);

    bool result = false;
    h->Run([&] { result = DeleteVoucher(0, 1, true); });
    auto prompt = h->PendingPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_NE(prompt->dump().find("Attempt to delete voucher (Collecting slip 1)."), std::string::npos);
    h->Answer(os::kAnswerYes);
    EXPECT_TRUE(result);

    // After Yes, the voucher is marked cancelled and the customer and cash postings of 35 are
    // reversed; recomputing the bill brings its credits back to 0 and its dues back to 35.
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 1"), 1);
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 5"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("35"));

    // A second cancel is refused quietly and touches no ledger.
    const std::string ledger = Dump("Cash_ledger", "Year_id, Month_id");
    // The voucher is already cancelled, so the second cancel returns false with no message and no
    // ledger write.
    EXPECT_FALSE(Cancel(0, 1, false));
    EXPECT_EQ(Dump("Cash_ledger", "Year_id, Month_id"), ledger);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_P(VoucherCancelTest, WalkInCustomerPostingIsReversedToo) {
    AddBill(2, 4, "10", 0);
    AddVoucher({0, 2, 20260314, 7, 0, "10", "0", 0, 0, 2});
    h->Run([&] {
        ASSERT_TRUE(UpdateCustLedger(0, 20260314, Money(), Mo("10")));
        ASSERT_TRUE(UpdateCashLedger(20260314, Mo("10"), Money()));
    });
    EXPECT_TRUE(Cancel(0, 2, false));
    // Only the walk-in voucher of 10 is reversed; the cash ledger keeps the 35 of the first
    // voucher.
    EXPECT_EQ(Amount("SELECT End_credits FROM Cust_ledger WHERE Cust_id = 0"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger"), Mo("35"));
}

TEST_P(VoucherCancelTest, RefusalsAndOrders) {
    // A cash draw the box cannot lose: cancelling the collecting voucher would leave -15.
    AddVoucher({4, 1, 20260315, 7, 0, "0", "20"});
    // The refusal uses the later-days wording, because the draw of the 15th is the day that falls
    // below zero.
    EXPECT_FALSE(Cancel(0, 1, false));
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_NE(h->Messages()[0].find("future days"), std::string::npos);
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 1"), 0);

    // Transfer halves are not cancelled as ordinary vouchers.
    AddVoucher({3, 5, 20260314, 7, 0, "10", "0", 0, 0, 0, 0, 1});
    EXPECT_FALSE(Cancel(3, 5, true));
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_NE(h->Messages()[0].find("cash transfer"), std::string::npos);
    EXPECT_FALSE(h->PendingPrompt());
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 3 AND Voucher_id = 5"), 0);

    // An unknown id is refused with its number in the message; id 0 and type 9 are refused as
    // well.
    EXPECT_FALSE(Cancel(0, 99, false));
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0], "Voucher number (99) not found.");
    EXPECT_FALSE(Cancel(0, 0, false));
    EXPECT_FALSE(Cancel(9, 1, false));

    // Orders: without vouchers dues are the total; a cancelled order voucher is recomputed.
    AddOrder(4, "80", 5);
    // An order without vouchers owes its whole total of 80. A cheque voucher of 30 tied to it
    // becomes its credits, and cancelling that voucher returns the dues to 80.
    h->Run([&] { RecalcOrderCosts(4); });
    EXPECT_EQ(Amount("SELECT Dues FROM Orders WHERE Order_id = 4"), Mo("80"));
    AddVoucher({0, 7, 20260314, 7, 1, "30", "0", 0, 5, 0, 4});
    h->Run([&] { RecalcOrderCosts(4); });
    EXPECT_EQ(Amount("SELECT Credits FROM Orders WHERE Order_id = 4"), Mo("30"));
    EXPECT_TRUE(Cancel(0, 7, false));
    EXPECT_EQ(Amount("SELECT Dues FROM Orders WHERE Order_id = 4"), Mo("80"));
}

TEST_P(VoucherCancelTest, AFaultInTheMiddleLeavesEverythingAsBefore) {
    // Each entry is a table name and its dump order, separated by '|'; all() joins the five dumps
    // into one comparable snapshot.
    const std::string tables[] = {"Vouchers|Voucher_type, Voucher_id", "Cust_ledger|Cust_id, Year_id, Month_id",
                                  "Cash_ledger|Year_id, Month_id", "Customers|Cust_id", "Bill|Bill_id"};
    auto all = [&] {
        std::string out;
        for (const std::string& t : tables) out += Dump(t.substr(0, t.find('|')), t.substr(t.find('|') + 1));
        return out;
    };
    const std::string before = all();
    // The customer ledger is already reversed when the cash ledger's write fails.
    SessionDb().setStatementRecorder([](const std::string& sql) {
        if (sql.find("Update Cash_ledger") != std::string::npos) throw db::DbError("connection lost");
    });
    EXPECT_FALSE(Cancel(0, 1, false));
    SessionDb().setStatementRecorder({});
    EXPECT_EQ(all(), before);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"The database could not carry out this action. The details are in the server's log."});
}

}  // namespace
