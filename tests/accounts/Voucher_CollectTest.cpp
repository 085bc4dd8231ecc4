#include "accounts/Voucher_Collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "accounts/GlobalLedgerModule.h"
#include "complib/T11_AmountWords.h"
#include "core/Voucher_Openers.h"
#include "platform/db/DbError.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Master_Layout.h"
#include "restaurant/Vela_Table.h"
#include "tests/accounts/LedgerFixture.h"
#include "tests/restaurant/DbFaults.h"

namespace {

namespace fs = std::filesystem;
using accountstest::Mo;
using db::Money;

class VoucherFormTest : public accountstest::LedgerFormTest {
protected:
    void SetUp() override {
        LedgerFormTest::SetUp();
        if (IsSkipped()) return;
        AddBusyTableWithBill("35");
    }
    // Opens a voucher of the bill as the bill form's "Payment" does.
    template <class T>
    T* OpenForBill(int billId, int voucherId, bool collect) {
        h->Run([&] {
            TBill b;
            b.GetBillInfo(TTableDb{&M().Conn, 7, {}, {}}, billId);
            if (collect) ShowCollectForBill(b, voucherId, [this] { ++closed; });
            else ShowOutlayForBill(b, voucherId, [this] { ++closed; });
        });
        return h->Window<T>();
    }
    TVoucherCollect* Collect(int voucherId = -1) { return OpenForBill<TVoucherCollect>(1, voucherId, true); }
    Money Field(web::Form& f, const char* name) { return (*static_cast<TVoucherForm&>(f).db)[name].asCurrency(); }
    std::string AllData() {
        return Dump("Vouchers", "Voucher_type, Voucher_id") + Dump("Cust_ledger", "Cust_id, Year_id, Month_id") +
               Dump("Cash_ledger", "Year_id, Month_id") + Dump("Customers", "Cust_id") + Dump("Bill", "Bill_id");
    }
    int closed = 0;
};
TORVANE_BOTH_ENGINES(VoucherFormTest);

TEST_P(VoucherFormTest, NewCashCollectingForABillPostsLinksAndRefreshesTheTable) {
    TVoucherCollect* f = Collect();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Modal());
    EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
    EXPECT_EQ(f->xAmount->Name(), "xCredits");
    EXPECT_EQ(f->xAmount->Text(), "35");
    EXPECT_EQ(f->xVoucher_id->Text(), "1");
    EXPECT_EQ(f->xVoucher_date->Text(), "2026-03-14");
    EXPECT_EQ(f->xCustomerNameA->Text(), "Sami ع");
    EXPECT_FALSE(f->xOrder_id->Visible());
    EXPECT_FALSE(f->xCheck_id->Visible());
    EXPECT_EQ(f->xAmountInWord->Caption().en, AmountToEnglishWords(Mo("35")));
    EXPECT_FALSE(f->xAmountInWord->Caption().en.empty());

    h->Click(*f->btnSave_db);
    EXPECT_TRUE(h->Messages().empty()) << (h->Messages().empty() ? "" : h->Messages()[0]);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 0 AND Voucher_id = 1 AND Bill_id = 1 AND "
                  "Cust_id = 5 AND User_id = 7 AND Pay_method = 0 AND Deleted = 0"),
              1);
    EXPECT_EQ(Amount("SELECT Credits FROM Vouchers WHERE Voucher_id = 1"), Mo("35"));
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5 AND Month_id = 3"), Mo("35"));
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 5"), Mo("35"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 3"), Mo("35"));
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 1"), 1);
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Mo("35"));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("0"));
    // The table's published state carries the payment for every session's floor plan.
    EXPECT_EQ(Amount("SELECT Credits FROM CurrentUnitsInfo WHERE Unit_id = 3"), Mo("35"));

    // The form stays on the saved voucher, now an existing one.
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    EXPECT_FALSE(f->IsNew);
    EXPECT_EQ(f->VoucherId, 1);
    EXPECT_EQ(f->xBill_dues->Text(), "");

    // Closing frees the form and tells the opener.
    h->Click(*f->btnClose);
    EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    EXPECT_EQ(closed, 1);

    // A cancelled voucher opens read-only with its mark; the bill owes again.
    bool cancelled = false;
    h->Run([&] { cancelled = DeleteVoucher(0, 1, false); });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("35"));
    f = Collect(1);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->DataPanel->Enabled());
    EXPECT_EQ(f->xDeletedStatus->Caption().en, "This record is deleted.");
}

