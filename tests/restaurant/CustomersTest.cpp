/*
 * Tests the customer details form and the customer list against a database seeded with three
 * customers (ids 1, 2 and 5, where 5 is inactive). The helpers open each form inside harness.Run
 * and return its window, or nullptr when none opened, for example when a right is refused. Each
 * test drives clicks, typing, menus and dialog answers through the harness. It then checks three
 * things: the form's state, the rows the database holds, and the messages shown to the user. The
 * suite is instantiated through TORVANE_BOTH_ENGINES.
 */
#include <gtest/gtest.h>

#include "core/Ask_Dialogs.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Menus.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Cust_List.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class Customers : public floortest::SessionFormTest {
protected:
    // The seed runs only when the base fixture did not skip the test. With 5 as the highest id, a
    // new customer is offered 6, and ids 3 and 4 stay free for the list tests.
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e, Active, Remarks) VALUES "
            "(1, 'زياد', 'Ziad', 1, ''), (2, 'علا', 'Alba', 1, ''), (5, 'بدر', 'Badr', 0, '')");
    }
    // Callers pass -1 or 0 to open a new customer. When the form closes, cb receives the form and
    // its modal result.
    TCusTuniEdit* Details(int id, web::ModalCallback cb = nullptr) {
        harness.Run([&] { ShowCustEditCallback(std::move(cb), id); });
        return harness.Window<TCusTuniEdit>();
    }
    TCustList* List() {
        harness.Run([&] { ShowCustList(); });
        return harness.Window<TCustList>();
    }
    // Appends one rights row for the form key, with the flags for open, add, edit and delete in
    // that order. A false flag withholds that right from this session.
    void Refuse(const std::string& key, bool open, bool add, bool edit, bool del) {
        module->UserRightsArray.push_back(TzSecUsersFormPreviliges{key, "", "", open, add, edit, del});
    }
    int CurrentId(TCustList& l) { return l.db1["Cust_id"].asInteger(); }
};

// The form offers 6 because it is one past the seeded 5. Another connection then takes 6, so Close
// must save with a fresh draw and report 7 through the callback. The typed "  Sara " is stored
// trimmed in both name columns, and Active is stored as 1.
TEST_P(Customers, NewCustomerTakesTheNextNumberAndEitherName) {
    int answered = 0;
    TCusTuniEdit* f = Details(-1, [&](web::Form& form, int result) {
        if (result == web::mrOk) answered = static_cast<TCusTuniEdit&>(form).CustomerId;
    });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xCust_id->Text(), "6");
    EXPECT_TRUE(f->btnSave_db1->Enabled());
    // Another session takes number 6 while this one types: the save draws the next.
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (6, 'x', 'x')");
    harness.Type(*f->xName_e, "  Sara ");
    harness.Type(*f->xPhone, "0551234");
    harness.Click(*f->btnClose);
    EXPECT_EQ(answered, 7);
    EXPECT_EQ(harness.Window<TCusTuniEdit>(), nullptr);
    auto rs = conn->query("SELECT Name_a, Name_e, Phone, Active FROM Customers WHERE Cust_id = 7");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), "Sara");
    EXPECT_EQ(rs.rows[0][1].toString(), "Sara");
    EXPECT_EQ(rs.rows[0][2].toString(), "0551234");
    EXPECT_EQ(rs.rows[0][3].toInt(), 1);

    // No name at all: refused, the form stays open with what was typed.
    f = Details(0);
    ASSERT_NE(f, nullptr);
    harness.Type(*f->xPhone, "999");
    harness.Click(*f->btnSave_db1);
    EXPECT_EQ(harness.Messages().back(), "Incorrect customer name");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Customers"), 5);
    EXPECT_NE(harness.Window<TCusTuniEdit>(), nullptr);
    harness.Type(*f->xName_a, "منى");
    harness.Click(*f->btnSave_db1);
    // Only the Arabic name was typed, so the English name is expected to be filled from it. After
    // a successful save, the Save button is disabled.
    EXPECT_EQ(Value("SELECT Name_e FROM Customers WHERE Cust_id = 8").toString(), "منى");
    EXPECT_FALSE(f->btnSave_db1->Enabled());
}

// The Credit_limit text "150.5" is compared as money, not as a string.
TEST_P(Customers, EditingAnExistingCustomerAndTheRights) {
    TCusTuniEdit* f = Details(2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xName_e->Text(), "Alba");
    harness.Type(*f->xCredit_limit, "150.5");
    harness.Click(*f->btnSave_db1);
    EXPECT_EQ(Amount("SELECT Credit_limit FROM Customers WHERE Cust_id = 2"), M("150.5"));
    harness.Click(*f->btnClose);
    ASSERT_EQ(harness.Window<TCusTuniEdit>(), nullptr);

    // Only the open right is kept. A new customer then opens nothing and shows no message. An
    // existing one opens, but closing it with a change shows the permission message and keeps the
    // old name.
    Refuse("Cust_Edit", true, false, false, false);
    EXPECT_EQ(Details(0), nullptr);  // a new customer needs "Add": nothing opens
    EXPECT_TRUE(harness.Messages().empty());
    f = Details(1);
    ASSERT_NE(f, nullptr);
    harness.Type(*f->xName_e, "Changed");
    harness.Click(*f->btnClose);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"You do not have permission to do this task"});
    EXPECT_EQ(Value("SELECT Name_e FROM Customers WHERE Cust_id = 1").toString(), "Ziad");
}

