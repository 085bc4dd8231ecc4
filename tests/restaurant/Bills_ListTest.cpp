#include "restaurant/Bills_List.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "complib/T11_Globals.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Prompt.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "tests/restaurant/DbFaults.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PgCutProxy.h"
#include "tests/support/TempDir.h"

namespace {

class BillsListForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 2, 1);
        AddUnit("6", 1, 2, 99);  // holds another bill than the one its old bill row names
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'سامي', 'Sami'), (2, 'عبد', 'Abcd Co')");
        AddBill(1, 5, "1000", 0, 0, 1);
        AddBill(10, 0, "250.25", 0, 0, 2);
        AddBill(12, 0, "30", 0, 0, 0);
        AddBill(13, 6, "20", 0, 0, 0);
        AddBill(14, 9, "5", 0, 0, 0);  // its table is no row of Units any more
        AddBill(100, 5, "70", 0, 0, 1);
        conn->execute("UPDATE Bill SET Deleted = 1 WHERE Bill_id = 100");
        conn->execute("UPDATE Bill SET Credits = 250.25 WHERE Bill_id = 10");
        conn->execute("UPDATE Bill SET Credits = 40, Bill_date = 20260301 WHERE Bill_id = 12");
        SetVoucherOpeners(Openers());
    }
    void TearDown() override {
        SetVoucherOpeners({});
        SessionFormTest::TearDown();
    }
    TVoucherOpeners Openers() {
        TVoucherOpeners o;
        o.ShowCollectForBill = [this](const TBill& b, int v, const TVoucherClosed&) {
            calls.push_back("collect " + std::to_string(b.Bill_id) + " " + std::to_string(v));
        };
        o.ShowOutlayForBill = [this](const TBill& b, int v, const TVoucherClosed&) {
            calls.push_back("outlay " + std::to_string(b.Bill_id) + " " + std::to_string(v));
        };
        o.DoUpdateCustLedger = [this](db::Money cust, int date, db::Money debit, db::Money credit) {
            calls.push_back("ledger " + cust.toString() + " " + std::to_string(date) + " " + debit.toString() + " " +
                            credit.toString());
            return ledgerAnswer;
        };
        return o;
    }
    TBillsList& Open() {
        harness.Run([] { ShowBillsList(); });
        auto* f = harness.Window<TBillsList>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    std::string Listed(TBillsList& f) {
        std::string ids;
        for (int r = 0; f.db.active() && r < f.db.recordCount(); ++r)
            ids += (ids.empty() ? "" : ",") + f.db.valueAt(r, "Bill_id").toString();
        return ids;
    }
    void Select(TBillsList& f, int billId) {
        harness.Run([&] { f.db.locate("Bill_id", db::Variant(billId)); });
    }
    // Deletes the current bill, answering the question with Answer.
    void Delete(TBillsList& f, int billId, int answer) {
        Select(f, billId);
        harness.Click(*f.btnDel);
        if (harness.PendingPrompt()) harness.Answer(answer);
    }
    std::vector<std::string> calls;
    bool ledgerAnswer = true;
};

