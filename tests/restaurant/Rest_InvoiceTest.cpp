#include "restaurant/Rest_Invoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "core/MainModule.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Harness.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PdfFiles.h"

namespace {

class RestInvoiceForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4), (3, 'ماء', 'Water', 4, 1)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علا', 'Alba')");
    }
    // The window of a kind on a new document, as its opener shows it (the table bill on table 5).
    TBillWindow* OpenNew(const TBillWindowKind& kind) {
        if (&kind == &kTableBillWindow) return &OpenBill();
        if (&kind == &kWalkInBillWindow) {
            harness.Run([] { ShowRestInvoiceCash(TBill{}); });
            return harness.Window<TRestInvoiceCash>();
        }
        harness.Run([] { ShowOrderInvoice(0); });
        return harness.Window<TOrderInvoice>();
    }
    // Saves the new document shown for customer 3 with one tea (11.5 with VAT); its number.
    int SaveWithOneTea(TBillWindow& f) {
        harness.Type(*f.xCust_id, "3");
        harness.Key(f, "F12");  // saved: its first line starts with the picker
        Pick(0);
        harness.Key(f, "F12");
        return f.Bill().CurrentId();
    }
    static constexpr const TBillWindowKind* kEveryKind[] = {&kTableBillWindow, &kWalkInBillWindow,
                                                            &kDeliveryOrderWindow};
};

TEST_P(RestInvoiceForm, BillATableWithPickerAndKeys) {
    TRestInvoice& f = OpenBill();
    EXPECT_TRUE(f.Bill().IsNewBill);
    EXPECT_EQ(f.TableName->Caption().en, "5 - Table");

    harness.Key(f, "F7");  // first save of the bill, a line, the picker
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '5'"), 2);
    Pick(0);
    harness.Type(*f.xQty, "2");
    harness.Key(f, "F7");  // saves the line, starts the next
    Pick(1);
    harness.Key(f, "F12");
    harness.Click(*f.btn_Add_db2);
    Pick(2);
    harness.Key(f, "F12");

    int id = f.Bill().CurrentId();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(id)), 3);
    // 2 x 11.5 + 4.6 + 1.15
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)), M("28.75"));
    EXPECT_EQ(f.pTotalPrice->Caption().en, "28.75");
    EXPECT_EQ(f.G->RowCount(), 3);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CurrentUnitsInfo WHERE Unit_id = 5 AND ActualStatus_ID = 2"), 1);

    harness.Key(f, "x", {true});
    EXPECT_EQ(harness.Window<TRestInvoice>(), nullptr);
}

TEST_P(RestInvoiceForm, RefusalsShowThePartTexts) {
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F12");
    harness.Key(f, "F7");
    auto* picker = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(picker, nullptr);
    harness.Key(*picker, "Escape");
    harness.Key(f, "F12");  // the empty line
    ASSERT_FALSE(harness.Messages().empty());
    EXPECT_EQ(harness.Messages().back(), "Invalid Item name.");
    harness.Key(f, "z", {true});
    harness.Type(*f.xDisc, "5");
    harness.Key(f, "F12");
    EXPECT_EQ(harness.Messages().back(), "Invalid discount value.");
}

// A customer number too large for any customer, typed into a bill without lines, or a malformed
// quantity typed into a line, then saved, is refused in the language of the session.
TEST_P(RestInvoiceForm, NumberRefusalsSpeakTheSessionLanguage) {
    TRestInvoice& f = OpenBill();
    const struct {
        bool arabic;
        const char* refusal;
    } languages[] = {{false, "Incorrect number."}, {true, "الرقم غير صحيح."}};
    auto refusedInEachLanguage = [&](web::Edit& edit, const std::string& malformed) {
        for (const auto& l : languages) {
            SCOPED_TRACE(edit.Name() + ": " + l.refusal);
            harness.Run([&] { module->SetRTL(l.arabic); });
            harness.Type(edit, malformed);
            std::vector<std::string> shown = harness.Messages();
            harness.Key(f, "F12");
            for (const auto& m : harness.Messages()) shown.push_back(m);
            EXPECT_FALSE(shown.empty());
            for (const auto& m : shown) EXPECT_EQ(m, l.refusal);
            harness.Type(edit, "1");
        }
    };
    harness.Key(f, "F12");  // the bill's first save starts a line with the picker
    auto* picker = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(picker, nullptr);
    harness.Click(*picker->btnCancel);
    // The empty line goes; the customer can be chosen while the bill has no lines.
    harness.Key(f, "z", {.ctrl = true});
    refusedInEachLanguage(*f.xCust_id, "99999999999");  // beyond any customer number
    harness.Key(f, "F7");
    Pick(0);
    refusedInEachLanguage(*f.xQty, "1.2.3");
}

