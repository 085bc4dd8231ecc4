#include "restaurant/Bill_Form.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/os/Abort.h"
#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

class BillForm : public FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        AddType(1, "طاولة", "Table", 4, 1);
        for (const char* u : {"5", "6", "7"}) AddUnit(u, 1, 0);
        conn->execute(
            "INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES "
            "(1, 'شاي', 'Tea', 4, 10), (2, 'قهوة', 'Coffee', 4, 0.3333), (3, '', '', 4, 5)");
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e) VALUES (1, 'علي', 'Ali')");
    }

    TBillFormEnv Env(TTableDb d) {
        TBillFormEnv e;
        e.Db = d;
        e.UserName = "waiter";
        e.Allowed = [this](const std::string& action) { return refused.count(action) == 0; };
        e.TaxPercentage = [this] { return vat; };
        e.ShowError = [this](const std::string& t) { errors.push_back(t); };
        return e;
    }
    std::unique_ptr<TBillForm> Form(int table, TTableDb d, const TBillFormKind& kind = kTableBillKind) {
        auto f = std::make_unique<TBillForm>(kind, Env(d));
        f->TableId = table;
        return f;
    }
    std::unique_ptr<TBillForm> Form(int table) { return Form(table, Db()); }

    static void AddLine(TBillForm& f, int item, const char* qty) {
        f.InsertLine();
        f.ChooseItem(item, f.Item(item).Price);
        f.db2["Qty"].setAsCurrency(M(qty));
        f.SaveLine();
    }
    // Runs an action that must be refused with the given message.
    template <class F>
    void ExpectRefused(F action, const std::string& message) {
        errors.clear();
        EXPECT_THROW(action(), os::EAbort);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], message);
    }

    db::Money AmountOrZero(const std::string& sql) {
        const db::Variant v = Value(sql);
        return v.isNull() ? db::Money() : v.toMoney();
    }

    db::Money vat = M("15");
    std::set<std::string> refused;
    std::vector<std::string> errors;
};

TEST_P(BillForm, FirstSaveNumbersBillAndMarksTableBusy) {
    AddBill(40000, 9, "0");  // numbers go past the 16-bit range
    auto f = Form(5);
    f->Load(0);
    EXPECT_TRUE(f->IsNewBill);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 5"), 0);  // only in memory so far
    f->SaveHeader();
    EXPECT_FALSE(f->IsNewBill);
    EXPECT_EQ(f->CurrentId(), 40001);
    EXPECT_EQ(Int("SELECT Table_id FROM Bill WHERE Bill_id = 40001"), 5);
    EXPECT_EQ(Int("SELECT User_id FROM Bill WHERE Bill_id = 40001"), 7);
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '5'"), 2);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), 40001);
    EXPECT_EQ(Amount("SELECT Added_Tax_Perc FROM Bill WHERE Bill_id = 40001"), M("15"));
}

TEST_P(BillForm, LinesKeepTheStoredTotalsExact) {
    auto f = Form(5);
    f->Load(0);
    f->SaveHeader();
    int id = f->CurrentId();
    AddLine(*f, 1, "2");
    AddLine(*f, 2, "0.5");
    EXPECT_EQ(Amount("SELECT Added_Tax_amount FROM Bill_items WHERE Item_id = 2"), M("0.05"));
    // 23 + (0.3333 + 0.05) x 0.5 = 23 + 0.19165 -> 0.1916
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)), M("23.1916"));
    EXPECT_EQ(Amount("SELECT Added_Tax_amount FROM Bill WHERE Bill_id = " + std::to_string(id)), M("3.025"));
    EXPECT_EQ(f->db2["Price"].asCurrency(), M("0.1916"));

    // The setting changes: old lines keep their percentage; the header shows the new one.
    vat = M("5");
    f->db2.locate("Item_id", 1);
    f->db2.edit();
    f->db2["Rate"].setAsCurrency(M("20"));
    f->SaveLine();
    EXPECT_EQ(Amount("SELECT Added_Tax_amount FROM Bill_items WHERE Item_id = 1"), M("3"));
    EXPECT_EQ(Amount("SELECT Added_Tax_Perc FROM Bill WHERE Bill_id = " + std::to_string(id)), M("5"));
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)), M("46.1916"));

    f->DeleteLine();  // the current line (item 1)
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)), M("0.1916"));
}