TEST_P(BillsListForm, FiltersNarrowTheListAndTheFooterSumsIt) {
    TBillsList& f = Open();
    EXPECT_EQ(Listed(f), "1,10,12,13,14");
    EXPECT_EQ(f.SumTotalCost->Caption().en, "1,305");
    EXPECT_EQ(f.G->RowCount(), 5);

    struct Case {
        web::Edit* edit;
        const char* text;
        const char* listed;
    } cases[] = {
        {f.BillID, "1", "1,10,12,13,14"},      {f.BillID, "12", "12"},
        {f.CustomerName, "ab*co", "10"},       {f.TableID, "5", "1"},
        {f.TableID, "5' Or '1'='1", ""},  // typed quotes stay text
        {f.CustomerName, "x%' Or 1=1 --", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        harness.Click(*f.btnClearAll);
        harness.Type(*c.edit, c.text);
        EXPECT_EQ(Listed(f), c.listed);
    }
    EXPECT_EQ(f.SumTotalCost->Caption().en, "");
    EXPECT_TRUE(harness.Messages().empty());

    harness.Click(*f.btnClearAll);
    harness.Check(*f.chCashCustomer, true);
    harness.Click(*f.btnFind);
    EXPECT_EQ(Listed(f), "10,12");
    // A customer's number fills the name of the session's language, which then filters.
    harness.Check(*f.chCashCustomer, false);
    harness.Type(*f.xCust_ID, "1");
    EXPECT_EQ(f.CustomerName->Text(), "Sami");
    EXPECT_EQ(Listed(f), "1");

    // The picked date filters; Delete in the date box forgets it.
    harness.Click(*f.btnClearAll);
    f.PickedDate = 20260301;
    harness.Click(*f.btnFind);
    EXPECT_EQ(Listed(f), "12");
    harness.Key(*f.BillDate, "Delete");
    EXPECT_EQ(f.PickedDate, 0);
    EXPECT_EQ(Listed(f), "1,10,12,13,14");
    harness.Key(*f.BillDate, " ");  // Space opens the calendar on today
    auto* calendar = harness.Window<TTUniFormCalendar>();
    ASSERT_NE(calendar, nullptr);
    harness.Click(*calendar->btnOk);
    EXPECT_EQ(f.BillDate->Text(), "14-03-2026");
    EXPECT_EQ(Listed(f), "1,10,13,14");

    // The customer picker fills number and name; the list follows at the next reload.
    harness.Click(*f.btnClearAll);
    harness.Click(*f.xCust_ID_);
    auto* search = harness.Window<TGeneralSearch>();
    ASSERT_NE(search, nullptr);
    harness.Type(*search->edtSearch, "abcd");
    harness.DblClick(*search->GValueList);
    EXPECT_EQ(f.xCust_ID->Text(), "2");
    EXPECT_EQ(f.CustomerName->Text(), "Abcd Co");
    harness.Click(*f.btnFind);
    EXPECT_EQ(Listed(f), "10");
}

// A list too long to keep: its count and footer come from the kept day totals when nothing but
// the day or the walk-in bills is filtered, and from the list itself otherwise; both exact.
TEST_P(BillsListForm, ALongListCountsAndSumsExactlyWithAndWithoutFilters) {
    conn->execute(
        "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3999) INSERT INTO Bill "
        "(Bill_id, Bill_date, Cust_id, Table_id, Total_cost, Credits, Dues, Deleted) SELECT i, 20260300 + i % "
        "3, i % 3, i % 2 * 5, (i % 97) * 1.25 + 0.0001, 1, (i % 97) * 1.25 - 0.9999, CASE WHEN i % 9 = 0 THEN 1 "
        "ELSE 0 END FROM n");
    TBillsList& f = Open();
    auto expect = [&](const std::string& where) {
        SCOPED_TRACE(where);
        const std::string rows =
            " FROM Bill B LEFT JOIN Customers C ON B.Cust_id = C.Cust_id WHERE B.Deleted = 0" + where;
        EXPECT_TRUE(f.db.paged());
        EXPECT_EQ(f.db.recordCount(), Int("SELECT count(*)" + rows));
        for (const char* m : {"Total_Cost", "Credits", "Dues"}) {
            db::Money sum;
            for (const auto& r : conn->query(std::string("SELECT B.") + m + rows).rows)
                if (!r[0].isNull()) sum = sum + r[0].toMoney().rounded(4);
            EXPECT_EQ(f.db.sum(m), sum) << m;
        }
    };
    expect("");
    harness.Check(*f.chCashCustomer, true);
    harness.Click(*f.btnFind);
    expect(" AND B.Table_id = 0");
    harness.Check(*f.chCashCustomer, false);
    harness.Click(*f.btnClearAll);
    harness.Type(*f.CustomerName, "Sami");  // not kept per day: the list counts itself
    expect(" AND C.Name_e LIKE '%Sami%'");
    harness.Click(*f.btnClearAll);
    // A bill saved, paid and deleted meanwhile shows at the next opening.
    conn->execute(
        "INSERT INTO Bill (Bill_id, Bill_date, Table_id, Total_cost, Credits, Dues, Deleted) VALUES "
        "(5000, 20260301, 0, 12.5, 0, 12.5, 0)");
    conn->execute("UPDATE Bill SET Credits = 12.5, Dues = 0 WHERE Bill_id = 5000");
    conn->execute("UPDATE Bill SET Deleted = 1 WHERE Bill_id = 1001");
    harness.Click(*f.btnFind);
    expect("");
    harness.Run([&] { f.db.last(); });
    EXPECT_EQ(f.db["Bill_id"].asInteger(), 5000);
    EXPECT_LT(f.db.heldKeys(), 20);  // a key a page, not one a listed bill
}

TEST_P(BillsListForm, DeleteMarksTheBillReversesItsTotalAndFreesOnlyItsOwnTable) {
    AddVoucher(0, 1, 12, "40", "0", 1);  // a cancelled voucher still keeps the bill
    TBillsList& f = Open();
    Delete(f, 12, os::kAnswerYes);
    EXPECT_EQ(harness.Messages().back(), "Can't delete this Bill, because there are vouchers to it.");
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 12"), 0);

    Delete(f, 1, os::kAnswerNo);
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 1"), 0);
    EXPECT_TRUE(calls.empty());

    Select(f, 1);
    harness.Click(*f.btnDel);
    auto prompt = harness.PendingPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_NE(prompt->dump().find("Bill number (1) will be deleted."), std::string::npos);
    harness.Answer(os::kAnswerYes);
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 1"), 1);
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '5'"), 0);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), -1);
    EXPECT_EQ(calls, std::vector<std::string>{"ledger 1 20260314 -1000 0"});
    EXPECT_EQ(Listed(f), "10,12,13,14");

    // Table 6 holds bill 99 now: deleting old bill 13 leaves the table as it is.
    Delete(f, 13, os::kAnswerYes);
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 13"), 1);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '6'"), 99);
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '6'"), 2);

    // A ledger posting that fails changes nothing.
    ledgerAnswer = false;
    Delete(f, 14, os::kAnswerYes);
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 14"), 0);
    EXPECT_EQ(Listed(f), "10,12,14");
}

