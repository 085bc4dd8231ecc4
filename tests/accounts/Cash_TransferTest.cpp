/*
 * Checks the cash-transfer entry form and the day list of transfers against a database seeded with
 * two cash vouchers for cashier 7. Each test opens the form through ShowNewCashTransfer and fills
 * the giving and receiving users through the general search picker, then types the amount and
 * clicks save. It then checks the CashTransfer row, the deposit and draw vouchers written under
 * one id, the boxes' balances and the messages shown. Refused or failing saves must leave Vouchers
 * and CashTransfer exactly as before, with the form still in insert state. The day list is opened
 * by name through the screen opener registry, printed, paged day by day and used to start new
 * transfers.
 */
#include "accounts/Cash_Transfer.h"

#include <gtest/gtest.h>

#include "accounts/GlobalLedgerModule.h"
#include "complib/T11_Dates.h"
#include "core/Screen_Openers.h"
#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "tests/accounts/CashFormFixture.h"

namespace {

using accountstest::Mo;

// Cashier 7 holds 150 in cash since the 10th of March 2026 and draws 40 of it on the 20th;
// the session's day is the 14th.
class CashTransferTest : public accountstest::CashFormTest {
protected:
    void SetUp() override {
        CashFormTest::SetUp();
        if (IsSkipped()) return;
        // The deposit of 150 on the 10th (type 3) and the draw of 40 on the 20th (type 4), both in
        // cash; the later draw is what makes large transfers on the 14th fail.
        AddVoucher({3, 1, 20260310, 7, 0, "150", "0"});
        AddVoucher({4, 1, 20260320, 7, 0, "0", "40"});
    }
    // The opener runs inside the harness, and the open window of the form type is returned, or
    // null, which each test asserts against.
    TNewCashTransfer* OpenNew() {
        h->Run([] { ShowNewCashTransfer(); });
        return h->Window<TNewCashTransfer>();
    }
    // Picks both users through the user picker, types the amount and saves.
    void Fill(TNewCashTransfer& f, int from, int to, const std::string& amount) {
        // The giving side is picked first and then the receiving side; a user of 0 leaves that
        // side empty, so the refusal for a missing user can be reached.
        for (auto [button, user] : {std::pair{f.xUser_ID_From, from}, std::pair{f.xUser_ID_To, to}}) {
            if (user == 0) continue;
            h->Click(*button);
            auto* search = h->Window<TGeneralSearch>();
            ASSERT_NE(search, nullptr);
            // Only users 7 and 8 can be picked: 7 is row 0 and any other id takes row 1.
            const int row = user == 7 ? 0 : 1;  // the users in number order; the group is not offered
            ASSERT_EQ(search->GValueList->RowCount(), 2);
            h->Choose(*search->GValueList, row);
            h->Click(*search->btnOk);
        }
        // The amount is typed after both pickers have closed, so the form's total is set last.
        h->Type(*f.xAmount, amount);
    }
    // Snapshot of every voucher, ordered by type and id, compared before and after a save that
    // must write nothing.
    std::string Vouchers() { return Dump("Vouchers", "Voucher_type, Voucher_id"); }
    int Transfers() { return Int("SELECT COUNT(*) FROM CashTransfer"); }
};
// Instantiates the parameterised tests below; the trigger test uses isPg() to choose its SQL.
TORVANE_BOTH_ENGINES(CashTransferTest);

TEST_P(CashTransferTest, MovesCashBetweenTwoBoxesWithTwoVouchers) {
    TNewCashTransfer* f = OpenNew();
    ASSERT_NE(f, nullptr);
    // Before anything is typed, the form is modal and its dataset is already inserting a new row.
    EXPECT_TRUE(f->Modal());
    EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
    Fill(*f, 7, 8, "100");
    EXPECT_EQ(f->x11Label1->Caption().en, "cashier");
    EXPECT_EQ(f->x11Label2->Caption().en, "manager");
    // The giving box shows 150, the balance on the session's day, so the draw of the 20th is not
    // yet counted; user 8 has no vouchers and the receiving caption stays empty.
    EXPECT_EQ(f->CurCashAmountFrom->Caption().en, "150");
    EXPECT_EQ(f->CurCashAmountTo->Caption().en, "");
    h->Type(*f->xRemarks, "Evening takings");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];

    auto row = conn->query(
                       "SELECT Transfer_id, Transfer_date, Transfer_time, User_id, User_ID_From, User_ID_To, Amount, "
                       "Voucher_ID_From, Voucher_ID_To, Remarks FROM CashTransfer")
                   .rows;
    ASSERT_EQ(row.size(), 1u);
    // The first transfer gets id 1 and is stamped with the session's day and time.
    EXPECT_EQ(row[0][0].toInt(), 1);
    EXPECT_EQ(row[0][1].toInt(), 20260314);
    EXPECT_EQ(row[0][2].toInt(), 1000);
    EXPECT_EQ(row[0][3].toInt(), 7);
    EXPECT_EQ(row[0][6].toMoney().rounded(4), Mo("100"));
    // Each voucher type numbers its ids on its own: type 4 already has id 1 for the draw of the
    // 20th, and type 3 has id 1 for the deposit of the 10th, so both halves get 2, and the query
    // below selects Voucher_id = 2 for both types.
    EXPECT_EQ(row[0][7].toInt(), 2);  // after the draw of the 20th
    EXPECT_EQ(row[0][8].toInt(), 2);  // after the deposit of the 10th
    EXPECT_EQ(row[0][9].toString(), "Evening takings");