// Customer 3 shares the English name "Alba" with customer 2, so the sort must break the tie by
// number: Alba(2), Alba(3), Badr(5), Ziad(1). The inactive customer 5 is listed too. The
// 250-character remark is expected to be cut to 100 in RemarksText.
TEST_P(Customers, ListSortsFindsAndGoesTo) {
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e, Remarks) VALUES (3, 'ب', 'Alba', ?)",
                  {std::string(250, 'r')});
    TCustList* l = List();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(CurrentId(*l), 1);
    harness.Menu(*l->mSortByName);
    std::vector<int> order;
    for (int r = 0; r < l->db1.recordCount(); ++r) order.push_back(l->db1.valueAt(r, "Cust_id").toInt());
    EXPECT_EQ(order, (std::vector<int>{2, 3, 5, 1}));  // by English name, then number
    l->db1.locate("Cust_id", db::Variant(3));
    EXPECT_EQ(l->db1["RemarksText"].asString(), std::string(100, 'r'));

    struct Case {
        web::SpeedButton* button;
        const char* typed;
        int expectedId;       // where the list stands afterwards
        const char* message;  // or nullptr
    } cases[] = {
        {l->btnFind, "b*d", 5, nullptr},
        {l->btnFind, "o'neil", 5, "No matched name found."},
        {l->btnGoto, "1", 1, nullptr},
        {l->btnGoto, "4", 1, "The desired record not found."},
        {l->btnGoto, "2.5", 1, "The desired record not found."},
    };
    // The cases run in order on the same list. Each case opens the ask dialog, types the text and
    // confirms. A failed find or goto leaves the cursor where the previous case put it, and "2.5"
    // is not accepted as a record number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        harness.Click(*c.button);
        auto* ask = harness.Window<TUniFormAskFor>();
        ASSERT_NE(ask, nullptr);
        harness.Type(*ask->F1, c.typed);
        harness.Click(*ask->btnOk);
        EXPECT_EQ(CurrentId(*l), c.expectedId);
        if (c.message) EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.message});
        else EXPECT_TRUE(harness.Messages().empty());
    }
}

// The list starts with ids 1, 2 and 5. Adding through it and closing the form is expected to save
// the customer as 6, refresh the list to 4 rows and leave the cursor on the new row.
TEST_P(Customers, ListOpensDetailsAndShowsTheResult) {
    TCustList* l = List();
    ASSERT_NE(l, nullptr);
    harness.Click(*l->btnAdd);
    TCusTuniEdit* f = harness.Window<TCusTuniEdit>();
    ASSERT_NE(f, nullptr);
    harness.Type(*f->xName_a, "هدى");
    harness.Click(*f->btnClose);
    EXPECT_EQ(l->db1.recordCount(), 4);
    EXPECT_EQ(CurrentId(*l), 6);

    l->db1.locate("Cust_id", db::Variant(2));
    // Enter in the grid opens the details of the current record. After the form closes, the cursor
    // stays on that record.
    harness.Key(*l->G, "Enter");
    f = harness.Window<TCusTuniEdit>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CustomerId, 2);
    harness.Click(*f->btnClose);
    EXPECT_EQ(CurrentId(*l), 2);
}

// Bill 40 names customer 5 as its customer, so deleting 5 is expected to keep that row without any
// message, while deleting 2 removes it. The list then holds ids 1 and 5.
TEST_P(Customers, OnlyUnusedCustomersAreDeleted) {
    AddBill(40, 3, "12", 1, 1, 5);
    TCustList* l = List();
    ASSERT_NE(l, nullptr);
    for (int id : {5, 2}) {
        l->db1.locate("Cust_id", db::Variant(id));
        harness.Click(*l->btnDelete);
        harness.AnswerDialog(web::mrYes);
    }
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Customers WHERE Cust_id = 5"), 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Customers WHERE Cust_id = 2"), 0);
    EXPECT_EQ(l->db1.recordCount(), 2);

    // With the delete right withheld, the click shows the permission message and raises no
    // confirmation dialog.
    Refuse("Cust_List", true, true, true, false);
    harness.Click(*l->btnDelete);
    EXPECT_EQ(harness.Messages().back(), "You do not have permission to do this task");
    EXPECT_TRUE(harness.PendingDialogs().empty());
}

// A delete the database refuses (on SQLite its write lock held by another program past the
// wait, on PostgreSQL a full disk) is told in one box, and the customer stays listed.
TEST_P(Customers, ADeleteTheDatabaseRefusesIsTold) {
    TCustList* l = List();
    ASSERT_NE(l, nullptr);
    l->db1.locate("Cust_id", db::Variant(2));
    std::vector<std::string> told;
    {
        // The refusal holds only while refused is in scope. Told() gives the messages the user is
        // expected to see, and after the block the same delete succeeds.
        const floortest::TRefusedWrites refused = RefuseWrites("Customers", "true", "DELETE");
        told = refused.Told();
        harness.Click(*l->btnDelete);
        harness.AnswerDialog(web::mrYes);
    }
    EXPECT_EQ(harness.Messages(), told);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Customers WHERE Cust_id = 2"), 1);
    EXPECT_EQ(l->db1.recordCount(), 3);

    harness.Click(*l->btnDelete);
    harness.AnswerDialog(web::mrYes);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Customers WHERE Cust_id = 2"), 0);
}

TORVANE_BOTH_ENGINES(Customers);

}  // namespace