TEST_P(BillForm, DiscountCreditsAndDues) {
    auto f = Form(5);
    f->Load(0);
    f->SaveHeader();
    int id = f->CurrentId();
    std::string where = " FROM Bill WHERE Bill_id = " + std::to_string(id);
    AddLine(*f, 1, "5");  // 5 x 11.5 = 57.5
    AddVoucher(0, 1, id, "30", "0");
    f->PublishTable();  // as the voucher form does: the bill's credits follow its vouchers
    f->Load(id);

    struct Case {
        const char* disc;
        bool ok;
        const char* total;
    } cases[] = {{"7.5", true, "50"}, {"57.5", true, "0"}, {"57.5001", false, ""}, {"-1", false, ""}};
    for (const auto& c : cases) {
        f->db.edit();
        f->db["Disc"].setAsCurrency(M(c.disc));
        if (c.ok) {
            f->SaveHeader();
            EXPECT_EQ(Amount("SELECT Total_cost" + where), M(c.total)) << c.disc;
            EXPECT_EQ(Amount("SELECT Dues" + where), M(c.total) - M("30")) << c.disc;
            EXPECT_EQ(f->db["Remainder"].asCurrency(), M(c.total) - M("30"));
        } else {
            ExpectRefused([&] { f->SaveHeader(); }, "Invalid discount value.");
            EXPECT_EQ(f->db.state(), db::DataSetState::Edit);  // stays with the bad discount
            f->CancelEdits();
        }
    }
    EXPECT_EQ(Amount("SELECT Total_cost" + where), M("0"));
}

TEST_P(BillForm, LineRulesAndRefusals) {
    auto f = Form(5);
    f->Load(0);
    f->SaveHeader();
    // An item without names or without a row is refused; the line stays to be fixed.
    for (int item : {3, 99}) {
        f->InsertLine();
        f->db2["Item_id"].setAsInteger(item);
        ExpectRefused([&] { f->SaveLine(); }, "Invalid Item name.");
        EXPECT_EQ(f->db2.state(), db::DataSetState::Insert);
        f->CancelEdits();
    }
    // Cancelled picker: the empty line cannot be saved.
    f->InsertLine();
    f->ChooseItem(0, M("0"));
    ExpectRefused([&] { f->SaveLine(); }, "Invalid Item name.");
    f->CancelEdits();

    AddLine(*f, 1, "1");
    // The same item twice is refused by the key, by the item's name in the session's language
    // (never the engine's text); the line stays as typed and the totals as they were.
    for (bool arabic : {false, true}) {
        f->Env().Arabic = arabic;
        f->InsertLine();
        f->ChooseItem(1, M("10"));
        ExpectRefused([&] { f->SaveLine(); },
                      arabic ? "هذا الصنف موجود بالفعل فى الفاتورة، عدّل كمية سطره بدلاً من إضافته مرة أخرى: شاي"
                             : "This item is already on the bill; change the quantity of its line instead of adding "
                               "it again: Tea");
        EXPECT_EQ(f->db2.state(), db::DataSetState::Insert);
        f->CancelEdits();
    }
    f->Env().Arabic = false;
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(f->CurrentId())), M("11.5"));

    refused = {"Add"};
    ExpectRefused([&] { f->InsertLine(); }, "You do not have permission to do this task");
    refused = {"Delete"};
    ExpectRefused([&] { f->DeleteLine(); }, "You do not have permission to do this task");
    ExpectRefused([&] { f->DeleteBill(); }, "You do not have permission to do this task");
    f->Env().Arabic = true;
    refused = {"Edit"};
    ExpectRefused([&] { f->db2.edit(); }, "ليس لديك الصلاحية لعمل هذه الوظيفة");
}

