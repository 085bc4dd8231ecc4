/*
 * Opens the general search and item picker forms through the harness on both engines. It checks
 * their listing, filtering, column titles and widths, key handling and the result they hand to the
 * modal callback. Open wraps each Show call with a callback that records the form and its modal
 * result in answers. The tests read answers after a double click, OK, Enter or Escape.
 */
#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "restaurant/General_Search.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class Pickers : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        // Salim O'Neil holds a quote for the typed-quote filter. Cherry juice's price of 4.5
        // checks that a fractional price comes back as the result.
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali'), "
            "(2, 'سالم', 'Salim O''Neil'), (3, 'عليان', 'Alyan')");
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Chai', 4, 3), (2, 'شوكولا', 'Chocolate', 5, 6), (3, 'عصير', 'Cherry juice', 4, 4.5)");
    }
    // Opens a picker through Open and records what its callback gets.
    template <class F>
    void Open(F open) {
        // The callback stores a pointer to the form itself, so answers stays valid only while that
        // form object lives.
        harness.Run([&] { open([this](web::Form& f, int result) { answers.push_back({&f, result}); }); });
    }
    std::vector<std::pair<web::Form*, int>> answers;
};

TEST_P(Pickers, GeneralSearchFiltersAsTypedAndReturnsTheChosenRow) {
    // The base SQL has no where clause, so all three customers are listed before anything is
    // typed.
    Open([](web::ModalCallback cb) {
        ShowGeneralSearch(cb, {.Query = {.BaseSQL = "Select Customers.Cust_id , Name_e From Customers",
                                         .KeyField = "Cust_id",
                                         .NameField = "Name_e",
                                         .SearchFields = "Name_e"},
                               .Column0Title = "#",
                               .Column1Title = "Cust Name",
                               .ResultId = -1,
                               .ResultName = "none"});
    });
    auto* f = harness.Window<TGeneralSearch>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GValueList->RowCount(), 3);
    ASSERT_EQ(f->GValueList->Columns().size(), 2u);
    EXPECT_EQ(f->GValueList->Columns()[0].title.Pick(false), "#");
    EXPECT_EQ(f->GValueList->Columns()[1].title.Pick(false), "Cust Name");
    // "o'n" matches only Salim O'Neil. The double click answers mrOk and sets ResultId and
    // ResultName from KeyField and NameField, replacing the -1 and "none" passed in.
    harness.Type(*f->edtSearch, "o'n");
    ASSERT_EQ(f->GValueList->RowCount(), 1);
    harness.Fire(*f->GValueList, "dblclick", {{"row", 0}, {"col", 1}});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, web::mrOk);
    EXPECT_EQ(f->ResultId, 2);
    EXPECT_EQ(f->ResultName, "Salim O'Neil");

    // Nothing listed until typed; OK on the empty list answers Cancel.
    Open([](web::ModalCallback cb) {
        ShowGeneralSearchSimple(cb, {.BaseSQL = "Select Cust_id, Name_a From Customers Where Cust_id > 0",
                                     .KeyField = "Cust_id",
                                     .NameField = "Name_a",
                                     .SearchFields = "Name_a",
                                     .NothingUntilTyped = true});
    });
    f = harness.Window<TGeneralSearch>();
    // Even empty typed text runs the filter, and with NothingUntilTyped that lists no rows.
    harness.Type(*f->edtSearch, "");
    EXPECT_EQ(f->GValueList->RowCount(), 0);
    harness.Click(*f->btnOk);
    EXPECT_EQ(answers.back().second, web::mrCancel);
}

