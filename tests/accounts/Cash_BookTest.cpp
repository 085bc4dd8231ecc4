#include "accounts/Cash_Book.h"

#include <gtest/gtest.h>

#include "accounts/Cash_Book_Day.h"
#include "accounts/Cash_Box_Voucher.h"
#include "core/Screen_Openers.h"
#include "platform/os/Prompt.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Menus.h"
#include "platform/web/StdControls.h"
#include "tests/accounts/CashFormFixture.h"
#include "tests/restaurant/DbFaults.h"

namespace {

using accountstest::Mo;

TEST(CashBookFigure, WholeAmountsWithThousandsAndNothingForZero) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"0", ""},           {"0.4", ""},       {"7500.6", "7,501"},
                 {"999", "999"},      {"1000", "1,000"}, {"1234567.25", "1,234,567"},
                 {"-1500", "-1,500"}, {"-0.2", ""},      {"2250.5", "2,250"},
                 {"2251.5", "2,252"}};
    for (const auto& c : cases) EXPECT_EQ(CashBookFigure(Mo(c.value)), c.shown) << c.value;
}

// Two users' vouchers around 14 March 2026: cashier 7 and manager 8 (the fixture's user is 7).
class CashBookTest : public accountstest::CashFormTest {
protected:
    void SetUp() override {
        CashFormTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(5, "Sami");
        const int before = 20260313, day = 20260314;
        // Before the day: cash 1000 (7) and 500 (8), cheques 300 (7), cards 200 (8), a cancelled 999.
        AddVoucher({3, 1, before, 7, 0, "1000", "0"});
        AddVoucher({3, 2, before, 8, 0, "500", "0"});
        AddVoucher({0, 1, before, 7, 1, "300", "0", 0, 5});
        AddVoucher({0, 2, before, 8, 2, "200", "0", 0, 5});
        AddVoucher({3, 3, before, 7, 0, "999", "0", 1});
        // The day: cash in 7500.6 (7) and 40 (8), cash out 250 (7), a cheque draw 100 (7),
        // a card draw 50 (8), a cancelled cash voucher of 7, a later day's voucher.
        AddVoucher({0, 3, day, 7, 0, "7500.6", "0", 0, 5, 1});
        AddVoucher({3, 4, day, 8, 0, "40", "0"});
        AddVoucher({4, 1, day, 7, 0, "0", "250"});
        AddVoucher({9, 1, day, 7, 1, "0", "100"});
        AddVoucher({10, 1, day, 8, 2, "0", "50"});
        AddVoucher({3, 5, day, 7, 0, "70", "0", 1});
        AddVoucher({3, 6, 20260315, 7, 0, "5", "0"});
    }
    TCashBook* Open() {
        h->Run([] { ShowCashBook(); });
        return h->Window<TCashBook>();
    }
    std::vector<std::string> Listed(TCashBook& f) {
        std::vector<std::string> rows;
        for (int r = 0; r < f.db->recordCount(); ++r)
            rows.push_back(f.db->valueAt(r, "Voucher_type").toString() + "/" +
                           f.db->valueAt(r, "Voucher_id").toString());
        return rows;
    }
    // Figures by row, "|" between the columns cash, cheques, cards, total.
    std::string Row(TCashBook& f, int r) {
        std::string s;
        for (int c = 0; c < 4; ++c) s += (c ? "|" : "") + f.Figures[r][c]->Caption().en;
        return s;
    }
};
TORVANE_BOTH_ENGINES(CashBookTest);

TEST_P(CashBookTest, TotalsOfOneUserAndOfAllUsers) {
    using T = TCashBookTotals;
    h->Run([&] {
        const T mine = CashBookTotals(20260314, 7);
        EXPECT_EQ(mine.Prev[T::Cash], Mo("1000"));
        EXPECT_EQ(mine.Prev[T::Cheques], Mo("300"));
        EXPECT_EQ(mine.Prev[T::Cards], Mo("0"));
        EXPECT_EQ(mine.Credits[T::Cash], Mo("7500.6"));
        EXPECT_EQ(mine.Debits[T::Cash], Mo("250"));
        EXPECT_EQ(mine.Debits[T::Cheques], Mo("100"));
        EXPECT_EQ(mine.Current[T::Cash], Mo("8250.6"));
        EXPECT_EQ(mine.Current[T::Cheques], Mo("200"));
        EXPECT_EQ(mine.Current[T::Total], Mo("8450.6"));

        const T all = CashBookTotals(20260314, 0);
        EXPECT_EQ(all.Prev[T::Total], Mo("2000"));
        EXPECT_EQ(all.Credits[T::Total], Mo("7540.6"));
        EXPECT_EQ(all.Debits[T::Total], Mo("400"));
        EXPECT_EQ(all.Current[T::Cards], Mo("150"));
        EXPECT_EQ(all.Current[T::Total], Mo("9140.6"));
    });
}

