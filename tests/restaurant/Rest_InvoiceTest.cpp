#include "restaurant/Rest_Invoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/MainModule.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Harness.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "core/Voucher_Openers.h"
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
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
                      "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4), (3, 'ماء', 'Water', 4, 1)");
    }
    // Answers the open picker with the item whose row is Row.
    void Pick(int row) {
        auto* picker = harness.Window<TUniFormSelectItem>();
        ASSERT_NE(picker, nullptr);
        harness.Choose(*picker->G, row);
        harness.Click(*picker->btnOk);
    }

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

TEST_P(RestInvoiceForm, PaymentOpensTheVoucherAndTheBillReloadsWhenItCloses) {
    std::vector<std::string> opened;
    TVoucherClosed closed;
    auto record = [&](const char* kind) {
        return [&, kind](const TBill& bill, int voucher, const TVoucherClosed& onClosed) {
            opened.push_back(std::string(kind) + ":" + std::to_string(bill.Bill_id) + ":" + bill.Dues.toString() + ":" +
                             std::to_string(voucher));
            closed = onClosed;
        };
    };
    SetVoucherOpeners({record("collect"), record("outlay"), {}, {}, {}});
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F11");  // a new bill with nothing due: no voucher
    harness.Key(f, "F7");
    Pick(0);
    harness.Key(f, "F11");  // saves the line first
    int id = f.Bill().CurrentId();
    ASSERT_EQ(opened, std::vector<std::string>{"collect:" + std::to_string(id) + ":11.5:-1"});
    AddVoucher(0, 1, id, "20", "0");
    harness.Run([&] { closed(); });
    EXPECT_EQ(f.xCredits->Caption().en, "20");
    EXPECT_EQ(f.xRemainder->Caption().en, "-8.5");
    harness.Click(*f.btnPay);
    EXPECT_EQ(opened.back(), "outlay:" + std::to_string(id) + ":-8.5:-1");
    SetVoucherOpeners({});
}

TEST_P(RestInvoiceForm, ClosedBillBlinksAndLocksAndNotesAreKept) {
    conn->execute("DELETE FROM Lists WHERE List_Id = 4");
    conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, 1, 'بدون سكر', 'No sugar'), "
                  "(4, 2, 'حار', 'Spicy')");
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F12");  // the first save starts a line with the picker: cancelled, dropped
    auto* picker = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(picker, nullptr);
    harness.Click(*picker->btnCancel);
    harness.Key(f, "z", {.ctrl = true});
    ASSERT_EQ(f.dlBillNotes->Items().size(), 2u);
    harness.Choose(*f.dlBillNotes, 1);
    harness.Key(f, "F12");
    int id = f.Bill().CurrentId();
    EXPECT_EQ(Int("SELECT Notes_id FROM Bill WHERE Bill_id = " + std::to_string(id)), 2);

    EXPECT_FALSE(f.Timer1->Enabled());  // an open bill does not blink
    conn->execute("UPDATE Bill SET IsClosed = 1");
    harness.Click(*f.btnRefresh);
    EXPECT_TRUE(f.pBllClosed->Visible());
    EXPECT_FALSE(f.PMaster->Enabled());
    EXPECT_FALSE(f.pDetails->Enabled());
    EXPECT_EQ(f.dlBillNotes->ItemIndex(), 1);
    // The banner blinks in the browser alone: the timer runs while it shows and sends no ticks.
    EXPECT_TRUE(f.Timer1->Enabled());
    EXPECT_EQ(f.Timer1->Blinking(), f.pBllClosed);
    EXPECT_FALSE(f.Timer1->OnTimer);
    harness.Click(*f.btn_del_db);
    EXPECT_EQ(harness.Messages().back(), "Invoice is closed, you can not delete it");
}

TEST_P(RestInvoiceForm, PrintSavesFirstAndTheReceiptHoldsItemsVatAndTotal) {
    UseProgramFiles();
    module->SetupData.UseReceiptinInv = true;
    module->SetupData.RecieptInfoinv.Footer1 = "Thanks";
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F7");
    Pick(0);
    harness.Type(*f.xQty, "2");
    harness.Key(f, "F7");
    Pick(1);
    harness.Click(*f.btnPrint_db);  // the pending line is saved before printing
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill"), M("27.6"));
    std::string text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    for (const char* s : {"Tea", "Coffee", "VAT 15", "3.60", "27.60", "waiter", "Thanks"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;

    harness.Run([&] { module->SetRTL(true); });
    harness.Click(*f.btnPrint_db);
    text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    for (const char* s : {"شاي", "قهوة", "27.60"}) EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
}

// Ctrl+Z on a document never saved closes the window and leaves nothing; on a saved one the
// first save started its line with the picker, and Space in the item columns picks the item of
// the current line again.
TEST_P(RestInvoiceForm, CancelAndTheItemPickerWorkAlikeOnEveryKind) {
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علا', 'Alba')");
    const struct {
        const char* name;
        std::function<TBillWindow*()> open;
    } kinds[] = {
        {"table bill", [&]() -> TBillWindow* { return &OpenBill(); }},
        {"walk-in bill",
         [&]() -> TBillWindow* {
             harness.Run([] { ShowRestInvoiceCash(TBill{}); });
             return harness.Window<TRestInvoiceCash>();
         }},
        {"delivery order",
         [&]() -> TBillWindow* {
             harness.Run([] { ShowOrderInvoice(0); });
             return harness.Window<TOrderInvoice>();
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        TBillWindow* f = k.open();
        ASSERT_NE(f, nullptr);
        const TBillFormKind& data = f->Bill().Kind();
        const std::string count = std::string("SELECT COUNT(*) FROM ") + data.HeaderTable;
        const int before = Int(count);
        harness.Key(*f, "z", {.ctrl = true});
        EXPECT_FALSE(f->Showing());
        EXPECT_EQ(Int(count), before);

        f = k.open();
        ASSERT_NE(f, nullptr);
        harness.Type(*f->xCust_id, "3");
        harness.Key(*f, "F12");  // saved: its first line starts with the picker
        Pick(0);
        harness.Key(*f, "F12");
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

TORVANE_BOTH_ENGINES(RestInvoiceForm);

}  // namespace