TEST_P(Pickers, GeneralSearchColumnsShareTheGrid) {
    // Three columns in a grid 300 wide are 95 wide each; without titles of its own the
    // simple search shows the field names, not the titles of the search before it.
    Open([](web::ModalCallback cb) {
        ShowGeneralSearch(cb, {.Query = {.BaseSQL = "Select Cust_id, Name_a From Customers",
                                         .KeyField = "Cust_id",
                                         .NameField = "Name_a",
                                         .SearchFields = "Name_a"},
                               .Column0Title = "#",
                               .Column1Title = "Name"});
    });
    auto* f = harness.Window<TGeneralSearch>();
    ASSERT_NE(f, nullptr);
    harness.Click(*f->btnCancel);
    // The width is set on the grid of the cancelled first search. The following Open reuses the
    // same form object, which is why f is read again without fetching the window.
    harness.Run([&] { f->GValueList->SetWidth(300); });
    Open([](web::ModalCallback cb) {
        ShowGeneralSearchSimple(cb, {.BaseSQL = " Select Unit_Type ,Name_a,Name_e From UnitTypes ",
                                     .KeyField = "Unit_Type",
                                     .NameField = "Name_e",
                                     .SearchFields = "Name_a|Name_e"});
    });
    const auto& columns = f->GValueList->Columns();
    ASSERT_EQ(columns.size(), 3u);
    // A grid 300 wide shared by three columns gives 95 each, as asserted.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(columns[i].width, 95) << i;
    // Titles come from the field names of the base SQL. SameText compares without regard to case.
    EXPECT_TRUE(db::SameText(columns[0].title.Pick(false), "Unit_Type"));
    EXPECT_TRUE(db::SameText(columns[2].title.Pick(false), "Name_e"));
}

TEST_P(Pickers, ItemPickerByCategoryAndNameWithKeys) {
    conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (4, 'ماء', 'Aqua', 4, 1)");
    Open([](web::ModalCallback cb) { ShowSelectItem(cb); });
    auto* p = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(p, nullptr);
    // Four items once Aqua is added. The grid shows only Item_id, Name_a and Price.
    EXPECT_EQ(p->G->RowCount(), 4);
    std::vector<std::string> titles;
    for (const auto& c : p->G->Columns()) titles.push_back(c.title.Pick(false));
    EXPECT_EQ(titles, (std::vector<std::string>{"Item_id", "Name_a", "Price"}));
    EXPECT_EQ(p->cmbCat->Items().size(), 7u);  // "0:0" and the six seeded categories
    // Category 4 leaves Chai, Cherry juice and Aqua.
    harness.Choose(*p->cmbCat, 4);             // "4: Drinks"
    EXPECT_EQ(p->G->RowCount(), 3);
    // "che" is a prefix of Cherry juice only, matched without regard to case.
    harness.Type(*p->xItemName, "che");
    ASSERT_EQ(p->G->RowCount(), 1);
    harness.Menu(*p->mName);  // sorting drops the name filter, keeps the category
    ASSERT_EQ(p->G->RowCount(), 3);
    // mName sorts by Name_e, so Aqua comes first. mID then sorts by Item_id, so Chai comes first.
    EXPECT_EQ(p->db_["Name_e"].asString(), "Aqua");
    harness.Menu(*p->mID);
    EXPECT_EQ(p->db_["Name_e"].asString(), "Chai");
    // Row 1 of category 4 in Item_id order is item 3, Cherry juice.
    harness.Choose(*p->G, 1);
    EXPECT_EQ(p->db_["Item_id"].asInteger(), 3);
    harness.Key(*p->G, "Enter", {false, true});  // Shift+Enter does nothing
    EXPECT_TRUE(answers.empty());
    harness.Key(*p->G, "Enter");  // in the grid, as the browser sends it
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, web::mrOk);
    EXPECT_EQ(p->ResultItemId, 3);
    EXPECT_EQ(p->ResultPrice, M("4.5"));

    // The second Open reuses the form held in p. Escape on the form answers mrCancel.
    Open([](web::ModalCallback cb) { ShowSelectItem(cb); });
    harness.Key(*p, "Escape");
    EXPECT_EQ(answers.back().second, web::mrCancel);
}

TORVANE_BOTH_ENGINES(Pickers);

}  // namespace
