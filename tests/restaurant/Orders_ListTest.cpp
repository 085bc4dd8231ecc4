/*
 * Drives the orders list form through the test harness against a seeded session database on both
 * engines. It covers the filters and their rounded total, row moves that mark orders paid and open
 * payment vouchers, and the Delivered button, including when the database refuses it. It also
 * covers the order form opened from the list and printing the listed orders to a PDF. The fixture
 * seeds three customers and four orders before each test. Each test opens the form with Open, acts
 * through harness clicks, typing and grid events, and reads the rows through Listed so the cursor
 * stays where it is.
 */
#include "restaurant/Orders_List.h"

#include <gtest/gtest.h>

#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "restaurant/Order_Invoice.h"
#include "restaurant/Orders_List_Sql.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PdfFiles.h"

namespace {

class OrdersListForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        // Customer 3's Latin name contains "Ali", so a name filter of "ali" matches customers 1
        // and 3 alike.
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone) VALUES (1, 'علي', 'Ali', '0501234'), "
            "(2, 'منى', 'Mona', '0559'), (3, 'علي بابا', 'Ali Baba', '0507')");
        // Dues come out as total minus credits: order 1 owes 10, order 2 owes 0, order 3 owes -3
        // and order 12 (customer 3) owes 1000.5. The four totals sum to 1035.5.
        AddOrder(1, 20260314, 1, "10", "0");
        AddOrder(2, 20260314, 2, "20", "20");
        AddOrder(3, 20260315, 1, "5", "8");  // overpaid
        AddOrder(12, 20260314, 3, "1000.5", "0");
    }
    // Total and credits are spliced into the statement as SQL literals so that the database itself
    // computes Dues as total - credits. Id, date and customer go in as bound parameters, and time
    // and user are fixed.
    void AddOrder(int id, int date, int cust, const std::string& total, const std::string& credits) {
        conn->execute(
            "INSERT INTO Orders (Order_id, Order_date, Order_time, Cust_id, Total_cost, Credits, Dues, Paid, "
            "Delivered, Deleted, User_id) VALUES (?, ?, 1230, ?, " +
                total + ", " + credits + ", " + total + " - " + credits + ", 0, 0, 0, 7)",
            {id, date, cust});
    }
    // Runs ShowOrdersList inside the harness and hands back the TOrdersList window it left open.
    TOrdersList& Open() {
        harness.Run([&] { ShowOrdersList(); });
        auto* f = harness.Window<TOrdersList>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // The listed order numbers, read without moving the cursor (a move marks orders paid).
    static std::string Listed(const TOrdersList& f) {
        std::string ids;
        // An inactive dataset yields the empty string, which is what the cases that find nothing
        // expect.
        if (!f.db.active()) return ids;
        for (int r = 0; r < f.db.recordCount(); ++r)
            ids += (ids.empty() ? "" : ",") + f.db.valueAt(r, "Order_id").toString();
        return ids;
    }
    // A grid select event on the given row, column 0, is how a row move reaches the form. Rows
    // follow Order_id order, so row 1 is order 2 and row 4 is order 20.
    void Row(TOrdersList& f, int row) { harness.Fire(*f.G, "select", {{"row", row}, {"col", 0}}); }
};