// The floor plan of the paying session shows the payment on the table's tile at once.
class PlanHost : public web::Form {
public:
    PlanHost() : web::Form("PlanHost") { Scroll = new web::ScrollBox(this, "Scroll"); }
    web::ScrollBox* Scroll;
    TMasterLayout* Plan = nullptr;
};

TEST_P(VoucherFormTest, PaymentRefreshesTheTileOfTheSessionsFloorPlan) {
    TAppSetupDataRec settings;
    SetFloorPlanServices({[this] {
                              return TTableDb{&M().Conn, 7, {}, {}};
                          },
                          [&]() -> TAppSetupDataRec& { return settings; },
                          {},
                          {},
                          {}});
    auto& host = h->Open<PlanHost>();
    h->Run([&] {
        host.Plan = new TMasterLayout(host.Scroll);
        host.Plan->InitLayout(640, 480);
        host.Plan->LoadLayout();
    });
    TVelaTable* tile = host.Plan->FindTableById(3);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->TileBill.Credits, Money());
    TVoucherCollect* f = Collect();
    h->Click(*f->btnSave_db);
    EXPECT_EQ(tile->TileBill.Credits, Mo("35"));
    EXPECT_EQ(tile->TileBill.Dues, Money());
    SetFloorPlanServices({});
}

TEST_P(VoucherFormTest, TwoSessionsSavingAtOnceDrawDistinctNumbers) {
    TVoucherCollect* first = Collect();
    // A second browser session of another cashier opens a voucher for another bill meanwhile.
    AddBill(2, 4, "20");
    web::Harness other(testsupport::LoggedInStart(
        Options(), [this] { return open(); }, {.Id = 8}, dir.str()));
    other.Start();
    other.Run([&] {
        TBill b;
        b.GetBillInfo(TTableDb{&other.GetSession().State<TUniMainModule>()->Conn, 8, {}, {}}, 2);
        ShowCollectForBill(b, -1);
    });
    auto* second = other.Window<TVoucherCollect>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->xVoucher_id->Text(), second->xVoucher_id->Text());  // both propose number 1
    h->Click(*first->btnSave_db);
    other.Click(*second->btnSave_db);
    EXPECT_TRUE(other.Messages().empty());
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 1"), 1);
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 2"), 2);
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger"), Mo("55"));
}

TEST_P(VoucherFormTest, OverpaidBillProposesNothingToCollectAndTheOverpaymentToPayBack) {
    AddVoucher({0, 1, 20260314, 7, 0, "40", "0", 0, 5, 1});
    h->Run([&] { ASSERT_TRUE(UpdateCashLedger(20260314, Mo("40"), Money())); });
    TVoucherCollect* c = Collect();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->xAmount->Text(), "0");
    h->Click(*c->btnSave_db);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect amount of money."});
    EXPECT_EQ(c->db->state(), db::DataSetState::Insert);
    h->Key(*c, "z", {true});  // Ctrl+Z abandons the new voucher: the form closes, nothing written
    EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers"), 1);

    auto* o = OpenForBill<TVoucherOutlay>(1, -1, false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->xAmount->Name(), "xDebits");
    EXPECT_EQ(o->xAmount->Text(), "5");
    EXPECT_EQ(o->xPayMethod->Items().size(), 2u);  // cash and cheque
    h->Key(*o, "F12");
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(Amount("SELECT Debits FROM Vouchers WHERE Voucher_type = 1 AND Voucher_id = 1"), Mo("5"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cust_ledger WHERE Cust_id = 5"), Mo("5"));
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cash_ledger"), Mo("5"));
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 1"), 0);  // an outlay is not linked
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("0"));
}

