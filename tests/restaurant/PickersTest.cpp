#include <gtest/gtest.h>

#include "platform/web/Buttons.h"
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
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali'), "
                      "(2, 'سالم', 'Salim O''Neil'), (3, 'عليان', 'Alyan')");
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
                      "(1, 'شاي', 'Chai', 4, 3), (2, 'شوكولا', 'Chocolate', 5, 6), (3, 'عصير', 'Cherry juice', 4, 4.5)");
    }
    // Opens a picker through Open and records what its callback gets.
    template <class F>
    void Open(F open) {
        harness.Run([&] { open([this](web::Form& f, int result) { answers.push_back({&f, result}); }); });
    }
    std::vector<std::pair<web::Form*, int>> answers;
};

TEST_P(Pickers, GeneralSearchFiltersAsTypedAndReturnsTheChosenRow) {
    Open([](web::ModalCallback cb) {
        ShowGeneralSearch(cb, "Select Customers.Cust_id , Name_e From Customers", "Cust_id", "Name_e", "#",
                          "Cust Name", -1, "none", "Name_e", false);
    });
    auto* f = harness.Window<TGeneralSearch>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GValueList->Items().size(), 3u);
    harness.Type(*f->edtSearch, "o'n");
    ASSERT_EQ(f->GValueList->Items().size(), 1u);
    harness.DblClick(*f->GValueList);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, web::mrOk);
    EXPECT_EQ(f->ResultId, 2);
    EXPECT_EQ(f->ResultName, "Salim O'Neil");

    // Nothing listed until typed; OK on the empty list answers Cancel.
    Open([](web::ModalCallback cb) { ShowGeneralSearchSimple(cb, "Select Cust_id, Name_a From Customers Where Cust_id > 0", "Cust_id", "Name_a", "Name_a", true); });
    f = harness.Window<TGeneralSearch>();
    harness.Type(*f->edtSearch, "");
    EXPECT_TRUE(f->GValueList->Items().empty());
    harness.Click(*f->btnOk);
    EXPECT_EQ(answers.back().second, web::mrCancel);
}

TEST_P(Pickers, ItemPickerByCategoryAndNameWithKeys) {
    Open([](web::ModalCallback cb) { ShowSelectItem(cb); });
    auto* p = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->G->Items().size(), 3u);
    EXPECT_EQ(p->cmbCat->Items().size(), 7u);  // "0:0" and the six seeded categories
    harness.Choose(*p->cmbCat, 4);             // "4: Drinks"
    EXPECT_EQ(p->G->Items().size(), 2u);
    harness.Type(*p->xItemName, "che");
    ASSERT_EQ(p->G->Items().size(), 1u);
    harness.Run([&] { p->mName->OnClick(*p->mName); });  // sorting drops the name filter, keeps the category
    EXPECT_EQ(p->G->Items().size(), 2u);
    harness.Choose(*p->G, 1);
    harness.Key(*p, "Enter", {false, true});  // Shift+Enter does nothing
    EXPECT_TRUE(answers.empty());
    harness.Key(*p, "Enter");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, web::mrOk);
    EXPECT_EQ(p->ResultItemId, 3);
    EXPECT_EQ(p->ResultPrice, M("4.5"));

    Open([](web::ModalCallback cb) { ShowSelectItem(cb); });
    harness.Key(*p, "Escape");
    EXPECT_EQ(answers.back().second, web::mrCancel);
}

TORVANE_BOTH_ENGINES(Pickers);

}  // namespace