TEST_P(OrdersListForm, FiltersNarrowTheListAndItsTotal) {
    TOrdersList& f = Open();
    EXPECT_EQ(Listed(f), "1,2,3,12");
    // The caption rounds 1035.5 a half away from zero to 1,036 and adds a thousands separator.
    EXPECT_EQ(f.SumTotalCost->Caption().en, "1,036");  // 1035.5
    // In the cases below, index 0 leaves paid status unfiltered, 1 keeps orders whose dues are not
    // zero (order 3's -3 included) and 2 keeps those with zero dues.
    EXPECT_EQ(f.cbPaid->Items().size(), 3u);

    // Worked example: the order number prefix "1" keeps orders 1 and 12, and 10 + 1000.5 = 1010.5
    // shows as 1,011. The pattern "*Baba" keeps only customer 3's order 12, whose 1000.5 shows as
    // 1,001.
    struct Case {
        // Member pointer to the filter edit to type into. Null means only the paid choice changes
        // in that case.
        web::Edit* TOrdersList::*edit;
        int paid;
        const char* typed;
        const char* listed;
        const char* total;  // whole amounts, a half away from zero
    } cases[] = {
        {nullptr, 1, "", "1,3,12", "1,016"},  // with dues, negative dues too
        {nullptr, 2, "", "2", "20"},
        {&TOrdersList::CustPhone, 0, "050", "1,3,12", "1,016"},
        {&TOrdersList::CustomerName, 0, "*Baba", "12", "1,001"},
        {&TOrdersList::CustomerName, 0, "ali", "1,3,12", "1,016"},
        {&TOrdersList::OrderID, 0, "1", "1,12", "1,011"},  // a prefix of the number
        {&TOrdersList::CustomerName, 0, "O'Brien'); Delete From Orders; --", "", ""},
    };
    // Each case starts with btnClearAll so that no filter carries over from the case before it.
    for (const Case& c : cases) {
        harness.Click(*f.btnClearAll);
        if (c.edit) harness.Type(*(f.*c.edit), c.typed);
        harness.Choose(*f.cbPaid, c.paid);
        EXPECT_EQ(Listed(f), c.listed) << c.typed << " / " << c.paid;
        EXPECT_EQ(f.SumTotalCost->Caption().en, c.total) << c.typed << " / " << c.paid;
    }
    // The name holding a quoted statement matched nothing and removed nothing, so all four orders
    // remain.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Orders"), 4);
    // With no rows listed, the total caption is empty rather than zero.
    EXPECT_EQ(f.SumTotalCost->Caption().en, "");

    // A picked day; Delete in the date box forgets it.
    harness.Click(*f.btnClearAll);
    // btnBillDate opens a calendar. Day 15 keeps only order 3, the one order seeded on the later
    // of the two days.
    harness.Click(*f.btnBillDate);
    auto* cal = harness.Window<TTUniFormCalendar>();
    ASSERT_NE(cal, nullptr);
    harness.Type(*cal->edtDay, "15");
    harness.Click(*cal->btnOk);
    EXPECT_EQ(Listed(f), "3");
    // Delete in the date box empties it and lifts the date filter, so all four orders come back.
    harness.Key(*f.OrderDate, "Delete");
    EXPECT_EQ(f.OrderDate->Text(), "");
    EXPECT_EQ(Listed(f), "1,2,3,12");

    // The customer number fills the name filter, and so does the customer search.
    harness.Type(*f.xCust_ID, "2");
    // Typing customer 2 into xCust_ID fills CustomerName with that customer's Latin name, and that
    // name then filters the list down to order 2.
    EXPECT_EQ(f.CustomerName->Text(), "Mona");
    EXPECT_EQ(Listed(f), "2");
    // xCust_ID_ opens a TGeneralSearch picker. Choosing its first row and pressing OK writes
    // customer 1 back into xCust_ID.
    harness.Click(*f.xCust_ID_);
    auto* search = harness.Window<TGeneralSearch>();
    ASSERT_NE(search, nullptr);
    harness.Choose(*search->GValueList, 0);
    harness.Click(*search->btnOk);
    EXPECT_EQ(f.xCust_ID->Text(), "1");
    EXPECT_EQ(Listed(f), "1,3,12");  // "Ali" is also in "Ali Baba"
}