TEST_P(CashBookTest, OpensOnTodayForTheUserAndSwitchesToAllUsers) {
    TCashBook* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->BookDate, 20260314);
    EXPECT_EQ(f->SelectedUser->Caption().en, "cashier");
    // Only the user's cash vouchers of the day, latest number first; the cancelled one too.
    EXPECT_EQ(Listed(*f), (std::vector<std::string>{"3/5", "0/3", "4/1"}));
    EXPECT_EQ(f->db->valueAt(1, "name_a").toString(), "Sami ع");
    EXPECT_EQ(f->db->valueAt(1, "VoucherTypeNameE").toString(), "Collecting slip");
    EXPECT_EQ(f->db->valueAt(0, "DeletedStatus").toString(), "Cancelled");
    EXPECT_EQ(f->db->valueAt(1, "DeletedStatus").toString(), "");
    EXPECT_EQ(Row(*f, 0), "1,000|300||1,300");
    EXPECT_EQ(Row(*f, 1), "7,501|||7,501");
    EXPECT_EQ(Row(*f, 2), "250|100||350");
    EXPECT_EQ(Row(*f, 3), "8,251|200||8,451");
    // The day header in each interface language (the server's own direction is left to right).
    EXPECT_EQ(f->DateName->Caption().en, "  Sat. 14 March, 2026");
    EXPECT_EQ(f->DateName->Caption().ar, "  السبت 14 مارس، 2026");
    // The cancelled voucher is current: it can be seen and printed, not cancelled again.
    EXPECT_TRUE(f->btnEdit->Enabled());
    EXPECT_FALSE(f->btnDel->Enabled());

    h->Click(*f->btnUser);
    auto items = f->Menu->Children();
    ASSERT_EQ(items.size(), 4u);  // all users, the line, cashier, manager (the group is left out)
    EXPECT_EQ(static_cast<web::MenuItem*>(items[0])->Caption().en, "All Users");
    h->Menu(*static_cast<web::MenuItem*>(items[0]));
    EXPECT_EQ(f->BookUser, 0);
    EXPECT_EQ(f->SelectedUser->Caption().en, "All Users");
    EXPECT_EQ(Listed(*f), (std::vector<std::string>{"3/5", "3/4", "0/3", "4/1"}));
    EXPECT_EQ(Row(*f, 3), "8,791|200|150|9,141");

    h->Click(*f->btnUser);
    h->Menu(*static_cast<web::MenuItem*>(f->Menu->Children()[3]));
    EXPECT_EQ(f->BookUser, 8);
    EXPECT_EQ(f->SelectedUser->Caption().en, "manager");
    EXPECT_EQ(Listed(*f), (std::vector<std::string>{"3/4"}));
}

// The book opened while the database cannot be reached loads its list, its totals and again at
// its first activation, each failing: the cashier is told once, in the session's language.
TEST_P(CashBookTest, OpenedDuringAnOutageItSaysSoOnce) {
    billtest::TDbFault fault(SessionDb(), *conn);
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        h->Run([&] { M().SetRTL(arabic); });
        fault.Arm(billtest::TFault::Unreachable, "", 0, 1000000);
        TCashBook* f = Open();
        EXPECT_TRUE(fault.Fired());
        EXPECT_EQ(h->Messages(),
                  std::vector<std::string>{
                      arabic ? "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه "
                               "العملية. البيانات المدخلة باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ."
                             : "The connection to the database was lost or cannot be made at the moment; nothing of "
                               "this action was saved. What you typed is kept: please try again in a few seconds."});
        fault.Disarm();
        ASSERT_NE(f, nullptr);
        h->Click(*f->btnClose);
    }
}

TEST_P(CashBookTest, DaysStepByTheCalendar) {
    TCashBook* f = Open();
    ASSERT_NE(f, nullptr);
    h->Click(*f->btnNext);
    EXPECT_EQ(f->BookDate, 20260315);
    EXPECT_EQ(Listed(*f), (std::vector<std::string>{"3/6"}));
    EXPECT_EQ(Row(*f, 0), "8,251|200||8,451");  // yesterday's closing is today's opening

    // A day without cash vouchers: nothing to edit, cancel or print, the totals still shown.
    f->BookDate = 20260301;
    h->Click(*f->btnPrior);
    EXPECT_EQ(f->BookDate, 20260228);
    EXPECT_TRUE(Listed(*f).empty());
    EXPECT_FALSE(f->btnEdit->Enabled());
    EXPECT_FALSE(f->btnDel->Enabled());
    EXPECT_FALSE(f->btnPrint->Enabled());
    EXPECT_EQ(Row(*f, 3), "|||");
    f->BookDate = 20241231;
    h->Click(*f->btnNext);
    EXPECT_EQ(f->BookDate, 20250101);
}

