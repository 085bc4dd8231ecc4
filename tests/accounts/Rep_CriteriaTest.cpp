/*
 * Tests the report criteria forms against a fixed set of customers, tables, bills and orders. Each
 * test opens a form through its Show function inside the harness, then sets criteria through
 * edits, check boxes, lists, direct date fields or calendar picks, and clicks OK. It then checks
 * the rows left in the form's db and the text of the single PDF printed into the session cache.
 * Print deletes that PDF after reading it, so the next print again finds exactly one file. The
 * last test shows that screen rights entries, and a user id of 0, stop every form from opening.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/Rep_Customers.h"
#include "accounts/Rep_ItemsSales.h"
#include "accounts/Rep_Lists.h"
#include "accounts/Rep_Tables.h"
#include "core/UniFormCalendar.h"
#include "tests/accounts/LedgerFixture.h"

namespace {

class RepCriteriaTest : public accountstest::LedgerFormTest {
protected:
    void SetUp() override {
        LedgerFormTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(5, "Sami");
        AddCustomer(6, "Huda");
        conn->execute(
            "INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'صالة', 'Hall', 4, 1)");
        // Table 3 busy, 4 free, 5 being prepared.
        conn->execute(
            "INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ('3', 1, 2, 1, 0, 0), "
            "('4', 1, 0, 0, 0, 0), ('5', 1, 1, 0, 0, 0)");
        // id, date, table, customer, total, tax, deleted
        Bill(1, 20260310, 3, 5, "100", "14", 0);
        // Bill 10 has no table and belongs to customer 6. Bill 12 is deleted, and bill 2 is on
        // table 3 with no customer.
        Bill(10, 20260312, 0, 6, "50", "7", 0);
        Bill(12, 20260314, 0, 0, "30", "0", 1);
        Bill(2, 20260314, 3, 0, "20", "2.8", 0);
        // id, date, customer, total, deleted
        Order(7, 20260311, 5, "40", 0);
        // Order 17 is deleted, yet the orders report still lists it.
        Order(17, 20260313, 6, "60", 1);
        Order(30, 20260314, 0, "15", 0);
        // Only customer 5's phone starts with "05", so the phone-prefix case finds order 7 alone.
        conn->execute("UPDATE Customers SET Phone = '0551' WHERE Cust_id = 5");
        conn->execute("UPDATE Customers SET Phone = '0662' WHERE Cust_id = 6");
    }
    // The total and tax are spliced as SQL literals. Every bill gets user 7 and a 14 percent rate.
    void Bill(int id, int date, int table, int cust, const char* total, const char* tax, int deleted) {
        conn->execute(
            "INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Credits, Dues, "
            "IsClosed, Paid, Deleted, User_id, Added_Tax_amount, Added_Tax_Perc) VALUES (?, ?, 930, ?, ?, " +
                std::string(total) + ", 0, " + total + ", 0, 0, ?, 7, " + tax + ", 14)",
            {id, date, table, cust, deleted});
    }
    // Each order carries a tax amount of 1 and user 7.
    void Order(int id, int date, int cust, const char* total, int deleted) {
        conn->execute(
            "INSERT INTO Orders (Order_id, Order_date, Order_time, Cust_id, Total_cost, Credits, Dues, Deleted, "
            "User_id, Added_Tax_amount, Added_Tax_Perc) VALUES (?, ?, 1200, ?, " +
                std::string(total) + ", 0, " + total + ", ?, 7, 1, 14)",
            {id, date, cust, deleted});
    }
    template <class T>
    T* Open(void (*Opener)()) {
        // Opener is captured by value, so the lambda does not depend on the parameter's lifetime.
        h->Run([Opener] { Opener(); });
        return h->Window<T>();
    }
    // The printed rows' values of Field, in their order.
    std::string Listed(TRepCriteria& f, const char* Field) {
        std::string out;
        // An inactive db yields an empty string. Otherwise the row values are joined by single
        // spaces in row order, for example "1 2 10".
        for (int row = 0; f.db.active() && row < f.db.recordCount(); ++row)
            out += (out.empty() ? "" : " ") + f.db.valueAt(row, Field).toString();
        return out;
    }
    void Pick(web::Button& button, int date) {
        h->Click(button);
        auto* cal = h->Window<TTUniFormCalendar>();
        ASSERT_NE(cal, nullptr);
        h->Run([&] {
            cal->SelectedDate = date;
            cal->SetModalResult(web::mrOk);
        });
    }
    // Prints and returns the text of the one PDF made (removed afterwards).
    std::string Print(TRepCriteria& f) {
        h->Click(*f.btnOK);
        EXPECT_TRUE(h->Messages().empty()) << h->Messages()[0];
        const auto pdfs = CachePdfs();
        // Exactly one PDF is expected. Any other count records a failure and returns an empty
        // text.
        if (pdfs.size() != 1u) {
            ADD_FAILURE() << pdfs.size() << " PDFs";
            return {};
        }
        const std::string text = PdfText(pdfs[0]);
        // Deleting the PDF lets the next Print count only its own file.
        std::filesystem::remove(pdfs[0]);
        return text;
    }
};
TORVANE_BOTH_ENGINES(RepCriteriaTest);

TEST_P(RepCriteriaTest, BillsReportFiltersByEveryCriterion) {
    auto* f = Open<TRepBills>(ShowRepBills);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        bool cash;
        const char* bill;
        int from, to;
        const char* customer;
        const char* table;
        const char* expected;
    };
    // Worked cases: prefix "1" keeps bills 1 and 10, but not 2 or the deleted 12. A from-date of
    // 20260312 keeps 10 (on that day) and 2 (on 20260314). "am" matches only Sami, and "H*a"
    // matches Huda. Quoted input matches nothing, because a quote is treated as plain text.
    const Case cases[] = {
        {"none: deleted bills left out", false, "", 0, 0, "", "", "1 2 10"},
        {"cash customers only", true, "", 0, 0, "", "", "10"},
        {"bill number prefix", false, "1", 0, 0, "", "", "1 10"},
        {"from-date includes its day", false, "", 20260312, 0, "", "", "2 10"},
        {"to-date includes its day", false, "", 0, 20260312, "", "", "1 10"},
        {"one day", false, "", 20260312, 20260312, "", "", "10"},
        {"customer part", false, "", 0, 0, "am", "", "1"},
        {"customer wild card", false, "", 0, 0, "H*a", "", "10"},
        {"a quote is only text", false, "1'", 0, 0, "S'", "3' OR '1'='1", ""},
        {"table", false, "", 0, 0, "", "3", "1 2"},
    };
    // Every case sets all criteria, so nothing carries over from the case before. Dates go
    // straight into the int fields, bypassing the calendar.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h->Check(*f->chCashCustomer, c.cash);
        h->Type(*f->BillID, c.bill);
        h->Type(*f->CustomerName, c.customer);
        h->Type(*f->TableID, c.table);
        f->FromDateInt = c.from;
        f->ToDateInt = c.to;
        // The PDF text is ignored here; only the rows left in f.db are compared.
        Print(*f);
        EXPECT_EQ(Listed(*f, "Bill_id"), c.expected);
    }
    // Clear empties the edits and the dates and keeps the box.
    Pick(*f->FromDate_, 20260312);
    EXPECT_EQ(f->FromDateInt, 20260312);
    EXPECT_FALSE(f->FromDate->Text().empty());
    h->Click(*f->btnClearAll);
    EXPECT_EQ(f->FromDateInt, 0);
    EXPECT_TRUE(f->FromDate->Text().empty() && f->TableID->Text().empty() && f->CustomerName->Text().empty());
    EXPECT_FALSE(f->chCashCustomer->Checked());  // unticked by the last case
    // Reopening the report returns the same window object, not a new one.
    EXPECT_EQ(Open<TRepBills>(ShowRepBills), f);

    // The customer number fills the name.
    h->Type(*f->xCust_ID, "6");
    EXPECT_EQ(f->CustomerName->Text(), "Huda");
    h->Type(*f->xCust_ID, "0");
    EXPECT_EQ(f->CustomerName->Text(), "");

    const std::string text = Print(*f);
    EXPECT_NE(text.find("Restaurant bills"), std::string::npos) << text;
    EXPECT_NE(text.find("Sami"), std::string::npos) << text;
    EXPECT_NE(text.find("170.00"), std::string::npos) << text;  // 100 + 20 + 50
}

TEST_P(RepCriteriaTest, OrdersReportsListDeletedOrdersToo) {
    auto* f = Open<TRepOrders>(ShowRepOrders);
    ASSERT_NE(f, nullptr);
    // The orders form has no bill-number edit, so BillID stays null.
    EXPECT_EQ(f->BillID, nullptr);
    struct Case {
        const char* name;
        const char* order;
        const char* phone;
        const char* customer;
        int from, to;
        const char* expected;
    };
    // Order prefix "1" keeps only 17, and dates 20260311 to 20260313 keep orders 7 and 17.
    const Case cases[] = {
        {"none", "", "", "", 0, 0, "7 17 30"},
        {"order prefix", "1", "", "", 0, 0, "17"},
        {"phone prefix", "", "05", "", 0, 0, "7"},
        {"customer", "", "", "Huda", 0, 0, "17"},
        {"dates", "", "", "", 20260311, 20260313, "7 17"},
        {"a quote is only text", "", "0'", "'", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h->Type(*f->OrderID, c.order);
        h->Type(*f->CustPhone, c.phone);
        h->Type(*f->CustomerName, c.customer);
        f->FromDateInt = c.from;
        f->ToDateInt = c.to;
        Print(*f);
        EXPECT_EQ(Listed(*f, "Order_id"), c.expected);
    }

    // The orders tax form has no customer edit. A from-date of 20260313 leaves orders 17 and 30.
    auto* tax = Open<TRepOrdersTax>(ShowRepOrdersTax);
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(tax->CustomerName, nullptr);
    Pick(*tax->FromDate_, 20260313);
    const std::string text = Print(*tax);
    EXPECT_EQ(Listed(*tax, "Order_id"), "17 30");
    EXPECT_NE(text.find("Orders tax"), std::string::npos) << text;
    EXPECT_NE(text.find("75.00"), std::string::npos) << text;  // 60 + 15
}

TEST_P(RepCriteriaTest, BillsTaxReportPrintsTheTaxInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        M().SetRTL(arabic);
        auto* f = Open<TRepTax>(ShowRepTax);
        ASSERT_NE(f, nullptr);
        // Criteria are cleared in each language pass, and a to-date of 20260312 leaves bills 1 and
        // 10.
        h->Run([&] { f->ClearReportCriteria(); });
        f->ToDateInt = 20260312;
        const std::string text = Print(*f);
        EXPECT_EQ(Listed(*f, "Bill_id"), "1 10");
        // The English heading must appear in the English session and be absent in the Arabic one.
        EXPECT_EQ(text.find("Added tax") == std::string::npos, arabic) << text;
        EXPECT_NE(text.find("21.00"), std::string::npos) << text;  // 14 + 7
        // Closing lets the next pass open the form again under the new text direction.
        h->Click(*f->btnClose);
    }
}

TEST_P(RepCriteriaTest, ItemSalesNeedsAnItemAndKeepsEveryLine) {
    conn->execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Price) VALUES (1, 'شاي', 'Tea', 5), (2, 'قهوة', 'Coffee', 8)");
    // The same tea line on bills 1 and 10 of the same day is two sales; so is the order's.
    conn->execute("UPDATE Bill SET Bill_date = 20260312 WHERE Bill_id IN (1, 10)");
    // After the moves, three tea lines fall on 20260312 (bills 1 and 10, order 7) and one on
    // 20260314 (bill 2), giving four rows.
    conn->execute("UPDATE Orders SET Order_date = 20260312 WHERE Order_id = 7");
    conn->execute(
        "INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty) VALUES (1, 1, 5, 2), (10, 1, 5, 2), (2, 1, 5, 1), "
        "(2, 2, 8, 1)");
    conn->execute("INSERT INTO Orders_items (Order_id, Item_id, Rate, Qty) VALUES (7, 1, 5, 2), (30, 2, 8, 3)");
    auto* f = Open<TRepItemsSales>(ShowRepItemsSales);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ItemsList->Items().size(), 2u);

    // With no item chosen, OK shows one message and prints nothing.
    h->Click(*f->btnOK);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0], "You must Enter item name.");
    EXPECT_TRUE(CachePdfs().empty());

    h->Choose(*f->ItemsList, 0);
    const std::string text = Print(*f);
    EXPECT_EQ(Listed(*f, "Idate"), "20260312 20260312 20260312 20260314");
    EXPECT_NE(text.find("Tea"), std::string::npos) << text;
    EXPECT_NE(text.find("7.00"), std::string::npos) << text;  // 2 + 2 + 2 + 1

    // A to-date of 20260312 drops bill 2's row. Adding a from-date of 20260313 then makes the
    // range empty.
    Pick(*f->ToDate_, 20260312);
    Print(*f);
    EXPECT_EQ(Listed(*f, "Idate"), "20260312 20260312 20260312");
    Pick(*f->FromDate_, 20260313);
    Print(*f);
    EXPECT_EQ(Listed(*f, "Idate"), "");
}

TEST_P(RepCriteriaTest, TablesAndCustomersReports) {
    auto* f = Open<TRepTables>(ShowRepTables);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Choice->ItemIndex(), 0);
    // Choice 0 lists the free table 4, choice 1 the busy table 3, and choice 2 all three tables.
    const std::pair<int, const char*> cases[] = {{0, "4"}, {1, "3"}, {2, "3 4 5"}};
    for (const auto& [choice, expected] : cases) {
        SCOPED_TRACE(choice);
        h->Choose(*f->Choice, choice);
        const std::string text = Print(*f);
        EXPECT_EQ(Listed(*f, "Unit_id"), expected);
        EXPECT_NE(text.find("Hall"), std::string::npos) << text;
    }

    // The customers report prints at once and closes itself.
    h->Run([] { ShowRepCustomers(); });
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(h->Window<TRepCustomers>(), nullptr);
    const auto pdfs = CachePdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = PdfText(pdfs[0]);
    const auto sami = text.find("Sami"), huda = text.find("Huda");
    ASSERT_NE(sami, std::string::npos) << text;
    EXPECT_LT(sami, huda) << text;
}

TEST_P(RepCriteriaTest, OpenOnlyWithTheRightAndALoggedInUser) {
    const std::pair<const char*, void (*)()> openers[] = {
        {"Rep_Tables", ShowRepTables},         {"Rep_Bills", ShowRepBills},   {"Rep_Customers", ShowRepCustomers},
        {"Rep_ItemsSales", ShowRepItemsSales}, {"Rep_Orders", ShowRepOrders}, {"Rep_Tax", ShowRepTax},
        {"Rep_Orders_Tax", ShowRepOrdersTax},
    };
    // Each pushed entry sets only ScreenKey, and that is enough to stop the matching form opening
    // without any message.
    for (const auto& [key, opener] : openers) {
        TzSecUsersFormPreviliges refused;
        refused.ScreenKey = key;
        M().UserRightsArray.push_back(refused);
    }
    for (const auto& [key, opener] : openers) {
        SCOPED_TRACE(key);
        h->Run([opener] { opener(); });
        EXPECT_EQ(h->Window<TRepCriteria>(), nullptr);
        EXPECT_TRUE(h->Messages().empty());
    }
    EXPECT_TRUE(CachePdfs().empty());
    // With the rights cleared but the user id set to 0, the bills form still does not open.
    M().UserRightsArray.clear();
    M().UserInfo.User_id = 0;
    h->Run([] { ShowRepBills(); });
    EXPECT_EQ(h->Window<TRepCriteria>(), nullptr);
}

}  // namespace