TEST_P(VoucherFormTest, ChequeAndCardDataAreChecked) {
    struct Case {
        const char* what;
        int method;
        const char *number, *date, *bank;
        int card;
        const char* message;
    };
    const Case cases[] = {
        {"cheque without bank", 1, "100", "2026-04-01", "", 0, "Please, enter all cheque information correctly."},
        {"cheque dated 0", 1, "100", "0", "Bank", 0, "Please, enter all cheque information correctly."},
        {"cheque dated 2100", 1, "100", "2100-01-01", "Bank", 0, "Please, enter all cheque information correctly."},
        {"cheque without number", 1, " ", "2026-04-01", "Bank", 0, "Please, enter all cheque information correctly."},
        {"card without type", 2, "4111", "", "", -1, "Please,, enter all card information correctly."},
        {"card without number", 2, "", "", "", 0, "Please,, enter all card information correctly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVoucherCollect* f = Collect();
        ASSERT_NE(f, nullptr);
        h->Choose(*f->xPayMethod, c.method);
        EXPECT_TRUE(f->xCheck_id->Visible());
        EXPECT_EQ(f->cmdb_Cardtype->Visible(), c.method == 2);
        EXPECT_EQ(f->xCheck_bank->Visible(), c.method == 1);
        h->Type(*f->xCheck_id, c.number);
        h->Type(*f->xCheck_date, c.date);
        h->Type(*f->xCheck_bank, c.bank);
        if (c.card >= 0) h->Choose(*f->cmdb_Cardtype, c.card);
        h->Click(*f->btnSave_db);
        EXPECT_EQ(h->Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
        h->Click(*f->btnCancel_db);
        EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers"), 0);

    // A complete card payment is saved and stays out of the cash ledger.
    TVoucherCollect* f = Collect();
    h->Choose(*f->xPayMethod, 2);
    h->Type(*f->xCheck_id, "4111");
    h->Choose(*f->cmdb_Cardtype, 0);
    h->Click(*f->btnSave_db);
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(Int("SELECT Card_type FROM Vouchers WHERE Voucher_id = 1"),
              Int("SELECT MIN(Item_Id) FROM Lists WHERE List_Id = 5"));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Cash_ledger"), 0);
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5"), Mo("35"));
}

TEST_P(VoucherFormTest, EditingAVoucherReversesWhatItPostedBefore) {
    TVoucherCollect* f = Collect();
    h->Type(*f->xAmount, "50");
    h->Type(*f->xVoucher_date, "2026-03-10");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty());
    h->Click(*f->btnClose);

    // The date moves into February: both ledgers are reversed in March and posted in February.
    f = Collect(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    h->Type(*f->xVoucher_date, "2026-02-03");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty());
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5 AND Month_id = 3"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5 AND Month_id = 2"), Mo("50"));
    EXPECT_EQ(Amount("SELECT Start_credits FROM Cust_ledger WHERE Cust_id = 5 AND Month_id = 3"), Mo("50"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 2"), Mo("50"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 3"), Mo("0"));

    // Cash becomes a cheque: the customer ledger is posted again, the cash ledger only reversed.
    h->Choose(*f->xPayMethod, 1);
    h->Type(*f->xCheck_id, "77");
    h->Type(*f->xCheck_date, "2026-04-01");
    h->Type(*f->xCheck_bank, "Bank");
    h->Type(*f->xAmount, "45.25");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(h->Messages().empty());
    EXPECT_EQ(Amount("SELECT Trans_credits FROM Cust_ledger WHERE Cust_id = 5 AND Month_id = 2"), Mo("45.25"));
    EXPECT_EQ(Amount("SELECT Trans_debits FROM Cash_ledger WHERE Month_id = 2"), Mo("0"));
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1"), Mo("-10.25"));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers"), 1);

    // Ctrl+Delete is not a way to remove a voucher row.
    h->Key(*f, "Delete", {true});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers"), 1);
}

TEST_P(VoucherFormTest, ACashOutlayTheBoxCannotPayIsRefused) {
    AddVoucher({0, 1, 20260314, 7, 1, "40", "0", 0, 5, 1});  // paid by cheque: the cash box is empty
    auto* o = OpenForBill<TVoucherOutlay>(1, -1, false);
    ASSERT_NE(o, nullptr);
    h->Click(*o->btnSave_db);
    EXPECT_EQ(h->Messages(),
              std::vector<std::string>{"This procedure can not be completed. cash ledger will be less than zero"});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 1"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Cust_ledger"), 0);
}