// A bill the list still shows after it was deleted (by another user meanwhile, or by this
// user's own delete cut at its commit) is not deleted again: its total is reversed once, the
// user is told it was deleted already, and the list then leaves it out.
TEST_P(BillsListForm, ABillDeletedAlreadyIsNotReversedAgain) {
    struct Case {
        const char* name;
        bool ownCutAtCommit;  // else another user deleted it
        size_t reversals;     // ledger postings in all
    } cases[] = {{"deleted by another user", false, 0}, {"own delete cut at its commit", true, 1}};
    billtest::TDbFault fault(*module->Conn.Connection(), *conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownCutAtCommit && !isPg()) continue;  // an embedded file's connection does not die at its commit
        conn->execute("UPDATE Bill SET Deleted = 0 WHERE Bill_id = 1");
        calls.clear();
        TBillsList& f = Open();
        if (c.ownCutAtCommit) {
            fault.Arm(billtest::TFault::CommitStoredConnectionDies, "COMMIT");
            Delete(f, 1, os::kAnswerYes);
            ASSERT_TRUE(fault.Fired());
            EXPECT_EQ(harness.Messages(), testsupport::kMaybeStoredBillsList);
        } else {
            conn->execute("UPDATE Bill SET Deleted = 1 WHERE Bill_id = 1");
        }
        EXPECT_EQ(Listed(f), "1,10,12,13,14");

        Delete(f, 1, os::kAnswerYes);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{"Bill number (1) was deleted already."});
        EXPECT_EQ(calls.size(), c.reversals);
        EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 1"), 1);
        EXPECT_EQ(Listed(f), "10,12,13,14");
    }
}

