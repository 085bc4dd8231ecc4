/*
 * Drives the order invoice window through the session harness as a user would. The customer is
 * chosen in the general search, F12 saves the header and then each line, F7 adds a line and the
 * item picker fills it. The calendar sets the date, and F10 prints a PDF whose text is searched.
 * The fixture seeds tea at 10, coffee at 4 and two customers with phone and address; SavedOrder
 * chains these steps into one saved order for customer 1, and the tests read the stored rows and
 * the window's captions.
 */
#include "restaurant/Order_Invoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Top_General.h"
#include "core/UniFormCalendar.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PdfFiles.h"

namespace {

class OrderInvoiceForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4)");
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone, Ship_addr) VALUES "
            "(1, 'علي', 'Ali', '0501234567', '12 Palm Street'), (2, 'منى', 'Mona', '0559', 'Harbour Road')");
    }
    TOrderInvoice& Open(int order = 0) {
        // Order 0 opens a new order.
        harness.Run([&] { ShowOrderInvoice(order); });
        auto* f = harness.Window<TOrderInvoice>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Chooses the customer of the search's row (rows in Cust_id order).
    void ChooseCustomer(TOrderInvoice& f, int row) {
        harness.Click(*f.xCust_id_);
        auto* search = harness.Window<TGeneralSearch>();
        ASSERT_NE(search, nullptr);
        harness.Choose(*search->GValueList, row);
        harness.Click(*search->btnOk);
    }
    // A saved order of customer 1 with one tea (11.5 with VAT).
    int SavedOrder(TOrderInvoice& f) {
        ChooseCustomer(f, 0);
        harness.Key(f, "F12");  // the header, then its first line with the picker
        Pick(0);
        harness.Key(f, "F12");
        return f.Order().CurrentId();
    }
};

TEST_P(OrderInvoiceForm, CustomerIsRequiredAndTheSearchCopiesPhoneAndAddress) {
    TOrderInvoice& f = Open();
    EXPECT_TRUE(f.Order().IsNewBill);
    harness.Key(f, "F12");
    // Saving without a customer shows the message and stores nothing.
    ASSERT_FALSE(harness.Messages().empty());
    EXPECT_EQ(harness.Messages().back(), "You must Enter customer name.");
    harness.Type(*f.xCust_id, "99");  // no such customer
    harness.Key(f, "F12");
    EXPECT_EQ(harness.Messages().back(), "You must Enter customer name.");
    // Neither attempt created an order row.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Orders"), 0);

    // Row 1 is customer 2, Mona, whose phone and address are copied into the order's edits.
    ChooseCustomer(f, 1);
    EXPECT_EQ(f.xPhone->Text(), "0559");
    EXPECT_EQ(f.xShip_addr->Text(), "Harbour Road");
    EXPECT_EQ(f.CustomerName->Caption().en, "Mona");
    // The address typed over the copy is what gets stored.
    harness.Type(*f.xShip_addr, "Harbour Road, gate 3");
    harness.Key(f, "F12");  // saved: the first line starts with the picker
    Pick(0);
    // Two of the first item, then F7 opens a second line that the picker fills with row 1, coffee.
    harness.Type(*f.xQty, "2");
    harness.Key(f, "F7");
    Pick(1);
    harness.Key(f, "F12");

    int id = f.Order().CurrentId();
    EXPECT_EQ(id, 1);
    // The order keeps customer 2, the copied phone and the edited address.
    EXPECT_EQ(Int("SELECT Cust_id FROM Orders WHERE Order_id = 1"), 2);
    EXPECT_EQ(Value("SELECT Phone FROM Orders WHERE Order_id = 1").toString(), "0559");
    EXPECT_EQ(Value("SELECT Ship_addr FROM Orders WHERE Order_id = 1").toString(), "Harbour Road, gate 3");
    EXPECT_EQ(Int("SELECT Order_date FROM Orders WHERE Order_id = 1"), 20260314);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Orders_items WHERE Order_id = 1"), 2);
    // 2 x 11.5 + 4.6
    EXPECT_EQ(Amount("SELECT Total_cost FROM Orders WHERE Order_id = 1"), M("27.6"));
    EXPECT_EQ(Amount("SELECT Dues FROM Orders WHERE Order_id = 1"), M("27.6"));
    EXPECT_EQ(f.pTotalPrice->Caption().en, "27.6");
    // With lines the number edit is locked, the search still changes the customer.
    EXPECT_FALSE(f.xCust_id->Enabled());
    EXPECT_TRUE(f.xCust_id_->Enabled());

    // Later changes of the customer do not reach the order.
    conn->execute("UPDATE Customers SET Phone = '0999' WHERE Cust_id = 2");
    harness.Click(*f.btnRefresh);
    EXPECT_EQ(f.xPhone->Text(), "0559");
}