TEST_P(BillForm, DeleteRulesAndWhatADeleteTakes) {
    AddUnit("8", 1, 2, 50);
    AddBill(50, 8, "10", /*closed*/ 1);
    AddBill(51, 8, "10", 0);
    AddVoucher(0, 1, 51, "5", "0");
    conn->execute("UPDATE Bill SET Credits = 5 WHERE Bill_id = 51");
    auto f = Form(8);
    f->Load(50);
    ExpectRefused([&] { f->DeleteBill(); }, "Invoice is closed, you can not delete it");
    f->Load(51);
    ExpectRefused([&] { f->DeleteBill(); }, "Invoice has Credits, you can not delete it");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id IN (50, 51)"), 2);

    auto g = Form(5);
    g->Load(0);
    g->SaveHeader();
    int id = g->CurrentId();
    AddLine(*g, 1, "1");
    g->DeleteBill();
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Bill_id = " + std::to_string(id)), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items WHERE Bill_id = " + std::to_string(id)), 0);
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '5'"), 0);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '5'"), 0);

    // A table that already points to another bill is left alone.
    AddBill(60, 6, "0");
    AddUnit("9", 1, 2, 61);
    AddBill(61, 9, "0");
    auto h = Form(9);
    h->Load(60);
    h->DeleteBill();
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '9'"), 61);
}

TEST_P(BillForm, SecondWaiterOnTheSameTableJoinsTheFirstBill) {
    auto first = Form(6);
    auto second = Form(6, OtherDb(8));
    first->Load(0);
    second->Load(0);
    first->SaveHeader();
    int id = first->CurrentId();
    second->SaveHeader();
    EXPECT_EQ(second->JoinedBill, id);
    EXPECT_EQ(second->CurrentId(), id);
    EXPECT_FALSE(second->IsNewBill);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill WHERE Table_id = 6"), 1);
    EXPECT_EQ(Int("SELECT Bill_id FROM Units WHERE Unit_id = '6'"), id);
    // Both add lines; the stored total is the sum of both.
    AddLine(*first, 1, "1");
    AddLine(*second, 2, "3");
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill WHERE Bill_id = " + std::to_string(id)),
              M("11.5") + M("1.1499"));  // (0.3333 + 0.05) x 3 = 1.1499
}

// Three sessions start a new document of one kind at once, for every kind: each gets its own
// number, and every line and total is stored.
TEST_P(BillForm, ConcurrentNewDocumentsGetDistinctNumbersOnEveryKind) {
    const struct {
        const TBillFormKind& kind;
        int firstTable;  // the sessions' tables are this one and the next two (0: none)
        int busy;        // tables the new documents mark busy
    } kinds[] = {{kTableBillKind, 5, 3}, {kWalkInBillKind, 0, 0}, {kDeliveryOrderKind, 0, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.ScreenKey);
        const std::string header = k.kind.HeaderTable, key = k.kind.KeyField;
        const int docs = Int("SELECT COUNT(DISTINCT " + key + ") FROM " + header);
        const int lines = Int(std::string("SELECT COUNT(*) FROM ") + k.kind.LinesTable);
        const db::Money total = AmountOrZero("SELECT SUM(Total_cost) FROM " + header);
        const int busy = Int("SELECT COUNT(*) FROM Units WHERE Status_id = 2");
        std::vector<std::unique_ptr<Tx11AdoConnection>> conns;
        std::vector<std::unique_ptr<TBillForm>> forms;
        for (int i = 0; i < 3; ++i) {
            conns.push_back(std::make_unique<Tx11AdoConnection>());
            conns.back()->Adopt(open());
            forms.push_back(Form(k.firstTable ? k.firstTable + i : 0, TTableDb{conns.back().get(), 7, {}, {}}, k.kind));
            forms.back()->Load(0);
            if (k.kind.NeedsCustomer) forms.back()->db["Cust_id"].setAsInteger(1);
        }
        std::vector<std::thread> threads;
        std::vector<std::string> failures(3);
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&, i] {
                try {
                    forms[i]->SaveHeader();
                    AddLine(*forms[i], 1, "1");
                } catch (const std::exception& e) {
                    failures[i] = e.what();
                }
            });
        for (auto& t : threads) t.join();
        for (auto& f : failures) EXPECT_EQ(f, "");
        EXPECT_EQ(Int("SELECT COUNT(DISTINCT " + key + ") FROM " + header), docs + 3);
        EXPECT_EQ(Int(std::string("SELECT COUNT(*) FROM ") + k.kind.LinesTable), lines + 3);
        EXPECT_EQ(AmountOrZero("SELECT SUM(Total_cost) FROM " + header), total + M("34.5"));
        EXPECT_EQ(Int("SELECT COUNT(*) FROM Units WHERE Status_id = 2"), busy + k.busy);
    }
}