// Payments and pay-backs are typed with their decimals and kept exactly; a text that is no
// amount is refused in the session's language and the edit keeps it, marked, for mending.
TEST_P(VoucherFormTest, AmountsAreTypedWithTheirDecimals) {
    AddVoucher({3, 1, 20260314, 7, 0, "100", "0"});  // cash in the box for the pay-back
    h->Run([&] { ASSERT_TRUE(UpdateCashLedger(20260314, Mo("100"), Money())); });
    struct Case {
        bool collect, arabic;
        const char* typed;
        const char* kept;  // nullptr: refused
    };
    const Case cases[] = {
        {true, false, "1.2.3", nullptr},
        {false, true, ".", nullptr},
        {true, true, "12.75", "12.75"},
        {false, false, "0.5", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.collect ? "collect " : "outlay ") + c.typed + (c.arabic ? " (Arabic)" : ""));
        M().SetRTL(c.arabic);
        TVoucherForm* f = c.collect ? static_cast<TVoucherForm*>(Collect()) : OpenForBill<TVoucherOutlay>(1, -1, false);
        ASSERT_NE(f, nullptr);
        h->Type(*f->xAmount, c.typed);
        if (c.kept) {
            h->Key(*f, "F12");
            ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
            EXPECT_EQ(Amount(std::string("SELECT ") + (c.collect ? "Credits" : "Debits") +
                             " FROM Vouchers WHERE Voucher_type = " + (c.collect ? "0" : "1") +
                             " AND Voucher_id = " + std::to_string(f->VoucherId))
                          .toString(),
                      c.kept);
            EXPECT_EQ(f->xAmount->Text(), c.kept);
        } else {
            EXPECT_EQ(h->Messages(),
                      std::vector<std::string>{c.arabic ? "المبلغ المسدد غير صحيح." : "Incorrect amount of money."});
            EXPECT_EQ(f->xAmount->Text(), c.typed);
        }
        h->Click(*f->btnClose);
    }
    // The bill of 35 was paid 12.75 and 0.5 of it paid back.
    EXPECT_EQ(Amount("SELECT Dues FROM Bill WHERE Bill_id = 1").toString(), "22.75");
}

TEST_P(VoucherFormTest, AFaultInTheMiddleOfASaveWritesNothing) {
    // The ledgers are posted and the row written when linking the bill fails; or everything
    // else is written when the table's published state fails, the save's last write.
    for (const char* failing : {"Update Bill set Voucher_id", "CurrentUnitsInfo"}) {
        SCOPED_TRACE(failing);
        const std::string before = AllData() + Dump("CurrentUnitsInfo", "Unit_id");
        TVoucherCollect* f = Collect();
        SessionDb().setStatementRecorder([failing](const std::string& sql) {
            if (sql.find(failing) != std::string::npos && sql.rfind("Select", 0) != 0) throw db::DbError("server gone");
        });
        h->Click(*f->btnSave_db);
        SessionDb().setStatementRecorder({});
        EXPECT_EQ(AllData() + Dump("CurrentUnitsInfo", "Unit_id"), before);
        EXPECT_EQ(f->db->state(), db::DataSetState::Insert);
        EXPECT_EQ(h->Messages().size(), 1u);
        h->Click(*f->btnClose);
    }

    // The same save goes through once the fault is gone, as one commit that carries the
    // table's published state: nothing is written after it.
    TVoucherCollect* f = Collect();
    int commits = 0;
    std::int64_t writesAtCommit = -1;
    SessionDb().setStatementRecorder([&](const std::string& sql) {
        if (sql != "COMMIT") return;
        ++commits;
        writesAtCommit = SessionDb().writeStatements();
    });
    h->Click(*f->btnSave_db);
    const std::int64_t writesAfter = SessionDb().writeStatements();
    SessionDb().setStatementRecorder({});
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(writesAfter, writesAtCommit);
    EXPECT_EQ(Int("SELECT Voucher_id FROM Bill WHERE Bill_id = 1"), 1);
    EXPECT_EQ(Amount("SELECT End_credits FROM Cust_ledger WHERE Cust_id = 5"), Mo("35"));
    EXPECT_EQ(Amount("SELECT Credits FROM CurrentUnitsInfo WHERE Unit_id = 3"), Mo("35"));

    // Cancelling the payment publishes the table owing again in the same way.
    bool cancelled = false;
    h->Run([&] { cancelled = DeleteVoucher(0, 1, false); });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(Amount("SELECT Credits FROM CurrentUnitsInfo WHERE Unit_id = 3"), Money());
}