TEST_P(OrderInvoiceForm, DatePickedInTheCalendarAndCancelClosesTheForm) {
    TOrderInvoice& f = Open();
    int id = SavedOrder(f);
    harness.Click(*f.xOrder_date);
    auto* cal = harness.Window<TTUniFormCalendar>();
    ASSERT_NE(cal, nullptr);
    harness.Type(*cal->edtYear, "2024");
    harness.Type(*cal->edtMonth, "3");
    harness.Type(*cal->edtDay, "5");
    harness.Click(*cal->btnOk);
    // Year 2024, month 3 and day 5 come back as the number 20240305, which F12 then stores.
    EXPECT_EQ(f.ass->Caption().en, "20240305");
    harness.Key(f, "F12");
    EXPECT_EQ(Int("SELECT Order_date FROM Orders WHERE Order_id = " + std::to_string(id)), 20240305);

    harness.Type(*f.xPhone, "0777");
    // Cancel drops the unsaved phone and closes the window; the order keeps customer 1's phone.
    harness.Click(*f.btnCancel_db);
    EXPECT_EQ(harness.Window<TOrderInvoice>(), nullptr);
    EXPECT_EQ(Value("SELECT Phone FROM Orders WHERE Order_id = " + std::to_string(id)).toString(), "0501234567");
}

TEST_P(OrderInvoiceForm, PrintsTheReceiptWithPhoneAndAddress) {
    TOrderInvoice& f = Open();
    UseProgramFiles();
    // The order receipt and its footer are switched on before the order is saved and printed.
    module->SetupData.UseReceiptinOrd = true;
    module->SetupData.RecieptInfoOrd.Footer1 = "Fast delivery";
    SavedOrder(f);
    harness.Key(f, "F10");
    std::string text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    // The tea line must print with two decimals as 11.50.
    for (const char* s : {"Order no: 1", "0501234567", "12 Palm Street", "Tea", "11.50", "waiter", "Fast delivery"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
}

// The English order print is titled as the form is, and names the firm by its English name, or
// by its name when the settings give no English one (the same for the address).
TEST_P(OrderInvoiceForm, TheEnglishPrintIsAnOrderInvoiceOfTheFirm) {
    TOrderInvoice& f = Open();
    UseProgramFiles();
    SavedOrder(f);
    TFirmInfo& firm = module->SetupData.FirmInfo;
    firm.FirmName = "Nour Grill";
    firm.Address = "King Road 4";
    // With no English name or address, the print falls back to the firm's name and address; with
    // both set, only the English ones appear.
    const struct {
        const char *nameE, *addressE;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {"", "", {"Nour Grill", "King Road 4"}, {}},
        {"Light Grill", "Port Road 9", {"Light Grill", "Port Road 9"}, {"Nour Grill", "King Road 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameE);
        firm.FirmNameE = c.nameE;
        firm.AddressE = c.addressE;
        // Each case prints again, so the newest PDF reflects the settings just made.
        harness.Key(f, "F10");
        const std::string text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
        EXPECT_NE(text.find("Order Invoice"), std::string::npos) << text;
        // The title is the form's own, never "Restaurant".
        EXPECT_EQ(text.find("Restaurant"), std::string::npos) << text;
        for (const char* s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
        for (const char* s : c.hidden) EXPECT_EQ(text.find(s), std::string::npos) << s << " in:\n" << text;
    }
}

// Instantiates the fixture's tests for each engine.
TORVANE_BOTH_ENGINES(OrderInvoiceForm);

}  // namespace
