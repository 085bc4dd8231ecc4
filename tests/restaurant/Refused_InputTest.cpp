// A text a bill's quantity or discount edit, the items grid or a customer's bound edit refuses,
// typed and saved at once (its event, then Save or F12 made before its reply, as a page sends
// them): the save does not run on the value kept before the text, nothing is stored, one box
// tells the refusal; a sound value then saves.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "complib/T11_Dates.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Items_List.h"
#include "restaurant/Tables_List.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

class RefusedInputTest : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        for (const char* unit : {"5", "6", "7", "8"}) AddUnit(unit, 1, 0);
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 4)");
    }
    std::string Written() {
        return Dump("Bill", "Bill_id") + Dump("Bill_items", "Bill_id, Item_id") + Dump("Items", "Item_id");
    }
    std::string Told(const std::function<std::string()>& text) {
        std::string t;
        harness.Run([&] { t = text(); });
        return t;
    }
};
TORVANE_BOTH_ENGINES(RefusedInputTest);

TEST_P(RefusedInputTest, ABillsRefusedQuantityOrDiscountSavedAtOnceStoresNothingAndIsToldOnce) {
    int table = 5;
    for (bool arabic : {false, true})
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(byKey ? "F12" : "click") + (arabic ? ", Arabic" : ""));
            module->SetRTL(arabic);
            TRestInvoice& f = OpenBill(table++);
            const std::vector<std::string> number{Told(IncorrectNumberMessage)};
            const std::vector<std::string> discount{arabic ? "قيمة الخصم غير صحيحة" : "Invalid discount value."};
            harness.Key(f, "F7");  // the bill saved, a new line, the picker
            Pick(0);
            const int bill = f.Bill().CurrentId();
            const std::string lines = "SELECT Qty FROM Bill_items WHERE Bill_id = " + std::to_string(bill);
            struct Case {
                const char* name;
                web::Edit* edit;
                const char* refused;  // typed: what the edit then holds, after its filter
                const char* shown;
                const std::vector<std::string>& told;
                web::Control* save;
                const char* sound;
                std::string check;  // what the sound value stores
            };
            const Case cases[] = {
                {"new line", f.xQty, "1.2.3", "1.2.3", number, f.btnSave_db2, "2", lines},
                {"existing line", f.xQty, "abc", "", number, f.btnSave_db2, "3", lines},
                {"discount", f.xDisc, "1.2.3", "1.2.3", discount, f.btn_save_db, "1.5",
                 "SELECT Disc FROM Bill WHERE Bill_id = " + std::to_string(bill)},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                auto save = [&] { byKey ? harness.Key(f, "F12") : harness.Click(*c.save); };
                const std::string stored = Written();
                EXPECT_EQ(harness.AtOnce([&] { harness.Type(*c.edit, c.refused); }, save), c.told);
                EXPECT_EQ(Written(), stored);
                EXPECT_EQ(c.edit->Text(), c.shown);
                EXPECT_TRUE(c.edit->Props().value("refused", false));
                if (byKey) {  // pressed again later: told again (a Save button is disabled then)
                    save();
                    EXPECT_EQ(harness.Messages(), c.told);
                    EXPECT_EQ(Written(), stored);
                }

                harness.Type(*c.edit, c.sound);
                save();
                EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
                EXPECT_EQ(Amount(c.check), M(c.sound));
            }
            harness.Click(*f.CloseButton);
        }
}

// Cancel discards a refused quantity: the edit shows the line's quantity again and saves go on.
TEST_P(RefusedInputTest, CancelWorksOverARefusedQuantity) {
    const std::vector<std::string> told{Told(IncorrectNumberMessage)};
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F7");
    Pick(0);
    harness.Type(*f.xQty, "4");
    harness.Key(f, "F12");
    harness.Type(*f.xQty, "..");
    EXPECT_EQ(harness.Messages(), told);
    harness.Key(f, "z", {.ctrl = true});
    EXPECT_EQ(f.xQty->Text(), "4");
    EXPECT_FALSE(f.xQty->Props().value("refused", true));
    harness.Type(*f.xQty, "5");
    harness.Key(f, "F12");
    EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
    EXPECT_EQ(Amount("SELECT Qty FROM Bill_items WHERE Bill_id = " + std::to_string(f.Bill().CurrentId())), M("5"));
}

