/*
 * Types each text from hostile::Texts into the order invoice's phone and address edits, and into
 * the orders list filters, through the session harness. Stored values are compared with what
 * hostile::Shown expects for each edit. Filters must find nothing except the texts that
 * legitimately match, and no message may appear. Dumps taken before and after show that no other
 * row changed.
 */
#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "restaurant/General_Search.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Orders_List.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/HostileTexts.h"

namespace {

class OrderHostileText : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        // One paid order 1 gives the filters a row to find and makes the new order number 2.
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'شاي', 'Tea', 4, 10)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone) VALUES (1, 'علي', 'Ali', '050')");
        conn->execute(
            "INSERT INTO Orders (Order_id, Cust_id, Total_cost, Credits, Dues, Paid, Delivered) "
            "VALUES (1, 1, 10, 10, 0, 1, 0)");
    }
};

// Whatever is typed as phone and address is stored as the edit shows it, and touches nothing else.
TEST_P(OrderHostileText, PhoneAndAddressAreStoredAsTyped) {
    harness.Run([&] { ShowOrderInvoice(0); });
    auto* f = harness.Window<TOrderInvoice>();
    ASSERT_NE(f, nullptr);
    harness.Click(*f->xCust_id_);
    auto* search = harness.Window<TGeneralSearch>();
    ASSERT_NE(search, nullptr);
    harness.Choose(*search->GValueList, 0);
    harness.Click(*search->btnOk);
    // F12 saves the header, the picker adds a line, and the second F12 saves it.
    harness.Key(*f, "F12");
    Pick(0);
    harness.Key(*f, "F12");
    const int id = f->Order().CurrentId();
    ASSERT_EQ(id, 2);
    // Rows of other orders and of customers are dumped first, to prove the texts reach only order
    // 2.
    const std::string others = Dump("Orders WHERE Order_id <> 2", "Order_id") + Dump("Customers", "Cust_id");
    const std::string where = " FROM Orders WHERE Order_id = 2";
    for (const auto& text : hostile::Texts()) {
        const std::string label = hostile::Label(text);
        harness.Type(*f->xPhone, text);
        harness.Type(*f->xShip_addr, text);
        harness.Key(*f, "F12");
        // Phone and address are checked with limits of 15 and 250 passed to hostile::Shown.
        EXPECT_EQ(Value("SELECT Phone" + where).toString(), hostile::Shown(text, "", 15)) << label;
        EXPECT_EQ(Value("SELECT Ship_addr" + where).toString(), hostile::Shown(text, "", 250)) << label;
    }
    EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
    EXPECT_EQ(Dump("Orders WHERE Order_id <> 2", "Order_id") + Dump("Customers", "Cust_id"), others);
}

// Typed filters never break the list's statement or change a row; quotes and wildcards match
// themselves, so none of these finds the one order.
TEST_P(OrderHostileText, ListFiltersAreOnlyPatterns) {
    harness.Run([&] { ShowOrdersList(); });
    auto* f = harness.Window<TOrdersList>();
    ASSERT_NE(f, nullptr);
    const std::string before = Dump("Orders", "Order_id");
    for (web::Edit* edit : {f->CustomerName, f->CustPhone, f->OrderID}) {
        for (const auto& text : hostile::Texts()) {
            harness.Type(*edit, text);
            const std::string shown = edit->Text();
            // Only empty text, a wildcard character alone, "1" in the order number, or "0" in the
            // phone (which occurs in customer 1's "050") may find order 1.
            bool matches = shown.empty() || shown == "*" || shown == "%" || shown == "_" ||
                           (edit == f->OrderID && shown == "1") || (edit == f->CustPhone && shown == "0");
            if (!matches) EXPECT_EQ(f->db.recordCount(), 0) << edit->Name() << " <- " << hostile::Label(text);
        }
        // Clearing every filter brings the single order back before the next edit is tried.
        harness.Click(*f->btnClearAll);
        EXPECT_EQ(f->db.recordCount(), 1);
    }
    EXPECT_TRUE(harness.Messages().empty()) << harness.Messages().front();
    EXPECT_EQ(Dump("Orders", "Order_id"), before);
}

TORVANE_BOTH_ENGINES(OrderHostileText);

}  // namespace