// A payment whose COMMIT was stored just as the connection went may be stored: the cashier is
// told so once, and the voucher is kept as saved, so Save pressed again takes no second payment.
TEST_P(VoucherFormTest, APaymentStoredAsItsConnectionWentIsNotTakenTwice) {
    if (SessionDb().engine() != db::Engine::Postgres) GTEST_SKIP() << "an embedded file's connection does not die";
    billtest::TDbFault fault(SessionDb(), *conn);
    TVoucherCollect* f = Collect();
    ASSERT_NE(f, nullptr);
    fault.Arm(billtest::TFault::CommitStoredConnectionDies, "COMMIT");
    h->Click(*f->btnSave_db);
    ASSERT_TRUE(fault.Fired());
    EXPECT_EQ(h->Messages().size(), 1u);
    EXPECT_NE(f->db->state(), db::DataSetState::Insert);
    h->Key(*f, "F12");
    h->Click(*f->btnSave_db);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Bill_id = 1"), 1);
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Mo("35"));
}

TEST_P(VoucherFormTest, OrdersAndOpenerRefusals) {
    AddOrder(4, "80", 5);
    h->Run([&] { ShowCollectForOrder(4, 5, -1); });
    auto* f = h->Window<TVoucherCollect>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->xBill_id->Visible());
    EXPECT_EQ(f->xAmount->Text(), "80");
    h->Type(*f->xAmount, "30");
    h->Click(*f->btnSave_db);
    EXPECT_EQ(Amount("SELECT Credits FROM Orders WHERE Order_id = 4"), Mo("30"));
    EXPECT_EQ(Amount("SELECT Dues FROM Orders WHERE Order_id = 4"), Mo("50"));
    EXPECT_EQ(Int("SELECT Voucher_id FROM Orders WHERE Order_id = 4"), 1);
    EXPECT_EQ(Amount("SELECT Credits FROM Bill WHERE Bill_id = 1"), Mo("0"));
    h->Click(*f->btnClose);

    h->Run([&] { ShowCollectForOrder(0, 5, -1); });
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Order number must be specified."});
    h->Run([&] { ShowOutlayForBill(TBill{}, -1); });
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Bill number must be specified."});
    EXPECT_EQ(h->Window<TVoucherOutlay>(), nullptr);

    // Nobody logged in: the form closes itself at once.
    M().UserInfo.User_id = 0;
    h->Run([&] { ShowCollectForOrder(4, 5, -1); });
    EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    M().UserInfo.User_id = 7;

    // Without the "Open" right nothing opens and nothing is said.
    TzSecUsersFormPreviliges refused;
    refused.ScreenKey = "Voucher_Collect";
    M().UserRightsArray.push_back(refused);
    h->Run([&] { ShowCollectForOrder(4, 5, -1); });
    EXPECT_EQ(h->Window<TVoucherCollect>(), nullptr);
    EXPECT_TRUE(h->Messages().empty());
}