// Cancel pressed by finger over a refused discount or quantity: the button, disabled while
// nothing is edited, is enabled in the page while the text stands, and shows the stored value
// again; a sound value then saves.
TEST_P(RefusedInputTest, CancelButtonsCanBePressedOverARefusedText) {
    TRestInvoice& f = OpenBill();
    harness.Key(f, "F7");
    Pick(0);
    harness.Type(*f.xQty, "4");
    harness.Key(f, "F12");
    const std::string bill = std::to_string(f.Bill().CurrentId());
    // What the last reply told the page of the button being enabled, if anything.
    auto sentEnabled = [&](web::Control& c) -> std::optional<bool> {
        std::optional<bool> enabled;
        for (const web::json& u : harness.CommandsOf("update"))
            if (u["id"] == c.Id() && u["props"].contains("enabled")) enabled = u["props"]["enabled"].get<bool>();
        return enabled;
    };
    struct Case {
        const char* name;
        web::Edit* edit;
        web::Control* cancel;
        const char* sound;
        std::string check;
    };
    const Case cases[] = {
        {"discount", f.xDisc, f.btnCancel_db, "1.5", "SELECT Disc FROM Bill WHERE Bill_id = " + bill},
        {"quantity", f.xQty, f.btnCancel_db2, "3", "SELECT Qty FROM Bill_items WHERE Bill_id = " + bill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = c.edit->Text();
        ASSERT_FALSE(c.cancel->Props()["enabled"].get<bool>());
        harness.Type(*c.edit, "1.2.3");
        EXPECT_EQ(harness.Messages().size(), 1u);
        EXPECT_EQ(sentEnabled(*c.cancel), true);
        harness.Click(*c.cancel);
        EXPECT_EQ(c.edit->Text(), kept);
        EXPECT_FALSE(c.edit->Props().value("refused", true));
        EXPECT_EQ(sentEnabled(*c.cancel), false);

        harness.Type(*c.edit, c.sound);
        harness.Key(f, "F12");
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
        EXPECT_EQ(Amount(c.check), M(c.sound));
    }
}

// An item's price typed into the grid: a refused one keeps its text in the cell, drawn as
// refused, and Save pressed with it stores nothing (a new item not even its name). Another
// cell of the row typed meanwhile leaves it refused; only a sound price saves the row.
TEST_P(RefusedInputTest, AnItemsRefusedPriceHoldsTheRowUntilThePriceIsTypedAgain) {
    enum { kArabicName = 1, kEnglishName = 2, kPrice = 3 };
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        module->SetRTL(arabic);
        harness.Run([] { ShowItemsList(0); });
        auto* f = harness.Window<TItemsList>();
        ASSERT_NE(f, nullptr);
        harness.Choose(*f->G, 3);  // category 4, Drinks
        auto cell = [&](int col, const std::string& text, bool post = false) {
            harness.Fire(*f->G2, "setcell",
                         {{"row", f->G2->CurrentRow()}, {"col", col}, {"text", text}, {"post", post}});
        };
        const std::vector<std::string> told{arabic ? "'1.2.3' ليس مبلغاً صحيحاً" : "'1.2.3' is not a valid amount"};
        for (bool newItem : {true, false}) {
            SCOPED_TRACE(newItem ? "new item" : "existing item");
            if (newItem) {
                harness.Click(*f->btnAdd);
                cell(arabic ? kArabicName : kEnglishName, arabic ? "عصير" : "Juice");
            }
            const std::string stored = Written();
            EXPECT_EQ(harness.AtOnce([&] { cell(kPrice, "1.2.3"); }, [&] { harness.Click(*f->btnSave); }), told);
            EXPECT_EQ(Written(), stored);
            EXPECT_EQ(f->G2->Props()["editText"][kPrice], "1.2.3");
            cell(kPrice, "1.2.3", true);  // Enter in the cell
            EXPECT_EQ(harness.Messages(), told);
            EXPECT_EQ(Written(), stored);
            harness.Click(*f->btnSave);  // pressed later: told again
            EXPECT_EQ(harness.Messages(), told);
            EXPECT_EQ(Written(), stored);

            // The English name of the same row typed, then Save, then Enter in the name's cell.
            const std::string name = newItem ? "Orange juice" : "Green tea";
            cell(kEnglishName, name);
            EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
            for (const auto& save : std::vector<std::function<void()>>{[&] { harness.Click(*f->btnSave); },
                                                                       [&] { cell(kEnglishName, name, true); }}) {
                save();
                EXPECT_EQ(harness.Messages(), told);
                EXPECT_EQ(Written(), stored);
                const web::json grid = f->G2->Props();
                EXPECT_EQ(grid["editText"][kPrice], "1.2.3");
                EXPECT_EQ(grid["editText"][kEnglishName], name);
                EXPECT_EQ(grid.value("refusedCol", -1), kPrice);
            }

            const char* price = newItem ? "6.5" : "7.5";
            cell(kPrice, price);
            EXPECT_EQ(f->G2->Props().value("refusedCol", -1), -1);
            harness.Click(*f->btnSave);
            EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
            const std::string item = std::to_string(f->DB2["Item_id"].asInteger());
            EXPECT_EQ(Amount("SELECT Price FROM Items WHERE Item_id = " + item), M(price));
            EXPECT_EQ(Value("SELECT Name_e FROM Items WHERE Item_id = " + item).toString(), name);
        }
        harness.CloseBox(*f);
    }
}