    auto v = conn->query(
                     "SELECT Voucher_type, Voucher_id, Voucher_date, Voucher_time, User_id, Pay_method, Debits, "
                     "Credits, Deleted, Is_Transfer, Remarks FROM Vouchers WHERE Voucher_id = 2 "
                     "ORDER BY Voucher_type")
                 .rows;
    // Ordered by type, v[0] is the deposit (type 3) and v[1] the draw (type 4).
    ASSERT_EQ(v.size(), 2u);
    // The deposit of the receiving user, the draw of the giving user, both cash, dated as the transfer.
    EXPECT_EQ(v[0][0].toInt(), 3);
    EXPECT_EQ(v[0][4].toInt(), 8);
    EXPECT_EQ(v[0][7].toMoney().rounded(4), Mo("100"));
    // Each half's remark names the user on the other side of the transfer.
    EXPECT_EQ(v[0][10].toString(), "تحويل من المستخدم cashier");
    EXPECT_EQ(v[1][0].toInt(), 4);
    EXPECT_EQ(v[1][4].toInt(), 7);
    EXPECT_EQ(v[1][6].toMoney().rounded(4), Mo("100"));
    EXPECT_EQ(v[1][10].toString(), "تحويل إلى المستخدم manager");
    for (const auto& r : v) {
        EXPECT_EQ(r[2].toInt(), 20260314);
        EXPECT_EQ(r[3].toInt(), 1000);
        EXPECT_EQ(r[5].toInt(), 0);
        EXPECT_FALSE(r[8].toBool());
        // Both halves carry the transfer flag; the voucher-cancel tests show that such vouchers
        // are refused as ordinary cancels.
        EXPECT_TRUE(r[9].toBool());
    }
    h->Run([&] {
        // 150 − 100 leaves 50 in user 7's box on the 14th, and user 8 now holds the 100.
        EXPECT_EQ(CashBalanceAt(7, 20260314), Mo("50"));
        EXPECT_EQ(CashBalanceAt(8, 20260314), Mo("100"));
    });
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Cash_ledger"), 0);  // the cash as a whole did not change

    // The form stays on the saved transfer, which is not changed again.
    EXPECT_EQ(h->Window<TNewCashTransfer>(), f);
    EXPECT_EQ(f->xTransfer_id->Text(), "1");
    // After saving, the data panel is locked; SetUser then shows the refusal and aborts, and a
    // second save click writes no further voucher or transfer.
    EXPECT_FALSE(f->DataPanel->Enabled());
    const std::string before = Vouchers();
    h->Run([&] { EXPECT_THROW(f->SetUser(false, 1, "Staff"), os::EAbort); });
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"A saved transfer cannot be changed."});
    h->Click(*f->btnSave_db);
    EXPECT_EQ(Vouchers(), before);
    EXPECT_EQ(Transfers(), 1);
    h->Click(*f->btnClose);
    EXPECT_EQ(h->Window<TNewCashTransfer>(), nullptr);
}

TEST_P(CashTransferTest, RefusedTransfersWriteNothing) {
    // date stays null when a case keeps the form's default day; a string is typed over it after
    // the amount.
    const struct {
        int from, to;
        const char* amount;
        std::string message;
        const char* date = nullptr;
    } cases[] = {
        {7, 7, "10", "Cann't Transfer cash to the same user."},
        {7, 0, "10", "InValid From user  or To user."},
        {0, 8, "10", "InValid From user  or To user."},
        {7, 8, "0", "Incorrect amount of money."},
        {7, 8, "200", "This procedure can not be completed. cash ledger will be less than zero"},
        // The 14th can give 120, but the draw of the 20th would then be uncovered.
        {7, 8, "120",
         "This procedure can not be completed. cash ledger will be less than zero on one of the future days"},
        {7, 8, "10", InvalidDateMessage(), "2026-13-40"},  // a voucher needs a real day
    };
    // One snapshot serves every case, because each refused save must leave the vouchers untouched.
    const std::string before = Vouchers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TNewCashTransfer* f = OpenNew();
        ASSERT_NE(f, nullptr);
        Fill(*f, c.from, c.to, c.amount);
        if (c.date) h->Type(*f->eTransfer_date, c.date);
        h->Click(*f->btnSave_db);
        EXPECT_EQ(h->Messages(), std::vector<std::string>{c.message});
        // The dataset stays in insert so the user can correct the entry; cancelling then closes
        // the form, and the next case opens a fresh one.
        EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
        EXPECT_EQ(Vouchers(), before);
        EXPECT_EQ(Transfers(), 0);
        h->Click(*f->btnCancel_db);
        EXPECT_EQ(h->Window<TNewCashTransfer>(), nullptr);
    }
}

