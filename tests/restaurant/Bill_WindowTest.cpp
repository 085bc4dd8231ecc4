// The one bill window of the three kinds: what is written once works on every kind.
#include "restaurant/Bill_View.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Rest_Invoice_Cash.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class BillWindowKinds : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
                      "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علا', 'Alba')");
    }
    struct Kind {
        const char* name;
        std::function<TBillWindow*()> open;
    };
    std::vector<Kind> Kinds() {
        return {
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
    }
    void Pick(int row) {
        auto* picker = harness.Window<TUniFormSelectItem>();
        ASSERT_NE(picker, nullptr);
        harness.Choose(*picker->G, row);
        harness.Click(*picker->btnOk);
    }
};

// Ctrl+Z on a document never saved closes the window and leaves nothing; on a saved one the
// first save started its line with the picker, and Space in the item columns picks the item of
// the current line again.
TEST_P(BillWindowKinds, CancelAndTheItemPickerWorkAlikeOnEveryKind) {
    for (const Kind& k : Kinds()) {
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

TORVANE_BOTH_ENGINES(BillWindowKinds);

}  // namespace