TEST_P(RestInvoiceForm, PrintSavesFirstAndTheReceiptHoldsItemsVatAndTotal) {
    UseProgramFiles();
    module->SetupData.UseReceiptinInv = true;
    module->SetupData.RecieptInfoinv.Footer1 = "Thanks";
    module->SetupData.FirmInfo.FirmName = "Nour Grill";  // the only name the settings give
    module->SetupData.FirmInfo.FirmNameE.clear();
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F7");
    Pick(0);
    harness.Type(*f.xQty, "2");
    harness.Key(f, "F7");
    Pick(1);
    harness.Click(*f.btnPrint_db);  // the pending line is saved before printing
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill"), M("27.6"));
    std::string text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    for (const char* s : {"Nour Grill", "Tea", "Coffee", "VAT 15", "3.60", "27.60", "waiter", "Thanks"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;

    harness.Run([&] { module->SetRTL(true); });
    harness.Click(*f.btnPrint_db);
    text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    for (const char* s : {"Nour Grill", "شاي", "قهوة", "27.60"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
}

// Ctrl+Z on a document never saved closes the window and leaves nothing; on a saved one the
// first save started its line with the picker, and Space in the item columns picks the item of
// the current line again.
TEST_P(RestInvoiceForm, CancelAndTheItemPickerWorkAlikeOnEveryKind) {
    for (const TBillWindowKind* kind : kEveryKind) {
        SCOPED_TRACE(kind->FormName);
        TBillWindow* f = OpenNew(*kind);
        ASSERT_NE(f, nullptr);
        const TBillFormKind& data = f->Bill().Kind();
        const std::string count = std::string("SELECT COUNT(*) FROM ") + data.HeaderTable;
        const int before = Int(count);
        harness.Key(*f, "z", {.ctrl = true});
        EXPECT_FALSE(f->Showing());
        EXPECT_EQ(Int(count), before);

        f = OpenNew(*kind);
        ASSERT_NE(f, nullptr);
        SaveWithOneTea(*f);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        const std::string lines = std::string("SELECT Item_id FROM ") + data.LinesTable + " WHERE " + data.KeyField +
                                  " = " + std::to_string(f->Bill().CurrentId());
        EXPECT_EQ(Int(lines), 1);

        harness.Key(*f->G, " ");
        Pick(1);
        harness.Key(*f, "F12");
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        EXPECT_EQ(Int(lines), 2);
        harness.Click(*f->CloseButton);
        EXPECT_FALSE(f->Showing());
    }
}

// Payment opens the voucher of the dues (none while nothing is due) after saving what was typed;
// the credits another session stores meanwhile count, and the document shows its credits again
// when the voucher closes. Credits refuse the delete.
TEST_P(RestInvoiceForm, PaymentFollowsTheDuesAndTheDocumentReloadsOnEveryKind) {
    std::vector<std::string> opened;
    TVoucherClosed closed;
    // Each opener is recorded as voucher:document:what it is told besides:voucher number.
    auto forBill = [&](const char* voucher) {
        return [&, voucher](const TBill& bill, int number, const TVoucherClosed& onClosed) {
            opened.push_back(std::string(voucher) + ":" + std::to_string(bill.Bill_id) + ":" + bill.Dues.toString() +
                             ":" + std::to_string(number));
            closed = onClosed;
        };
    };
    auto forOrder = [&](const char* voucher) {
        return [&, voucher](int order, int cust, int number, const TVoucherClosed& onClosed) {
            opened.push_back(std::string(voucher) + ":" + std::to_string(order) + ":" + std::to_string(cust) + ":" +
                             std::to_string(number));
            closed = onClosed;
        };
    };
    SetVoucherOpeners({forBill("collect"), forBill("outlay"), forOrder("collect"), forOrder("outlay"), {}});
    int vouchers = 0;
    // A bill's credits are its vouchers; an order's are stored on the order.
    auto billPaid = [&](int id, const char* amount) { AddVoucher(0, ++vouchers, id, amount, "0"); };
    auto orderPaid = [&](int id, const char* amount) {
        conn->execute(std::string("UPDATE Orders SET Credits = Credits + ") + amount + ", Dues = Dues - " + amount +
                      " WHERE Order_id = " + std::to_string(id));
    };
    const struct {
        const TBillWindowKind& kind;
        const char* collect;  // what the collecting voucher is told: the bill's dues, the order's customer
        const char* refund;   // what the refund is told
        std::function<void(int, const char*)> paid;  // another session adds a credit
    } kinds[] = {
        {kTableBillWindow, "11.5", "-8.5", billPaid},
        {kWalkInBillWindow, "11.5", "-8.5", billPaid},
        {kDeliveryOrderWindow, "3", "3", orderPaid},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.FormName);
        opened.clear();
        TBillWindow* f = OpenNew(k.kind);
        ASSERT_NE(f, nullptr);
        harness.Type(*f->xCust_id, "3");
        harness.Key(*f, "F11");  // saved, with nothing due: no voucher
        EXPECT_EQ(opened, std::vector<std::string>{});
        harness.Key(*f, "F7");
        Pick(0);
        harness.Key(*f, "F11");  // saves the line first
        const std::string id = std::to_string(f->Bill().CurrentId());
        ASSERT_EQ(opened, std::vector<std::string>{"collect:" + id + ":" + k.collect + ":-1"});

        k.paid(f->Bill().CurrentId(), "11.5");  // paid in full meanwhile: nothing to take
        harness.Click(*f->btnPay);
        EXPECT_EQ(opened.size(), 1u);
        k.paid(f->Bill().CurrentId(), "8.5");  // overpaid: the refund
        harness.Click(*f->btnPay);
        EXPECT_EQ(opened.back(), "outlay:" + id + ":" + k.refund + ":-1");
        harness.Run([&] { closed(); });
        EXPECT_EQ(f->xCredits->Caption().en, "20");
        EXPECT_EQ(f->xRemainder->Caption().en, "-8.5");

        harness.Click(*f->btn_del_db);
        EXPECT_EQ(harness.Messages().back(), "Invoice has Credits, you can not delete it");
        harness.Click(*f->CloseButton);
    }
    SetVoucherOpeners({});
}

// A locked document (a closed bill, a delivered order) shows its banner blinking and what it holds
// (the bills' notes), takes no change from the keys or the data steps, silently, and can still be
// paid; a delete is refused with the kind's text until it is unlocked, and then takes its lines.
TEST_P(RestInvoiceForm, ALockedDocumentTakesNoChangeOnEveryKind) {
    conn->execute("DELETE FROM Lists WHERE List_Id = 4");
    conn->execute(
        "INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, 1, 'بدون سكر', 'No sugar'), "
        "(4, 2, 'حار', 'Spicy')");
    const struct {
        const TBillWindowKind& kind;
        const char* banner;
        const char* refusal;
    } kinds[] = {
        {kTableBillWindow, "Bill Closed", "Invoice is closed, you can not delete it"},
        {kWalkInBillWindow, "Bill Closed", "Invoice is closed, you can not delete it"},
        {kDeliveryOrderWindow, "Order Delivered", "Order is delivered , you can not delete it"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.FormName);
        TBillWindow* f = OpenNew(k.kind);
        ASSERT_NE(f, nullptr);
        auto* bill = dynamic_cast<TRestInvoice*>(f);  // the bills have order notes
        if (bill) {
            ASSERT_EQ(bill->dlBillNotes->Items().size(), 2u);
            harness.Choose(*bill->dlBillNotes, 1);
        }
        const TBillFormKind& data = *k.kind.Data;
        const std::string where = std::string(" WHERE ") + data.KeyField + " = " + std::to_string(SaveWithOneTea(*f));
        const std::string lines = std::string("SELECT COUNT(*) FROM ") + data.LinesTable + where;
        if (bill) {
            EXPECT_EQ(Int("SELECT Notes_id FROM Bill" + where), 2);
        }

        EXPECT_FALSE(f->Timer1->Enabled());  // an open document does not blink
        conn->execute(std::string("UPDATE ") + data.HeaderTable + " SET " + data.LockedField + " = 1" + where);
        harness.Click(*f->btnRefresh);
        EXPECT_TRUE(f->pBllClosed->Visible());
        EXPECT_EQ(f->pBllClosed->Caption().en, k.banner);
        EXPECT_FALSE(f->PMaster->Enabled());
        EXPECT_FALSE(f->pDetails->Enabled());
        if (bill) {
            EXPECT_EQ(bill->dlBillNotes->ItemIndex(), 1);
        }
        // The banner blinks in the browser alone: the timer runs while it shows and sends no ticks.
        EXPECT_TRUE(f->Timer1->Enabled());
        EXPECT_EQ(f->Timer1->Blinking(), f->pBllClosed);
        EXPECT_FALSE(f->Timer1->OnTimer);

        const std::size_t said = harness.Messages().size();
        harness.Key(*f, "F7");
        EXPECT_EQ(harness.Window<TUniFormSelectItem>(), nullptr);
        harness.Key(*f, "Delete", {true});
        harness.Run([&] {
            TBillForm& b = f->Bill();
            EXPECT_THROW(b.InsertLine(), os::EAbort);
            EXPECT_THROW(b.db2.edit(), os::EAbort);
            EXPECT_THROW(b.db.edit(), os::EAbort);
            EXPECT_THROW(b.DeleteLine(), os::EAbort);
            EXPECT_EQ(b.PaymentFor(), TPaymentKind::Collect);
        });
        EXPECT_EQ(harness.Messages().size(), said);
        EXPECT_EQ(Int(lines), 1);

        // The bills keep Delete enabled to say why it is refused.
        EXPECT_EQ(f->btn_del_db->Enabled(), k.kind.DeleteWhenLocked);
        if (k.kind.DeleteWhenLocked) harness.Click(*f->btn_del_db);
        else harness.Run([&] { f->Bill().DeleteBill(); });
        EXPECT_EQ(harness.Messages().back(), k.refusal);
        EXPECT_EQ(Int(lines), 1);

        conn->execute(std::string("UPDATE ") + data.HeaderTable + " SET " + data.LockedField + " = 0" + where);
        harness.Click(*f->btnRefresh);
        harness.Click(*f->btn_del_db);
        EXPECT_EQ(Int(std::string("SELECT COUNT(*) FROM ") + data.HeaderTable + where), 0);
        EXPECT_EQ(Int(lines), 0);
        EXPECT_FALSE(f->Showing());
    }
}

// A failure while the window shows the document leaves it taking what is typed afterwards.
TEST_P(RestInvoiceForm, AFailureWhileShowingLeavesTheEditsLive) {
    struct TFailingBill : TRestInvoice {
        bool fail = false;
        void ShowExtras(bool Has) override {
            if (std::exchange(fail, false)) throw std::runtime_error("no notes");
            TRestInvoice::ShowExtras(Has);
        }
    };
    harness.Run([] { ShowBillWindow<TFailingBill>(kTableBillWindow, [](TFailingBill& f) { f.SetTable(5); }); });
    auto* f = harness.Window<TFailingBill>();
    ASSERT_NE(f, nullptr);
    const int id = SaveWithOneTea(*f);
    f->fail = true;
    harness.Click(*f->btnRefresh);
    EXPECT_EQ(harness.Messages().back(), "The action could not be completed. The details are in the server's log.");
    harness.Type(*f->xDisc, "1");
    harness.Key(*f, "F12");
    EXPECT_EQ(Amount("SELECT Disc FROM Bill WHERE Bill_id = " + std::to_string(id)), M("1"));
}

// Two waiters open the same free table. The one who saves second is told so in his language and
// goes on on the bill the first one made; one who closed his new bill unsaved and opens the
// table again gets that bill without a word. The table never holds two bills.
TEST_P(RestInvoiceForm, TwoWaitersOnOneFreeTableShareTheBillMadeFirst) {
    auto otherWaiterBills = [&] {
        TBillFormEnv e;
        e.Db = OtherDb();
        e.TaxPercentage = [] { return db::Money::fromText("15"); };
        TBillForm other(kTableBillKind, e);
        other.TableId = 5;
        other.Load(0);
        other.SaveHeader();
        return other.CurrentId();
    };
    int bills = 0;
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        harness.Run([&] { module->SetRTL(arabic); });
        conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
        TRestInvoice& f = OpenBill(5);
        const int made = otherWaiterBills();
        ++bills;
        harness.Key(f, "F7");
        EXPECT_EQ(harness.Messages(),
                  std::vector<std::string>{arabic ? "قام مستخدم آخر بفتح فاتورة على هذه الطاولة للتو، وهي المعروضة الآن."
                                                  : "Another user has just opened a bill on this table; it is shown now."});
        EXPECT_EQ(f.Bill().CurrentId(), made);
        EXPECT_FALSE(f.Bill().IsNewBill);
        Pick(0);
        harness.Key(f, "F12");
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(made)), 1);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 5"), bills);
        harness.Click(*f.x11dbSpeedButton6);
    }
    harness.Run([&] { module->SetRTL(false); });
    conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");
    harness.Click(*OpenBill(5).x11dbSpeedButton6);
    const int made = otherWaiterBills();
    ++bills;
    TRestInvoice& f = OpenBill(5);
    EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
    EXPECT_EQ(f.Bill().CurrentId(), made);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 5"), bills);
}

TORVANE_BOTH_ENGINES(RestInvoiceForm);

}  // namespace
