/*
 * Runs the shared bill-form logic for delivery orders against a database on both engines, without
 * a browser. The fixture seeds one tea at 10 and customer 1. Form builds a TBillForm on the given
 * database access with a tax of 15 percent and an error callback that collects messages, loaded as
 * a new order for customer 1. The tests then save headers and lines through the form and check the
 * stored rows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/os/Abort.h"
#include "restaurant/Bill_Form.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

// The delivery order on the shared bill-form logic, without a browser.
class OrderForm : public floortest::FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'شاي', 'Tea', 4, 10)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali')");
    }
    std::unique_ptr<TBillForm> Form(TTableDb d) {
        TBillFormEnv e;
        e.Db = d;
        e.TaxPercentage = [] { return M("15"); };
        e.ShowError = [this](const std::string& t) { errors.push_back(t); };
        auto f = std::make_unique<TBillForm>(kDeliveryOrderKind, e);
        // Load(0) leaves the form on an unsaved order, ready for SaveHeader.
        f->Load(0);
        f->db["Cust_id"].setAsInteger(1);
        return f;
    }
    static void AddLine(TBillForm& f) {
        // A line is inserted, given item 1 at 10, then saved, in that order.
        f.InsertLine();
        f.ChooseItem(1, M("10"));
        f.SaveLine();
    }
    std::vector<std::string> errors;
};

TEST_P(OrderForm, ConcurrentNewOrdersGetDistinctNumbers) {
    std::vector<std::unique_ptr<Tx11AdoConnection>> conns;
    std::vector<std::unique_ptr<TBillForm>> forms;
    for (int i = 0; i < 3; ++i) {
        conns.push_back(std::make_unique<Tx11AdoConnection>());
        // Each form gets its own connection so the three saves run at once in separate sessions.
        conns.back()->Adopt(open());
        forms.push_back(Form(TTableDb{conns.back().get(), 7, {}, {}}));
    }
    std::vector<std::thread> threads;
    std::vector<std::string> failures(3);
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            try {
                forms[i]->SaveHeader();
                AddLine(*forms[i]);
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    for (auto& t : threads) t.join();
    for (auto& f : failures) EXPECT_EQ(f, "");
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT Order_id) FROM Orders"), 3);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Orders_items"), 3);
    // Three orders of one tea each: 3 × (10 + 15%) = 3 × 11.5 = 34.5.
    EXPECT_EQ(Amount("SELECT SUM(Total_cost) FROM Orders"), M("34.5"));
}

// A delivered order takes no change of its header or lines, silently; it can still be paid.
TEST_P(OrderForm, DeliveredOrderIsReadOnly) {
    auto f = Form(Db());
    f->SaveHeader();
    AddLine(*f);
    const int id = f->CurrentId();
    conn->execute("UPDATE Orders SET Delivered = 1 WHERE Order_id = " + std::to_string(id));
    // The delivered flag is set behind the form's back, so the form is reloaded before Locked can
    // report it.
    f->Reload();
    ASSERT_TRUE(f->Locked());
    errors.clear();
    EXPECT_THROW(f->InsertLine(), os::EAbort);
    EXPECT_THROW(f->db2.edit(), os::EAbort);
    EXPECT_THROW(f->db.edit(), os::EAbort);
    EXPECT_THROW(f->DeleteLine(), os::EAbort);
    // The refusals throw os::EAbort without calling ShowError.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Orders_items"), 1);
    EXPECT_EQ(f->PaymentFor(), TPaymentKind::Collect);
}

TORVANE_BOTH_ENGINES(OrderForm);

}  // namespace
