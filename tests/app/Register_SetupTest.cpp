#include "app/Register_Setup.h"

#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Cust_Edit.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class BillNewCustomer : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        RegisterSetup();
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علا', 'Alba')");
    }
};

// The bill's "New" button adds a customer and makes it the bill's customer; a cancelled
// addition leaves the bill as it was.
TEST_P(BillNewCustomer, TheAddedCustomerBecomesTheBillsCustomer) {
    TRestInvoice& bill = OpenBill();
    harness.Click(*bill.btnNewCust);
    auto* f = harness.Window<TCusTuniEdit>();
    ASSERT_NE(f, nullptr);
    harness.CloseBox(*f);
    EXPECT_EQ(bill.xCust_id->Text(), "");

    harness.Click(*bill.btnNewCust);
    f = harness.Window<TCusTuniEdit>();
    ASSERT_NE(f, nullptr);
    harness.Type(*f->xName_e, "Nour");
    harness.Click(*f->btnClose);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(bill.xCust_id->Text(), "4");
    EXPECT_EQ(bill.CustomerName->Caption().en, "Nour");
    EXPECT_EQ(bill.Bill().db["Cust_id"].asInteger(), 4);
}

TORVANE_BOTH_ENGINES(BillNewCustomer);

}  // namespace