// A customer's text its field refuses (a credit limit that is no amount, a phone or an address
// too long), typed with a remark and saved, Close pressed before the reply: one box, the text
// kept and drawn as refused, nothing stored, the window open. Save and Close pressed later are
// told again. Typed again sound, the customer is saved with the remark typed alongside; Cancel,
// pressed by finger over a refused text, discards it.
TEST_P(RefusedInputTest, ACustomersRefusedTextHoldsItsWindowUntilTypedAgain) {
    conn->execute(
        "INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone, Ship_addr, Credit_limit, Active, Remarks) "
        "VALUES (1, 'زياد', 'Ziad', '055', 'Old road', 100, 1, '')");
    const std::string customer = " FROM Customers WHERE Cust_id = 1";
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        module->SetRTL(arabic);
        harness.Run([] { ShowCustEdit(1); });
        TCusTuniEdit* f = harness.Window<TCusTuniEdit>();
        ASSERT_NE(f, nullptr);
        struct Case {
            const char* name;
            web::Edit* edit;
            std::string refused;
            const char* told;  // words of the box
            const char* sound;
            std::string stored;  // the column's value as text, or of an amount
            bool amount;
        };
        const Case cases[] = {
            {"credit limit", f->xCredit_limit, "1.2.3", "'1.2.3'", "250", "Credit_limit", true},
            {"phone", f->xPhone, std::string(16, '5'), "15", "0551234567", "Phone", false},
            {"address", f->xShip_addr, std::string(251, 'a'), "250", "King road", "Ship_addr", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string remark = std::string(c.name) + (arabic ? " ar" : " en");
            const std::string stored = Dump("Customers", "Cust_id");
            const std::vector<std::string> told = harness.AtOnce(
                [&] {
                    harness.Type(*c.edit, c.refused);
                    harness.Type(*f->xRemarks, remark);
                    harness.Click(*f->btnSave_db1);
                },
                [&] { harness.Click(*f->btnClose); });
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
            EXPECT_EQ(Dump("Customers", "Cust_id"), stored);
            EXPECT_EQ(harness.Window<TCusTuniEdit>(), f);
            EXPECT_EQ(c.edit->Text(), c.refused);
            EXPECT_TRUE(c.edit->Props().value("refused", false));
            for (web::SpeedButton* later : {f->btnSave_db1, f->btnClose}) {
                harness.Click(*later);
                EXPECT_EQ(harness.Messages(), told);
                EXPECT_EQ(Dump("Customers", "Cust_id"), stored);
            }

            harness.Type(*c.edit, c.sound);
            harness.Click(*f->btnSave_db1);
            EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
            EXPECT_FALSE(c.edit->Props().value("refused", true));
            const std::string column = "SELECT " + c.stored + customer;
            if (c.amount) EXPECT_EQ(Amount(column), M(c.sound));
            else EXPECT_EQ(Value(column).toString(), c.sound);
            EXPECT_EQ(Value("SELECT Remarks" + customer).toString(), remark);
        }

        const std::string stored = Dump("Customers", "Cust_id");
        harness.Type(*f->xCredit_limit, "1.2.3");
        harness.Click(*f->btnSave_db1);
        EXPECT_EQ(harness.Messages().size(), 1u);
        harness.Click(*f->btnCancel_db1);
        EXPECT_TRUE(harness.Messages().empty()) << harness.Messages()[0];
        EXPECT_EQ(f->xCredit_limit->Text(), "250");
        EXPECT_FALSE(f->xCredit_limit->Props().value("refused", true));
        harness.Click(*f->btnClose);
        EXPECT_EQ(harness.Window<TCusTuniEdit>(), nullptr);
        EXPECT_EQ(Dump("Customers", "Cust_id"), stored);
    }
}