TEST_P(OrdersListForm, RowsMarkPaidTakePaymentAndAreDelivered) {
    std::vector<std::string> opened;
    // record builds a voucher opener that logs kind:order:customer:voucher into opened. Collect
    // and outlay take the third and fourth slots of SetVoucherOpeners, and the other slots stay
    // empty.
    auto record = [&](const char* kind) {
        return [&, kind](int order, int cust, int voucher, const TVoucherClosed&) {
            opened.push_back(std::string(kind) + ":" + std::to_string(order) + ":" + std::to_string(cust) + ":" +
                             std::to_string(voucher));
        };
    };
    SetVoucherOpeners({{}, {}, record("collect"), record("outlay"), {}});
    // Order 20 has zero total and zero credits, so its dues are zero too. It sits last in the
    // list, on row 4.
    conn->execute(
        "INSERT INTO Orders (Order_id, Total_cost, Credits, Dues, Paid, Delivered) VALUES (20, 0, 0, 0, 0, 0)");
    TOrdersList& f = Open();
    EXPECT_TRUE(f.btnPay->Enabled());
    EXPECT_TRUE(f.btnDivered->Enabled());
    // On order 1, which owes 10, btnPay calls the collect opener for customer 1 with voucher -1.
    // btnDivered then stores Delivered = 1 and disables itself.
    harness.Click(*f.btnPay);
    harness.Click(*f.btnDivered);
    EXPECT_EQ(f.CurrentOrderId(), 1);
    EXPECT_EQ(Int("SELECT Delivered FROM Orders WHERE Order_id = 1"), 1);
    EXPECT_FALSE(f.btnDivered->Enabled());

    Row(f, 1);  // paid in full: marked paid, nothing to pay
    EXPECT_EQ(Int("SELECT Paid FROM Orders WHERE Order_id = 2"), 1);
    EXPECT_FALSE(f.btnPay->Enabled());
    // Row 2 is order 3, overpaid by 3, so btnPay calls the outlay opener instead of the collect
    // one.
    Row(f, 2);
    harness.Click(*f.btnPay);
    Row(f, 4);  // nothing ordered, nothing paid
    EXPECT_EQ(Int("SELECT Paid FROM Orders WHERE Order_id = 20"), 1);
    {
        // Coming back to a row that is already marked paid writes nothing.
        std::vector<std::string> sent;
        // refresh rereads the dataset so that the row move sees the Paid value already written for
        // order 2.
        f.db.refresh();
        module->Conn.Connection()->setStatementRecorder([&](const std::string& s) { sent.push_back(s); });
        Row(f, 1);
        module->Conn.Connection()->setStatementRecorder({});
        // Statements are recorded only while the recorder is set. None of them may contain "Update
        // Orders".
        for (const auto& s : sent) EXPECT_EQ(s.find("Update Orders"), std::string::npos) << s;
    }
    // Order 1 still owes 10. btnPay only reached the recording opener, so its Paid flag is still
    // 0.
    EXPECT_EQ(Int("SELECT Paid FROM Orders WHERE Order_id = 1"), 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"collect:1:1:-1", "outlay:3:1:-1"}));
    // Resetting the openers keeps the recording lambdas, which capture opened and kind by
    // reference, from being called after this test.
    SetVoucherOpeners({});

    // A double click opens the order; Add a new one.
    Row(f, 1);
    // The double click opens TOrderInvoice on the selected order 2.
    harness.DblClick(*f.G);
    auto* order = harness.Window<TOrderInvoice>();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Order().CurrentId(), 2);
    EXPECT_EQ(order->xPhone->Text(), "");
    // x11dbSpeedButton2 closes the order form. btnAddNewOrder then opens it again with IsNewBill
    // set.
    harness.Click(*order->x11dbSpeedButton2);
    harness.Click(*f.btnAddNewOrder);
    order = harness.Window<TOrderInvoice>();
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->Order().IsNewBill);
    // What the order form saved shows in the list once it closes.
    conn->execute(
        "INSERT INTO Orders (Order_id, Total_cost, Credits, Dues, Paid, Delivered) VALUES (21, 3, 0, 3, 0, 0)");
    // Closing the order form refreshes the list, so order 21, inserted while the form was open,
    // appears at the end.
    harness.Click(*order->x11dbSpeedButton2);
    EXPECT_EQ(Listed(f), "1,2,3,12,20,21");
    // A list closed before the order form leaves nothing behind to call.
    harness.Click(*f.btnAddNewOrder);
    // The list is closed while the order form is still open. Closing the order form afterwards
    // must still leave no TOrderInvoice window.
    harness.Click(*f.btnClose);
    order = harness.Window<TOrderInvoice>();
    ASSERT_NE(order, nullptr);
    harness.Click(*order->x11dbSpeedButton2);
    EXPECT_EQ(harness.Window<TOrderInvoice>(), nullptr);
}

// Delivered, refused by the database (on SQLite its write lock held by another program past the
// wait, on PostgreSQL a full disk), is told in one box and the order stays undelivered.
TEST_P(OrdersListForm, DeliveredRefusedByTheDatabaseIsTold) {
    TOrdersList& f = Open();
    ASSERT_EQ(f.CurrentOrderId(), 1);
    std::vector<std::string> told;
    {
        // The Delivered click happens while refused is in scope, so the write to Orders fails.
        // Told gives the messages the harness is expected to show for that failure.
        const floortest::TRefusedWrites refused = RefuseWrites("Orders");
        told = refused.Told();
        harness.Click(*f.btnDivered);
    }
    EXPECT_EQ(harness.Messages(), told);
    EXPECT_EQ(Int("SELECT Delivered FROM Orders WHERE Order_id = 1"), 0);
    // After the refusal the button stays enabled. A second click, made after the refusal's scope
    // has ended, succeeds with no message.
    EXPECT_TRUE(f.btnDivered->Enabled());
    harness.Click(*f.btnDivered);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Int("SELECT Delivered FROM Orders WHERE Order_id = 1"), 1);
}

TEST_P(OrdersListForm, PrintAllListsTheOrders) {
    UseProgramFiles();
    TOrdersList& f = Open();
    harness.Type(*f.CustomerName, "ali");
    harness.Click(*f.btnPrintAll);
    EXPECT_TRUE(harness.Messages().empty());
    // The newest PDF in the session cache folder must show the title, customer 3's name and phone,
    // and order 12's total. It must also show 1,015.50, the sum 10 + 5 + 1000.5 of the three
    // orders that "ali" keeps.
    std::string text = testsupport::NewestPdfText(harness.GetSession().CacheFolder());
    for (const char* s : {"Orders list", "Ali Baba", "0507", "1,000.50", "1,015.50"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
    EXPECT_EQ(text.find("Mona"), std::string::npos);
}

// Instantiates the parameterised tests so that each runs once per database engine.
TORVANE_BOTH_ENGINES(OrdersListForm);

}  // namespace