TEST_P(BillsListForm, EditOpensWalkInBillsOnlyAndPaymentFollowsTheDues) {
    TBillsList& f = Open();
    Select(f, 1);
    harness.Click(*f.btnEdit);  // a table's bill: nothing opens
    EXPECT_EQ(harness.Window<TRestInvoiceCash>(), nullptr);
    Select(f, 14);  // its table row is gone: it opens as a walk-in bill
    harness.DblClick(*f.G);
    auto* bill = harness.Window<TRestInvoiceCash>();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->BillCopy.Bill_id, 14);
    EXPECT_EQ(bill->xBill_id->Caption().en, "14");
    harness.Key(*bill, "x", {true});

    harness.Click(*f.btnAddNewCashInvoice);
    bill = harness.Window<TRestInvoiceCash>();
    ASSERT_NE(bill, nullptr);
    EXPECT_TRUE(bill->Bill().IsNewBill);
    harness.Key(*bill, "x", {true});

    Select(f, 10);
    EXPECT_FALSE(f.btnPay->Enabled());  // paid in full
    Select(f, 12);
    EXPECT_TRUE(f.btnPay->Enabled());
    harness.Click(*f.btnPay);  // 40 paid on 30, no voucher booked: the bill's dues are 30
    Select(f, 13);
    harness.Click(*f.btnPay);
    AddVoucher(0, 1, 13, "25", "0");
    harness.Click(*f.btnPay);  // overpaid by 5: a refund
    EXPECT_EQ(calls, (std::vector<std::string>{"collect 12 -1", "collect 13 -1", "outlay 13 -1"}));
    EXPECT_EQ(f.CurrentBillId(), 13);
}

TEST_P(BillsListForm, RightsAndPrintAll) {
    UseProgramFiles();
    TBillsList& f = Open();
    // The text of the list printed in each language (the listed bills and their total).
    auto printed = [&](bool arabic) {
        harness.Run([&] { module->SetRTL(arabic); });
        auto folder = harness.GetSession().CacheFolder();
        for (auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
        harness.Click(*f.btnPrintAll);
        std::string text;
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            if (e.path().extension() != ".pdf") continue;
            auto out = cache.path() / "list.txt";
            if (std::system(("pdftotext -layout '" + e.path().string() + "' '" + out.string() + "'").c_str()) != 0)
                continue;
            std::ifstream in(out);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    };
    std::string en = printed(false);
    for (const char* s : {"Abcd Co", "Sami", "1,000.00", "1,305.25", "290.25"})
        EXPECT_NE(en.find(s), std::string::npos) << s;
    EXPECT_EQ(en.find("70.00"), std::string::npos);  // the deleted bill
    std::string ar = printed(true);
    for (const char* s : {"سامي", "1,305.25"}) EXPECT_NE(ar.find(s), std::string::npos) << s;
    harness.Run([&] { module->SetRTL(false); });
    harness.Click(*f.btnClose);
    EXPECT_EQ(harness.Window<TBillsList>(), nullptr);

    TzSecUsersFormPreviliges list;
    list.ScreenKey = "Bills_List";
    list.CanOperate = true;
    module->UserRightsArray.push_back(list);
    TBillsList& g = Open();
    Delete(g, 1, os::kAnswerYes);
    EXPECT_EQ(harness.Messages().back(), "You do not have permission to do this task");
    EXPECT_EQ(Int("SELECT Deleted FROM Bill WHERE Bill_id = 1"), 0);
    harness.Click(*g.btnClose);

    module->UserRightsArray.back().CanOperate = false;
    harness.Run([] { ShowBillsList(); });
    EXPECT_EQ(harness.Window<TBillsList>(), nullptr);
}

TORVANE_BOTH_ENGINES(BillsListForm);

}  // namespace
