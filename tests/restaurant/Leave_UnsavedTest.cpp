/*
 * Checks what a window does with text typed into a stored record and left unsaved, both when it is
 * left and when it is opened again. SetUp copies a tile icon into a temporary program folder that
 * AppFolder points at, and seeds one unit type, a unit with remarks, an item and a customer for
 * the cases to edit. The test walks a table of cases. Each case gives how to open, type into,
 * leave and read back one window, plus the SQL of the stored value. Each case is checked after
 * leaving and again after reopening with the same opener.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/Form_Components.h"
#include "core/Items_Types.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Items_List.h"
#include "restaurant/Tables_List.h"
#include "restaurant/Tables_Types.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

namespace fs = std::filesystem;

class LeavingWindows : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        if (IsSkipped()) return;
        // The type's icon, small and large.
        const fs::path icon = testsupport::SourceDir() / "resources/files/Graphics/Rent/Table_01.ico";
        // The one shipped icon is copied under the name Table_03.ico into both the Rent and the
        // Large sets of the temporary folder.
        for (const char* set : {"Rent", "Large"}) {
            fs::create_directories(program.path() / "files/Graphics" / set);
            fs::copy_file(icon, program.path() / "files/Graphics" / set / "Table_03.ico");
        }
        module->AppFolder = program.path().string() + "/";
        AddType(1, "صالة", "Hall", 4, 3);
        AddUnit("3", 1, 0);
        // Gives the tables case a stored remark, 'by the door', that the typed 'by the window'
        // must not replace.
        conn->execute("UPDATE Units SET Remarks = 'by the door' WHERE Unit_id = '3'");
        // Item 1 sits in category 4, the one the items case chooses, so that category's grid lists
        // this row to type into.
        conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (1, 'شاي', 'Tea', 4, 3)");
        // Customer 1's phone '111' is the value the customer case overwrites with '222' and
        // expects stored.
        conn->execute(
            "INSERT INTO Customers (Cust_id, Name_a, Name_e, Active, Phone) VALUES (1, 'زياد', 'Ziad', 1, '111')");
    }
    // The first key into a stored record's edit, then the rest of the text.
    void TypeInto(web::Edit& e, const std::string& text) {
        harness.Fire(e, "edit");
        harness.Type(e, text);
    }
    // Sends the text for one column of the grid's current row with post false, so the row stays in
    // edit mode and unposted, the state the test then leaves.
    void TypeCell(web::DBGrid& g, int col, const std::string& text) {
        harness.Fire(g, "setcell", {{"row", g.CurrentRow()}, {"col", col}, {"text", text}, {"post", false}});
    }
    std::string Stored(const std::string& sql) { return Value(sql).toString(); }
    testsupport::TempDir program;
};

// A list window is only hidden when it is left, and its next opening reads the list again:
// what was typed into a stored record and left by Exit or the close box is dropped then, never
// stored by that reading. The customer's Close stores what was typed, as it always did.
TEST_P(LeavingWindows, WhatWasTypedAndLeftIsNotStoredByTheNextOpening) {
    struct Case {
        const char* window;
        std::function<web::Form*()> open;                          // opens (and opens again) the window
        std::function<void(web::Form&, const std::string&)> type;  // types into a stored record
        std::function<void(web::Form&)> leave;
        std::string query, typed;
        bool stores;  // the window's own way of leaving stores what was typed
        std::function<std::string(web::Form&)> shown;
    };
    auto types = [this] {
        harness.Run([] { ShowTablesTypes(0); });
        return harness.Window<TTablesTypes>();
    };
    auto tables = [this] {
        harness.Run([] { ShowTablesList(3); });  // the floor plan's Edit Table
        return harness.Window<TTablesList>();
    };
    auto categories = [this] {
        harness.Run([] { ShowItemsTypes(0); });
        return harness.Window<TItemsTypes>();
    };
    auto items = [this] {
        harness.Run([] { ShowItemsList(0); });
        auto* f = harness.Window<TItemsList>();
        // Choosing row 3 of the category grid fills G2 with that category's items; a null window
        // skips this and is caught by the loop's assertion.
        if (f) harness.Choose(*f->G, 3);  // category 4, Drinks
        return f;
    };
    auto customer = [this] {
        harness.Run([] { ShowCustEdit(1); });
        return harness.Window<TCusTuniEdit>();
    };
    // Both unit-type cases type into xName_e and read it back; they differ only in how the window
    // is left and in the text typed.
    auto typeName = [this](web::Form& f, const std::string& t) { TypeInto(*static_cast<TTablesTypes&>(f).xName_e, t); };
    auto shownName = [](web::Form& f) { return static_cast<TTablesTypes&>(f).xName_e->Text(); };
    const Case cases[] = {
        {"types, Exit", types, typeName,
         [this](web::Form& f) { harness.Click(*static_cast<TTablesTypes&>(f).btnExit); },
         "SELECT Name_e FROM UnitTypes WHERE Unit_type = 1", "Big hall", false, shownName},
        {"types, close box", types, typeName, [this](web::Form& f) { harness.CloseBox(f); },
         "SELECT Name_e FROM UnitTypes WHERE Unit_type = 1", "Small hall", false, shownName},
        {"tables", tables,
         [this](web::Form& f, const std::string& t) { TypeInto(*static_cast<TTablesList&>(f).xRemarks, t); },
         [this](web::Form& f) { harness.Click(*static_cast<TTablesList&>(f).btnExit); },
         "SELECT Remarks FROM Units WHERE Unit_id = '3'", "by the window", false,
         [](web::Form& f) { return static_cast<TTablesList&>(f).xRemarks->Text(); }},
        {"items types", categories,
         [this](web::Form& f, const std::string& t) {
             auto& w = static_cast<TItemsTypes&>(f);
             harness.Fire(*w.G, "click", {{"row", 4}, {"col", 1}});  // category 5: no item uses it
             // TypeCell writes into the grid's current row, which the click above has just made
             // the unused category 5.
             TypeCell(*w.G, 2, t);
         },
         [this](web::Form& f) { harness.Click(*static_cast<TItemsTypes&>(f).btnClose); },
         "SELECT Name_e FROM Items_Cat WHERE Item_id = 5", "Cakes", false,
         [](web::Form& f) { return static_cast<TItemsTypes&>(f).db["Name_e"].asString(); }},
        {"items", items,
         [this](web::Form& f, const std::string& t) { TypeCell(*static_cast<TItemsList&>(f).G2, 2, t); },
         [this](web::Form& f) { harness.CloseBox(f); }, "SELECT Name_e FROM Items WHERE Item_id = 1", "Green tea",
         false, [](web::Form& f) { return static_cast<TItemsList&>(f).DB2["Name_e"].asString(); }},
        {"customer, Close", customer,
         [this](web::Form& f, const std::string& t) { TypeInto(*static_cast<TCusTuniEdit&>(f).xPhone, t); },
         [this](web::Form& f) { harness.Click(*static_cast<TCusTuniEdit&>(f).btnClose); },
         "SELECT Phone FROM Customers WHERE Cust_id = 1", "222", true,
         [](web::Form& f) { return static_cast<TCusTuniEdit&>(f).xPhone->Text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // With stores false, the expected value is the one read before, e.g. 'by the door' for the
        // tables case; with stores true, it is the typed text, e.g. '222'.
        const std::string before = Stored(c.query), after = c.stores ? c.typed : before;
        web::Form* f = c.open();
        ASSERT_NE(f, nullptr);
        c.type(*f, c.typed);
        // The last of the window's datasets must be in edit mode, so the leaving that follows
        // really has an unposted change to drop or store.
        ASSERT_TRUE(dynamic_cast<TFormComponents&>(*f).DataSets().back()->inEditMode());
        c.leave(*f);  // the customer's window is freed here
        // Checked before reopening, so a store made by the leaving itself is told apart from one
        // made by the next opening.
        EXPECT_EQ(Stored(c.query), after);
        // The same opener runs again; for a list window that was only hidden, this is the reading
        // of the list that must not store the pending text.
        f = c.open();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(harness.Messages().empty());
        EXPECT_EQ(Stored(c.query), after);
        EXPECT_EQ(c.shown(*f), after);
        // Every dataset of the reopened window, not only the last one, must have left edit mode.
        for (db::DataSet* ds : dynamic_cast<TFormComponents&>(*f).DataSets()) EXPECT_FALSE(ds->inEditMode());
        harness.CloseBox(*f);
    }
}

TORVANE_BOTH_ENGINES(LeavingWindows);

}  // namespace