TEST_P(CashBookTest, CancellingAVoucherChangesTheTotalsAtOnce) {
    TCashBook* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->db->locate("Voucher_id", 1));  // the draw of 250
    ASSERT_TRUE(f->btnDel->Enabled());
    h->Click(*f->btnDel);
    ASSERT_TRUE(h->PendingPrompt());
    h->Answer(os::kAnswerYes);
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 4 AND Voucher_id = 1"), 1);
    EXPECT_EQ(Row(*f, 2), "|100||100");
    EXPECT_EQ(Row(*f, 3), "8,501|200||8,701");

    // A collecting voucher with a negative bill number is refused before any question.
    conn->execute("UPDATE Vouchers SET Bill_id = -4 WHERE Voucher_type = 0 AND Voucher_id = 3");
    h->Run([&] { f->LoadCashBookDay(); });
    ASSERT_TRUE(f->db->locate("Voucher_id", 3));
    h->Click(*f->btnDel);
    EXPECT_FALSE(h->PendingPrompt());
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Can''t delete the voucher."});
    EXPECT_EQ(Int("SELECT Deleted FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 3"), 0);

    // Without the "Delete" right nothing happens and nothing is said.
    conn->execute("UPDATE Vouchers SET Bill_id = 1 WHERE Voucher_type = 0 AND Voucher_id = 3");
    Rights("Voucher_Collect", true, true, true, false);
    h->Run([&] { f->LoadCashBookDay(); });
    ASSERT_TRUE(f->db->locate("Voucher_id", 3));
    h->Click(*f->btnDel);
    EXPECT_FALSE(h->PendingPrompt());
    EXPECT_TRUE(h->Messages().empty());
}

TEST_P(CashBookTest, EditAndNewVouchersOpenTheirFormsByRight) {
    AddBill(1, 3, "7500.6", 5);
    RegisterVoucherForms();
    TCashBook* f = Open();
    ASSERT_NE(f, nullptr);

    ASSERT_TRUE(f->db->locate("Voucher_id", 3));  // collecting voucher 3 of bill 1
    h->DblClick(*f->G);
    auto* v = h->Window<TVoucherCollect>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->VoucherId, 3);
    h->Click(*v->btnClose);

    // A new deposit opens inserting; without the "Add" right the book says so.
    h->Click(*f->BtnDeposit);
    auto* deposit = h->Window<TCashDeposit>();
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->db->state(), db::DataSetState::Insert);
    h->Click(*deposit->btnClose);
    ASSERT_EQ(h->Window<TCashDeposit>(), nullptr);
    Rights("Cash_Deposit", true, false, true, true);
    h->Click(*f->BtnDeposit);
    EXPECT_EQ(h->Window<TCashDeposit>(), nullptr);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"You do not have permission to do this task"});

    // A listed draw opens in its own form.
    ASSERT_TRUE(f->db->locate("Voucher_id", 1));
    h->Click(*f->btnEdit);
    auto* draw = h->Window<TCashDraw>();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ((*draw->db)["Voucher_id"].asInteger(), 1);
    h->Click(*draw->btnClose);

    // Without the "Edit" right the voucher does not open, silently.
    Rights("Voucher_Collect", true, true, false, true);
    ASSERT_TRUE(f->db->locate("Voucher_id", 3));
    h->Key(*f->G, "Enter");
    EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_P(CashBookTest, OpenedFromItsMenuItemOnlyWithTheRight) {
    RegisterScreenOpener("Cash_Book", ShowCashBook);
    Rights("Cash_Book", false, true, true, true);
    h->Run([] { OpenScreen("Cash_Book"); });
    EXPECT_EQ(h->Window<TCashBook>(), nullptr);
    M().UserRightsArray.clear();
    h->Run([] { OpenScreen("Cash_Book"); });
    EXPECT_NE(h->Window<TCashBook>(), nullptr);
}

TEST_P(CashBookTest, PrintsTheDayWithItsFigures) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        M().SetRTL(arabic);
        TCashBook* f = Open();
        ASSERT_NE(f, nullptr);
        h->Click(*f->btnPrint);
        ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
        const std::string text = PrintedText(arabic ? "CashBook.pdf" : "CashBook_e.pdf");
        EXPECT_NE(text.find(arabic ? "يومية الصندوق" : "Cash book"), std::string::npos) << text;
        EXPECT_NE(text.find("7,500.60"), std::string::npos) << text;
        EXPECT_NE(text.find("8,451"), std::string::npos) << text;
        EXPECT_NE(text.find("cashier"), std::string::npos) << text;
        EXPECT_NE(text.find(arabic ? "ملغي" : "Cancelled"), std::string::npos) << text;
        // The day header in the session's language (pdftotext splits Arabic words apart).
        if (arabic) EXPECT_EQ(text.find("March"), std::string::npos) << text;
        else EXPECT_NE(text.find("Sat. 14 March, 2026"), std::string::npos) << text;
        h->Click(*f->btnClose);
        EXPECT_EQ(h->Window<TCashBook>(), nullptr);
    }
}

}  // namespace