// A text too long for its column names the field as its window shows it, the label beside a
// bound edit or the title of a grid's column, in the session's language: never the column.
TEST_P(RefusedInputTest, ATooLongTextIsToldByTheNameItsWindowShows) {
    conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e, Phone, Active) VALUES (1, 'زياد', 'Ziad', '055', 1)");
    TCusTuniEdit* customer = nullptr;
    TTablesList* tables = nullptr;
    TItemsList* items = nullptr;
    auto typeAndSave = [&](web::Edit* edit, web::Control* save, const std::string& t) {
        harness.Type(*edit, t);
        harness.Click(*save);
    };
    struct Case {
        const char* window;
        std::function<void()> open;
        std::function<void(const std::string&)> type;
        std::function<web::Form*()> shown;
        web::Control** cancel;
        int most;
        web::BiText name;
        const char* arabicCount;  // of most + 1 characters
    };
    web::Control *cancelCustomer = nullptr, *cancelTable = nullptr, *cancelItem = nullptr;
    const std::function<void()> openCustomer = [&] {
        harness.Run([] { ShowCustEdit(1); });
        customer = harness.Window<TCusTuniEdit>();
        if (customer) cancelCustomer = customer->btnCancel_db1;
    };
    const Case cases[] = {
        {"customer's phone", openCustomer, [&](const std::string& t) { typeAndSave(customer->xPhone, customer->btnSave_db1, t); },
         [&] { return customer; }, &cancelCustomer, 15, {"Phone", "الهاتف"}, "16 حرفاً"},
        {"customer's English name", openCustomer,
         [&](const std::string& t) { typeAndSave(customer->xName_e, customer->btnSave_db1, t); },
         [&] { return customer; }, &cancelCustomer, 100, {"English name", "الاسم بالانجليزية"},
         "101 حرف"},
        {"customer's address, a memo whose label stands at its first line under the credit limit's",
         openCustomer, [&](const std::string& t) { typeAndSave(customer->xShip_addr, customer->btnSave_db1, t); },
         [&] { return customer; }, &cancelCustomer, 250, {"Address", "العنوان"}, "251 حرفاً"},
        {"table's number",
         [&] {
             module->AppFolder = (testsupport::SourceDir() / "resources").string() + "/";  // the tables' pictures
             harness.Run([] { ShowTablesList(5); });
             tables = harness.Window<TTablesList>();
             if (tables) cancelTable = tables->btnCancel_DB;
         },
         [&](const std::string& t) { typeAndSave(tables->xUnit_id, tables->btnSave_DB, t); }, [&] { return tables; },
         &cancelTable, 15, {"Table no.", "رقم الطاولة"}, "16 حرفاً"},
        {"item's English name in the grid",
         [&] {
             harness.Run([] { ShowItemsList(0); });
             items = harness.Window<TItemsList>();
             if (!items) return;
             harness.Choose(*items->G, 3);  // category 4, Drinks
             cancelItem = items->btnCancel;
         },
         [&](const std::string& t) {
             auto& g = *items->G2;
             harness.Fire(g, "setcell", {{"row", g.CurrentRow()}, {"col", 2}, {"text", t}, {"post", true}});
         },
         [&]() -> web::Form* { return items; }, &cancelItem, 100, {"English name", "الاسم الانجليزي"}, "101 حرف"},
    };
    for (bool arabic : {false, true}) {
        module->SetRTL(arabic);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.window) + (arabic ? ", Arabic" : ", English"));
            c.open();
            web::Form* f = c.shown();
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(harness.Messages(), std::vector<std::string>{});
            c.type(std::string(c.most + 1, '7'));
            const std::string most = std::to_string(c.most), given = std::to_string(c.most + 1);
            const std::vector<std::string> told{
                arabic ? "النص فى الحقل '" + c.name.ar + "' طويل جداً: " + c.arabicCount + "، والمسموح " + most +
                             " على الأكثر."
                       : "The text for field '" + c.name.en + "' is too long: " + given + " characters, at most " +
                             most + " allowed."};
            EXPECT_EQ(harness.Messages(), told);
            harness.Click(**c.cancel);
            harness.CloseBox(*f);
            EXPECT_EQ(harness.Window<web::Form>(), nullptr) << "the window closes";
            harness.Messages();
        }
    }
}

}  // namespace
