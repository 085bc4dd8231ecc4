// Texts that break naive SQL or number parsing, typed into the table bill's edits as a browser
// types them, then saved: each is read as the number the edit shows or refused with a message;
// the bill keeps totals that equal its lines, no other row changes, and the bill goes on to a
// normal save.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/HostileTexts.h"

namespace {

using db::Money;

class BillHostileText : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        AddUnit("5", 1, 0);
        AddUnit("6", 1, 2, 1);
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'شاي', 'Tea', 4, 10)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (3, 'علي', 'Ali')");
        // Another table's bill, which nothing typed here may touch.
        AddBill(1, 6, "11.5");
        conn->execute("UPDATE Bill SET Dues = 11.5 WHERE Bill_id = 1");
        conn->execute(
            "INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty, Added_Tax_amount, Added_Tax_Perc) "
            "VALUES (1, 1, 10, 1, 1.5, 15)");
        // Order notes named with the short texts of the corpus.
        conn->execute("DELETE FROM Lists WHERE List_Id = 4");
        for (const auto& text : hostile::Texts())
            if (hostile::AsTyped(text).size() <= 50)
                conn->execute("INSERT INTO Lists (List_Id, Item_Id, Name_a, Name_e) VALUES (4, ?, ?, ?)",
                              {++notes, hostile::AsTyped(text), hostile::AsTyped(text)});
    }
    int notes = 0;

    std::string Where(int bill) const { return " WHERE Bill_id = " + std::to_string(bill); }
    // Every row but those of the bill shown.
    std::string OtherRows(int bill) {
        return Dump("Bill WHERE Bill_id <> " + std::to_string(bill), "Bill_id") +
               Dump("Bill_items WHERE Bill_id <> " + std::to_string(bill), "Bill_id, Item_id") +
               Dump("Units WHERE Unit_id <> '5'", "Unit_id") + Dump("Customers", "Cust_id");
    }
    std::string BillRows(int bill) {
        return Dump("Bill" + Where(bill), "Bill_id") + Dump("Bill_items" + Where(bill), "Item_id");
    }
    // The bill's stored totals as its lines and discount make them.
    void ExpectTotalsFollowTheLines(int bill, const std::string& label) {
        Money lines;
        for (const auto& r : conn->query("SELECT Rate, Added_Tax_amount, Qty FROM Bill_items" + Where(bill)).rows)
            lines += (r[0].toMoney() + r[1].toMoney()) * r[2].toMoney();
        const db::Variant disc = Value("SELECT Disc FROM Bill" + Where(bill));
        const Money total = lines - (disc.isNull() ? Money() : disc.toMoney());
        EXPECT_EQ(Amount("SELECT Total_cost FROM Bill" + Where(bill)), total) << label;
        EXPECT_EQ(Amount("SELECT Dues FROM Bill" + Where(bill)), total) << label;
    }

    // Types every text into the edit and saves with F12 at once. Expect gives, from what the edit shows
    // and the value stored before, the value storedSql must read after the save, or nothing
    // when the text must be refused with one of the refusals and the bill left as it was.
    void TypeEveryText(TRestInvoice& f, web::Edit& edit, const std::vector<std::string>& refusals,
                       const std::function<std::optional<Money>(const std::string& shown, Money stored)>& expect,
                       const std::string& filter, const std::string& storedSql) {
        const int id = f.Bill().CurrentId();
        const std::string others = OtherRows(id);
        for (const auto& text : hostile::Texts()) {
            const std::string label = edit.Name() + " <- " + hostile::Label(text);
            const std::string before = BillRows(id);
            const Money stored = Amount(storedSql);
            const std::vector<std::string> messages =
                harness.AtOnce([&] { harness.Type(edit, text); }, [&] { harness.Key(f, "F12"); });
            const std::optional<Money> wanted = expect(hostile::Shown(text, filter), stored);
            if (wanted) {
                EXPECT_TRUE(messages.empty()) << label << ": " << (messages.empty() ? "" : messages[0]);
                EXPECT_EQ(Amount(storedSql), *wanted) << label;
            } else {
                EXPECT_EQ(messages.size(), 1u) << label;
                for (const auto& m : messages)
                    EXPECT_NE(std::find(refusals.begin(), refusals.end(), m), refusals.end()) << label << ": " << m;
                EXPECT_EQ(BillRows(id), before) << label;
            }
            harness.Key(f, "z", {.ctrl = true});  // what a refused save left pending
            ExpectTotalsFollowTheLines(id, label);
            EXPECT_EQ(f.Bill().CurrentId(), id) << label;
        }
        EXPECT_EQ(OtherRows(id), others);
        ExpectTotalsFollowTheLines(1, "the other bill");
    }
};

