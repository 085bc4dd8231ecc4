/*
 * Checks, on both engines, that the new-customer button of each bill window opens the customer
 * editor and that a customer added there fills the bill's customer id, name and record, which then
 * reach the saved header row. Before each test the fixture registers the setup procedures and
 * seeds one table unit and customer 3.
 */
#include "app/Register_Setup.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class BillNewCustomer : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        // A skipped run stops here, before the seeding below uses the connection.
        if (IsSkipped()) return;
        RegisterSetup();
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        // With customer 3 already present, the three cases share this database and expect ids 4, 5
        // and 6, one for each customer they add.
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علا', 'Alba')");
    }
};

// The "New" button of every bill kind (table bill, walk-in bill, delivery order) adds a
// customer and makes it that document's customer, so the document saves with it; a cancelled
// addition leaves the document as it was.
TEST_P(BillNewCustomer, TheAddedCustomerBecomesTheBillsCustomer) {
    struct Case {
        const char* name;
        std::function<TBillWindow*()> open;
        int expectedId;
    } cases[] = {
        {"Nour", [&]() -> TBillWindow* { return &OpenBill(); }, 4},
        {"Hala",
         [&]() -> TBillWindow* {
             harness.Run([] { ShowRestInvoiceCash(TBill{}); });
             return harness.Window<TRestInvoiceCash>();
         },
         5},
        {"Sami",
         [&]() -> TBillWindow* {
             harness.Run([] { ShowOrderInvoice(0); });
             return harness.Window<TOrderInvoice>();
         },
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBillWindow* bill = c.open();
        ASSERT_NE(bill, nullptr);
        harness.Click(*bill->btnNewCust);
        auto* f = harness.Window<TCusTuniEdit>();
        ASSERT_NE(f, nullptr);
        // Closing the editor without saving must leave the bill's customer field empty.
        harness.CloseBox(*f);
        EXPECT_EQ(bill->xCust_id->Text(), "");

        harness.Click(*bill->btnNewCust);
        f = harness.Window<TCusTuniEdit>();
        ASSERT_NE(f, nullptr);
        harness.Type(*f->xName_e, c.name);
        harness.Click(*f->btnClose);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        EXPECT_EQ(bill->xCust_id->Text(), std::to_string(c.expectedId));
        EXPECT_EQ(bill->CustomerName->Caption().en, c.name);
        // The bill's dataset already holds the new id before the save, so the save below stores
        // it.
        EXPECT_EQ(bill->Bill().db["Cust_id"].asInteger(), c.expectedId);

        harness.Click(*bill->btn_save_db);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        const TBillFormKind& kind = bill->Bill().Kind();
        // Reads the row back through the kind's own header table and key field, since each bill
        // kind saves to a table of its own.
        EXPECT_EQ(Int(std::string("SELECT Cust_id FROM ") + kind.HeaderTable + " WHERE " + kind.KeyField + " = " +
                      std::to_string(bill->Bill().CurrentId())),
                  c.expectedId);
        // The first save starts the first line with the item picker.
        auto* picker = harness.Window<TUniFormSelectItem>();
        ASSERT_NE(picker, nullptr);
        harness.CloseBox(*picker);
    }
}

TORVANE_BOTH_ENGINES(BillNewCustomer);

}  // namespace
