/*
 * Tests the walk-in bill window against a test database with one table unit tied to bill 4, so new
 * walk-in bills are numbered after it. The fixture opens the window on a stored bill or on a new
 * one. It can also swap the voucher openers for recorders that log each opened voucher as text.
 * Each test drives keys and clicks through the harness, then checks database rows, form captions
 * and the recorded vouchers.
 */
#include "restaurant/Rest_Invoice_Cash.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Voucher_Openers.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class WalkInBillForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 2, 4);
        AddBill(4, 5, "30");  // a table bill: walk-in bills are numbered after it
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4)");
    }
    // A billId above 0 loads that stored bill's info; otherwise bill number 0 opens a new bill.
    // The result is null when no window shows, as when the user's rights refuse the screen.
    TRestInvoiceCash* Open(int billId) {
        TBill bill;
        if (billId > 0) bill.GetBillInfo(Db(), billId);
        else bill.Bill_id = 0;
        harness.Run([&] { ShowRestInvoiceCash(bill); });
        return harness.Window<TRestInvoiceCash>();
    }
    std::vector<std::string> opened;
    // Only the collect and outlay slots get recorders, and the other three stay empty. Each entry
    // reads kind:bill:dues:voucher, for example "collect:5:16.1:-1".
    void RecordVouchers() {
        auto record = [this](const char* kind) {
            return [this, kind](const TBill& bill, int voucher, const TVoucherClosed&) {
                opened.push_back(std::string(kind) + ":" + std::to_string(bill.Bill_id) + ":" + bill.Dues.toString() +
                                 ":" + std::to_string(voucher));
            };
        };
        SetVoucherOpeners({record("collect"), record("outlay"), {}, {}, {}});
    }
    // The openers are cleared before the base teardown because the recorders capture this fixture
    // and its opened vector.
    void TearDown() override {
        SetVoucherOpeners({});
        SessionFormTest::TearDown();
    }
};

TEST_P(WalkInBillForm, NewBillIsNumberedAfterAllBillsAndFirstSaveOpensThePicker) {
    RecordVouchers();
    TRestInvoiceCash* f = Open(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TableName->Caption().en, "Cash Customer invoice ");
    EXPECT_TRUE(f->Bill().IsNewBill);

    harness.Key(*f, "F12");  // the first save starts the first line with the picker
    // Bill 5 follows the existing bill 4.
    EXPECT_EQ(Int("SELECT Table_id FROM Bill WHERE Bill_id = 5"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id = 5 AND Notes_id = 0"), 1);  // no note: 0, not Null
    EXPECT_EQ(f->BillCopy.Bill_id, 5);
    Pick(0);
    harness.Key(*f, "F12");
    // One tea: 10 plus 15% VAT gives 11.5.
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = 5"), M("11.5"));
    EXPECT_EQ(f->BillCopy.Dues, M("11.5"));
    // No table is touched by a walk-in bill.
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), 4);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Unit_id = '0'"), 0);

    harness.Key(*f, "F7");
    Pick(1);
    harness.Key(*f, "F11");  // saves the line; the dues follow the new total
    // Adding one coffee, 4 plus 15% or 4.6, raises the dues from 11.5 to 16.1.
    EXPECT_EQ(f->BillCopy.Dues, M("16.1"));
    ASSERT_EQ(opened, std::vector<std::string>{"collect:5:16.1:-1"});
    // It prints as the table bill prints.
    UseProgramFiles();
    harness.Key(*f, "F10");
    bool pdf = false;
    // Passes if any PDF at all appears in the session's cache folder.
    for (auto& e : std::filesystem::directory_iterator(harness.GetSession().CacheFolder()))
        pdf |= e.path().extension() == ".pdf";
    EXPECT_TRUE(pdf);

    // A further bill from the header's Add: the form shows and pays that one.
    harness.Click(*f->btn_add_db);
    // After Add the bill number stays 0 until the first save, which gives it 6.
    EXPECT_EQ(f->BillCopy.Bill_id, 0);
    harness.Click(*f->btn_save_db);
    EXPECT_EQ(f->BillCopy.Bill_id, 6);
    Pick(1);
    harness.Click(*f->btnPay);
    // Bill 6 holds only one coffee, so its dues are 4.6.
    EXPECT_EQ(opened.back(), "collect:6:4.6:-1");
    EXPECT_EQ(f->xBill_id->Caption().en, "6");
}

TEST_P(WalkInBillForm, EditingAStoredBillAndDeletingItTakesItsLines) {
    AddBill(8, 0, "23");
    conn->execute(
        "INSERT INTO Bill_items (Bill_id, Item_id, Qty, Rate, Added_Tax_amount, Added_Tax_Perc) VALUES "
        "(8, 1, 2, 10, 1.5, 15)");
    TRestInvoiceCash* f = Open(8);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Bill().IsNewBill);
    EXPECT_EQ(f->xBill_id->Caption().en, "8");
    EXPECT_EQ(f->G->RowCount(), 1);
    // A discount typed and not saved is kept when the form follows another bill.
    AddBill(9, 0, "0");
    harness.Type(*f->xDisc, "3");
    // Opening another bill reuses the same window rather than showing a second one.
    ASSERT_EQ(Open(9), f);
    EXPECT_EQ(f->xBill_id->Caption().en, "9");
    EXPECT_EQ(Amount("SELECT Disc FROM Bill WHERE Bill_id = 8"), M("3"));
    // Bill 8 was stored with a total of 23, and the saved discount of 3 leaves 20.
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = 8"), M("20"));
    harness.Click(*f->btn_add_db);  // an untouched new bill is not stored
    ASSERT_EQ(Open(8), f);
    // Bills 4, 8 and 9 remain, because the untouched new bill was never stored.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 3);
    harness.Click(*f->btn_del_db);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id = 8"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = 8"), 0);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), 4);
}

TEST_P(WalkInBillForm, RightsAreAskedForTheWalkInScreen) {
    AddBill(8, 0, "0");
    // The rights record grants operate and edit only, so the delete below is refused.
    TzSecUsersFormPreviliges walkIn;
    walkIn.ScreenKey = "Rest_Invoice_Cash";
    walkIn.CanOperate = true;
    walkIn.CanEdit = true;
    module->UserRightsArray.push_back(walkIn);
    TRestInvoiceCash* f = Open(8);
    ASSERT_NE(f, nullptr);
    harness.Click(*f->btn_del_db);
    EXPECT_EQ(harness.Messages().back(), "You do not have permission to do this task");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id = 8"), 1);
    harness.Key(*f, "x", {true});

    // Without operate rights the window does not open, and no message is added.
    module->UserRightsArray.back().CanOperate = false;
    std::size_t said = harness.Messages().size();
    EXPECT_EQ(Open(0), nullptr);
    EXPECT_EQ(harness.Messages().size(), said);
}

TORVANE_BOTH_ENGINES(WalkInBillForm);

}  // namespace