// A payment taken in another session while the document is open here: the next line saved
// here sums the dues with the credits as stored, and the form shows them.
TEST_P(BillForm, ALineSavedAfterAPaymentElsewhereKeepsTheStoredCredits) {
    const struct {
        const TBillFormKind& kind;
        int table;
    } kinds[] = {{kTableBillKind, 5}, {kWalkInBillKind, 0}, {kDeliveryOrderKind, 0}};
    int voucher = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.ScreenKey);
        auto f = Form(k.table, Db(), k.kind);
        f->Load(0);
        if (k.kind.NeedsCustomer) f->db["Cust_id"].setAsInteger(1);
        f->SaveHeader();
        const int id = f->CurrentId();
        AddLine(*f, 1, "2");
        const std::string header = k.kind.HeaderTable;
        const std::string key = std::string(" WHERE ") + k.kind.KeyField + " = " + std::to_string(id);
        const std::string where = " FROM " + header + key;
        if (k.kind.HasTableColumn) AddVoucher(0, ++voucher, id, "2", "0");
        conn->execute("UPDATE " + header + " SET Credits = 2, Dues = Total_cost - 2" + key);
        AddLine(*f, 2, "1");
        EXPECT_EQ(AmountOrZero("SELECT Credits" + where), M("2"));
        EXPECT_EQ(AmountOrZero("SELECT Dues" + where), AmountOrZero("SELECT Total_cost" + where) - M("2"));
        EXPECT_EQ(f->db["Credits"].asCurrency(), M("2"));
    }
}

// A document closed (delivered) or paid in another session since this one read it is not
// deleted here: the delete rules follow the row as stored.
TEST_P(BillForm, ADocumentClosedOrPaidElsewhereIsNotDeleted) {
    const struct {
        const TBillFormKind& kind;
        int table;
        const char* closedText;
    } kinds[] = {{kTableBillKind, 5, "Invoice is closed, you can not delete it"},
                 {kWalkInBillKind, 0, "Invoice is closed, you can not delete it"},
                 {kDeliveryOrderKind, 0, "Order is delivered , you can not delete it"}};
    for (const auto& k : kinds) {
        for (bool paid : {false, true}) {
            SCOPED_TRACE(std::string(k.kind.ScreenKey) + (paid ? " paid" : " closed"));
            conn->execute("UPDATE Units SET Status_id = 0, Bill_id = 0");  // each case a new bill
            auto f = Form(k.table, Db(), k.kind);
            f->Load(0);
            if (k.kind.NeedsCustomer) f->db["Cust_id"].setAsInteger(1);
            f->SaveHeader();
            const int id = f->CurrentId();
            const std::string key = std::string(" WHERE ") + k.kind.KeyField + " = " + std::to_string(id);
            conn->execute(std::string("UPDATE ") + k.kind.HeaderTable + " SET " +
                          (paid ? std::string("Credits = 5") : std::string(k.kind.LockedField) + " = 1") + key);
            ExpectRefused([&] { f->DeleteBill(); }, paid ? "Invoice has Credits, you can not delete it" : k.closedText);
            EXPECT_EQ(Int(std::string("SELECT COUNT(*) FROM ") + k.kind.HeaderTable + key), 1);
        }
    }
}