// A payment is a new voucher: it needs "Add" on the voucher's screen, asked before the form
// opens and again where the voucher is written; changing a stored voucher needs "Edit". "Open"
// alone shows stored vouchers and nothing more.
TEST_P(VoucherFormTest, APaymentNeedsTheAddRightAndAChangeTheEditRight) {
    const std::vector<std::string> refused{"You do not have permission to do this task"};
    for (const char* key : {"Voucher_Collect", "Voucher_Outlay"}) {
        TzSecUsersFormPreviliges right;
        right.ScreenKey = key;
        right.CanOperate = true;
        M().UserRightsArray.push_back(right);
    }
    const std::string before = AllData();
    EXPECT_EQ(Collect(), nullptr);
    EXPECT_EQ(h->Messages(), refused);
    EXPECT_EQ(OpenForBill<TVoucherOutlay>(1, -1, false), nullptr);
    EXPECT_EQ(h->Messages(), refused);
    EXPECT_EQ(AllData(), before);

    // Allowed when the form opened, withdrawn before the save: nothing is written.
    TzSecUsersFormPreviliges& collect = M().UserRightsArray.front();
    collect.CanAdd = true;
    TVoucherCollect* f = Collect();
    ASSERT_NE(f, nullptr);
    collect.CanAdd = false;
    h->Click(*f->btnSave_db);
    EXPECT_EQ(h->Messages(), refused);
    EXPECT_EQ(AllData(), before);
    collect.CanAdd = true;
    h->Click(*f->btnSave_db);
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Vouchers WHERE Voucher_type = 0 AND Bill_id = 1"), 1);
    h->Click(*f->btnClose);

    // The stored voucher opens with "Open" alone; a change is refused without "Edit".
    collect.CanAdd = false;
    f = Collect(1);
    ASSERT_NE(f, nullptr);
    const std::string saved = AllData();
    h->Type(*f->xRemarks, "changed");
    EXPECT_EQ(h->Messages(), refused);
    EXPECT_EQ(f->db->state(), db::DataSetState::Browse);
    EXPECT_EQ(AllData(), saved);
}

// The printed voucher in both languages, with its amount in words.
TEST_P(VoucherFormTest, PrintedVoucherShowsTheAmountInWords) {
    std::set<fs::path> printed;
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        M().SetRTL(arabic);
        TVoucherCollect* f = Collect(arabic ? 1 : -1);
        ASSERT_NE(f, nullptr);
        if (!arabic) {
            h->Type(*f->xAmount, "1250");
            h->Type(*f->xRemarks, "Dinner for four");
        }
        h->Key(*f, "F10");  // saves, then prints
        ASSERT_TRUE(h->Messages().empty()) << h->Messages()[0];
        std::vector<fs::path> pdfs;
        for (auto& e : fs::directory_iterator(h->GetSession().CacheFolder()))
            if (e.path().extension() == ".pdf" && printed.insert(e.path()).second) pdfs.push_back(e.path());
        ASSERT_EQ(pdfs.size(), 1u);
        if (const char* keep = std::getenv("TORVANE_KEEP_PDF"))
            fs::copy_file(pdfs.back(), fs::path(keep) / (arabic ? "Rep401.pdf" : "Rep401_e.pdf"),
                          fs::copy_options::overwrite_existing);
        const std::string text = PdfText(pdfs.back());
        if (arabic) {
            EXPECT_NE(text.find("سند قبض"), std::string::npos) << text;
            EXPECT_NE(text.find("ألف ومائتان"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("Collecting voucher"), std::string::npos) << text;
            EXPECT_NE(text.find("One Thousand And Two Hundreds And Fifty only"), std::string::npos) << text;
            EXPECT_NE(text.find("1,250.00"), std::string::npos) << text;
            EXPECT_NE(text.find("Dinner for four"), std::string::npos) << text;
        }
        h->Click(*f->btnClose);
    }
    // The Arabic session's form speaks Arabic: the bill is overpaid now, so nothing is proposed.
    TVoucherCollect* f = Collect();
    EXPECT_TRUE(f->IsRightToLeft());
    h->Click(*f->btnSave_db);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"المبلغ المسدد غير صحيح."});
}

TEST_P(VoucherFormTest, PaymentChoosesTheVoucherByTheDues) {
    struct Case {
        const char* dues;
        bool collect, outlay;
    };
    for (const Case& c : {Case{"35", true, false}, Case{"-5", false, true}, Case{"0", false, false}}) {
        SCOPED_TRACE(c.dues);
        h->Run([&] {
            TBill b;
            b.GetBillInfo(TTableDb{&M().Conn, 7, {}, {}}, 1);
            b.Dues = Mo(c.dues);
            ShowPaymentForBill(b, b.Dues);
        });
        auto* col = h->Window<TVoucherCollect>();
        auto* out = h->Window<TVoucherOutlay>();
        EXPECT_EQ(col != nullptr, c.collect);
        EXPECT_EQ(out != nullptr, c.outlay);
        if (col) h->Click(*col->btnClose);
        if (out) h->Click(*out->btnClose);
    }
}

}  // namespace