// A voucher that cannot be written takes the whole transfer with it: no half transfer, no
// transfer row pointing at a voucher that does not exist.
TEST_P(CashTransferTest, AFailedVoucherUndoesTheWholeTransfer) {
    // A trigger that rejects every type-3 insert makes the deposit half fail after the draw half
    // may already have been written. PostgreSQL needs a trigger function; the other engine uses a
    // WHEN clause with RAISE(ABORT).
    if (isPg()) {
        conn->execute(
            "CREATE FUNCTION no_deposit() RETURNS trigger AS $$ BEGIN IF NEW.voucher_type = 3 THEN "
            "RAISE EXCEPTION 'no deposits'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        conn->execute("CREATE TRIGGER no_deposit BEFORE INSERT ON Vouchers FOR EACH ROW EXECUTE FUNCTION no_deposit()");
    } else {
        conn->execute(
            "CREATE TRIGGER no_deposit BEFORE INSERT ON Vouchers WHEN NEW.Voucher_type = 3 "
            "BEGIN SELECT RAISE(ABORT, 'no deposits'); END");
    }
    const std::string before = Vouchers();
    TNewCashTransfer* f = OpenNew();
    ASSERT_NE(f, nullptr);
    Fill(*f, 7, 8, "100");
    h->Click(*f->btnSave_db);
    // The text comes from the database error, so only the count of messages is fixed.
    EXPECT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(Vouchers(), before);
    EXPECT_EQ(Transfers(), 0);
    EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
}

TEST_P(CashTransferTest, DayListShowsTheDayAndStartsNewTransfers) {
    // Two stored transfers: 40 from 7 to 8 on the session's day, and 15 from 8 to 7 on the 1st.
    conn->execute(
        "INSERT INTO CashTransfer (Transfer_id, Transfer_date, Transfer_time, User_id, User_ID_From, "
        "User_ID_To, Amount, Voucher_ID_From, Voucher_ID_To, Deleted) VALUES "
        "(1, 20260314, 900, 7, 7, 8, 40, 5, 6, 0), (2, 20260301, 900, 7, 8, 7, 15, 7, 8, 0)");
    // The opener is registered so that OpenScreen can find the list by its name.
    RegisterScreenOpener("Cash_Transfer", ShowCashTransfer);
    h->Run([] { OpenScreen("Cash_Transfer"); });
    auto* list = h->Window<TCashTransfer>();
    ASSERT_NE(list, nullptr);
    // The list starts on the session's day and shows only that day's transfer, with no user
    // filter.
    EXPECT_EQ(list->Day, 20260314);
    ASSERT_EQ(list->db->recordCount(), 1);
    EXPECT_EQ(list->db->valueAt(0, "UserNameFrom").toString(), "cashier");
    EXPECT_EQ(list->db->valueAt(0, "UserNameTO").toString(), "manager");
    EXPECT_EQ(list->SelectedUser->Caption().en, "All Users");

    // Printing writes CashTransfer_e.pdf, and its extracted text is searched for the title, names,
    // amount, filter and long date.
    h->Click(*list->btnPrint);
    const std::string text = PrintedText("CashTransfer_e.pdf");
    EXPECT_NE(text.find("Cash transfers"), std::string::npos) << text;
    EXPECT_NE(text.find("manager"), std::string::npos) << text;
    EXPECT_NE(text.find("40.00"), std::string::npos) << text;
    EXPECT_NE(text.find("All Users"), std::string::npos) << text;
    EXPECT_NE(text.find("Sat. 14 March, 2026"), std::string::npos) << text;
    EXPECT_EQ(list->DateName->Caption().ar, " السبت 14 مارس، 2026");  // the header in each interface language

    // From the 2nd, two Prior clicks reach the 1st and then the 28th of February, since 2026 is
    // not a leap year. That day has no rows, and Next returns to the transfer of the 1st.
    list->Day = 20260302;
    h->Click(*list->btnPrior);
    h->Click(*list->btnPrior);
    EXPECT_EQ(list->Day, 20260228);
    EXPECT_EQ(list->db->recordCount(), 0);
    h->Click(*list->btnNext);
    ASSERT_EQ(list->db->recordCount(), 1);
    EXPECT_EQ(list->db->valueAt(0, "UserNameFrom").toString(), "manager");

    // "New" opens the entry form; the list shows the new transfer of its day when it closes.
    list->Day = 20260314;
    h->Click(*list->btnNew);
    TNewCashTransfer* f = h->Window<TNewCashTransfer>();
    ASSERT_NE(f, nullptr);
    Fill(*f, 7, 8, "25");
    h->Click(*f->btnSave_db);
    h->Click(*f->btnClose);
    // Closing the entry form reloads the list, which now shows the 40 and the new 25.
    EXPECT_EQ(list->db->recordCount(), 2);

    // With these rights for the entry task, New shows the refusal instead of opening the form.
    Rights("New_Cash_Transfer", true, false, true, true);
    h->Click(*list->btnNew);
    EXPECT_EQ(h->Window<TNewCashTransfer>(), nullptr);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"You do not have permission to do this task"});
}

}  // namespace