TEST_P(BillHostileText, EveryTextIsReadAsTheNumberShownOrRefused) {
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F12");  // the bill's first save, which starts a line with the picker
    const int id = f.Bill().CurrentId();
    ASSERT_GT(id, 1);
    auto* first = harness.Window<TUniFormSelectItem>();
    ASSERT_NE(first, nullptr);
    harness.Click(*first->btnCancel);
    harness.Key(f, "z", {.ctrl = true});  // the empty line goes

    // The customer number, chosen while the bill has no lines; a customer that does not
    // exist yet is allowed, as a number typed before the customer is made.
    TypeEveryText(
        f, *f.xCust_id, {"Incorrect number."},
        [](const std::string& shown, Money) -> std::optional<Money> {
            if (shown.empty()) return Money();
            if (shown.size() > 10 || std::stoll(shown) > INT32_MAX) return std::nullopt;
            return Money::fromInt(std::stoll(shown));
        },
        "0123456789", "SELECT Cust_id FROM Bill" + Where(id));

    harness.Key(f, "F7");
    Pick(0);
    harness.Type(*f.xQty, "2");
    harness.Key(f, "F12");
    ASSERT_EQ(Amount("SELECT Total_cost FROM Bill" + Where(id)), M("23"));

    // The discount: at most the lines' total of 23.
    TypeEveryText(
        f, *f.xDisc, {"Invalid discount value."},
        [](const std::string& shown, Money) -> std::optional<Money> {
            auto m = Money::parse(shown.empty() ? "0" : shown);
            if (!m || *m > M("23")) return std::nullopt;
            return m;
        },
        "0123456789.", "SELECT Disc FROM Bill" + Where(id));

    // The line's quantity, with a discount of 1 that an empty line could not carry.
    harness.Type(*f.xDisc, "1");
    harness.Key(f, "F12");
    ASSERT_EQ(Amount("SELECT Total_cost FROM Bill" + Where(id)), M("22"));
    TypeEveryText(
        f, *f.xQty, {"Incorrect number.", "Invalid discount value."},
        [](const std::string& shown, Money stored) -> std::optional<Money> {
            auto m = Money::parse(shown);  // an empty quantity is no number either
            try {
                if (!m || *m * M("11.5") < M("1")) return std::nullopt;
            } catch (const db::MoneyOverflow&) {
                return std::nullopt;
            }
            return m;
        },
        "0123456789.", "SELECT Qty FROM Bill_items" + Where(id));

    // The order notes, whatever their names, and choices no list holds.
    const Money total = Amount("SELECT Total_cost FROM Bill" + Where(id));
    ASSERT_EQ(f.dlBillNotes->Items().size(), static_cast<size_t>(notes));
    for (int i = 0; i < notes; ++i) {
        harness.Choose(*f.dlBillNotes, i);
        harness.Key(f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << i;
        EXPECT_EQ(Int("SELECT Notes_id FROM Bill" + Where(id)), i + 1);
    }
    for (int i : {-7, notes, 1 << 30}) {
        harness.Choose(*f.dlBillNotes, i);
        harness.Key(f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << i;
        EXPECT_EQ(Amount("SELECT Total_cost FROM Bill" + Where(id)), total) << i;
    }

    // The lines grid is read-only: a cell edit sent anyway changes nothing.
    const std::string before = BillRows(id);
    for (const auto& text : hostile::Texts())
        harness.Fire(*f.G, "setcell", {{"row", 0}, {"col", 2}, {"text", text}, {"post", true}});
    harness.Key(f, "F12");
    EXPECT_EQ(BillRows(id), before);

    // The bill goes on.
    harness.Type(*f.xQty, "3");
    harness.Type(*f.xDisc, "4.5");
    harness.Key(f, "F12");
    EXPECT_TRUE(harness.Messages().empty());
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill" + Where(id)), M("30"));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 2);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), id);
}

TORVANE_BOTH_ENGINES(BillHostileText);

}  // namespace