// A user who may only open bills gets the permission message from the keys that change one,
// whether the bill is new (never started) or stored.
TEST_P(BillForm, KeysOfAUserWhoMayOnlyOpenBills) {
    AddBill(7, 5, "0");
    refused = {"Add", "Edit", "Delete"};
    for (int bill : {0, 7}) {
        auto f = Form(5);
        f->OpenItemPicker = [] { FAIL() << "no picker without the right to add"; };
        errors.clear();
        try {
            f->Load(bill);
        } catch (const os::EAbort&) {
        }
        ExpectRefused([&] { f->HandleKey(TBillKey::F7); }, "You do not have permission to do this task");
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items"), 0);
}

TEST_P(BillForm, KeyboardScheme) {
    auto f = Form(5);
    std::vector<std::string> hooks;
    f->OpenItemPicker = [&] { hooks.push_back("picker"); };
    f->Print = [&] { hooks.push_back("print:" + std::to_string(f->db.state() == db::DataSetState::Browse)); };
    f->Close = [&] { hooks.push_back("close"); };
    f->Load(0);
    EXPECT_TRUE(f->HandleKey(TBillKey::F7));  // saves the new header, starts a line, opens the picker
    EXPECT_FALSE(f->IsNewBill);
    EXPECT_EQ(f->db2.state(), db::DataSetState::Insert);
    ExpectRefused([&] { f->HandleKey(TBillKey::F12); }, "Invalid Item name.");  // the picker was cancelled
    f->ChooseItem(1, M("10"));
    f->HandleKey(TBillKey::F12);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items"), 1);

    f->HandleKey(TBillKey::F7);
    f->HandleKey(TBillKey::CtrlZ);  // discards the empty line
    EXPECT_EQ(f->db2.state(), db::DataSetState::Browse);
    f->HandleKey(TBillKey::CtrlDelete);  // nothing is being edited: nothing happens
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 1);

    f->db.edit();
    f->db["Disc"].setAsCurrency(M("1.5"));
    f->HandleKey(TBillKey::F10);  // saves first, then prints
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill"), M("10"));
    f->HandleKey(TBillKey::CtrlX);
    EXPECT_FALSE(f->HandleKey(TBillKey::Other));
    EXPECT_EQ(hooks, (std::vector<std::string>{"picker", "picker", "print:1", "close"}));

    // A line whose removal would leave the discount above the total is refused whole.
    f->db2.edit();
    ExpectRefused([&] { f->HandleKey(TBillKey::CtrlDelete); }, "Invalid discount value.");
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items"), 1);
    EXPECT_EQ(Amount("SELECT Total_cost FROM Bill"), M("10"));
    f->CancelEdits();
    f->db.edit();
    f->db["Disc"].setAsCurrency(M("0"));
    f->HandleKey(TBillKey::F12);
    f->db2.edit();
    f->HandleKey(TBillKey::CtrlDelete);  // the line being edited goes
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill_items"), 0);
    f->db.edit();
    f->HandleKey(TBillKey::CtrlDelete);  // the bill being edited goes, its table is free again
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Bill"), 0);
    EXPECT_EQ(Int("SELECT Status_id FROM Units WHERE Unit_id = '5'"), 0);
}

TEST_P(BillForm, PaymentFollowsTheDues) {
    auto f = Form(5);
    f->Load(0);
    f->SaveHeader();
    int id = f->CurrentId();
    EXPECT_EQ(f->PaymentFor(), TPaymentKind::None);  // total 0 = credits 0
    AddLine(*f, 1, "2");                             // 23
    EXPECT_EQ(f->PaymentFor(), TPaymentKind::Collect);
    AddVoucher(0, 1, id, "23", "0");
    f->Reload();
    EXPECT_EQ(f->PaymentFor(), TPaymentKind::None);
    AddVoucher(0, 2, id, "7", "0");  // overpaid
    f->Reload();
    EXPECT_EQ(f->PaymentFor(), TPaymentKind::Outlay);
    // F11 saves a changed discount first and pays the dues of the new total.
    std::vector<TPaymentKind> opened;
    f->Payment = [&](TPaymentKind k) { opened.push_back(k); };
    f->db.edit();
    f->db["Disc"].setAsCurrency(M("0"));
    f->HandleKey(TBillKey::F11);
    EXPECT_EQ(opened, std::vector<TPaymentKind>{TPaymentKind::Outlay});
}

TEST_P(BillForm, FirstSaveReachesOtherSessionsFloorPlan) {
    TTileState seen = Tile(7);
    RecomputeTile(OtherDb(), seen);
    EXPECT_EQ(seen.TileStatus.Status_ID, kStatusFree);

    auto f = Form(7);
    f->Load(0);
    f->SaveHeader();
    AddLine(*f, 1, "1");
    SetClock(20260314, 1001);  // a later stamp, as the next touch of the tile comes later
    bool deleted = false;
    EXPECT_TRUE(RefreshTileIfChanged(OtherDb(), seen, deleted));
    EXPECT_EQ(seen.TileStatus.Status_ID, kStatusBusy);
    EXPECT_EQ(seen.TileBill.Bill_id, f->CurrentId());
    EXPECT_EQ(seen.TileBill.Total_Cost, M("11.5"));
}

TORVANE_BOTH_ENGINES(BillForm);

}  // namespace
