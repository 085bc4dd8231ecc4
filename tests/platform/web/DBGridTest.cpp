// The dataset grid through the harness, on both engines: the cursor in step both ways,
// rows by pages, inserts, cancels, deletes, refreshes and in-cell editing.
#include "platform/web/DBGrid.h"

#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/os/Abort.h"
#include "platform/web/Harness.h"
#include "tests/platform/db/EngineFixture.h"

using namespace web;

namespace {

class GridForm : public Form {
public:
    explicit GridForm(db::Connection* c) : Form("GridForm") {
        ds.setConnection(c);
        ds.setCommandText("SELECT Item_id, Name_e, Qty, Done FROM Items ORDER BY Item_id");
        grid->SetBounds(0, 0, 400, 300);
        grid->SetDataSet(&ds);
        grid->AddColumn("Item_id", {"Item #", "رقم الصنف"}, 60);
        grid->AddColumn("Name_e", {"Name", "الاسم"}, 160);
        grid->AddColumn("Qty", BiText("Qty"), 60);
        grid->AddColumn("Done", BiText("Done"), 40).checkMark = true;  // a 0/1 column on the server engine
    }
    // The dataset is a member, so it goes before the grid (a component): the grid must cope.
    db::DataSet ds;
    DBGrid* grid = new DBGrid(this, "G");
};

class GridTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("CREATE TABLE Items (Item_id Integer NOT NULL PRIMARY KEY, Name_e " + textType() +
                      ", Qty Integer, Done " + bitType() + " DEFAULT 0)");
        conn->execute("BEGIN");
        for (int i = 1; i <= 100; ++i)
            conn->execute("INSERT INTO Items (Item_id, Name_e, Qty, Done) VALUES (" + std::to_string(i) + ", 'Item " +
                          std::to_string(i) + "', " + std::to_string(i * 2) + ", " + (i % 2 ? "1" : "0") + ")");
        conn->execute("COMMIT");
        conn->setStatementRecorder([this](const std::string& s) { statements.push_back(s); });
    }
    GridForm& Open(Harness& h) {
        auto& f = h.Open<GridForm>(conn.get());
        h.Run([&] { f.ds.open(); });
        return f;
    }
    // The grid's props as the last reply sent them.
    static json GridUpdate(Harness& h, const DBGrid& g) {
        json last;
        for (const auto& c : h.CommandsOf("update"))
            if (c["id"] == g.Id()) last = c["props"];
        return last;
    }
    static std::string Cell(const json& props, int row, int col) {
        const json& w = props["window"];
        return w["cells"][row - w["from"].get<int>()][col].get<std::string>();
    }
    int Updates() const {
        int n = 0;
        for (const auto& s : statements) n += db::LowerText(s).rfind("update", 0) == 0;
        return n;
    }
    std::vector<std::string> statements;
};

TEST_P(GridTest, CursorAndRowsStayInStepBothWays) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;

    h.Fire(g, "click", {{"row", 5}, {"col", 1}});
    EXPECT_EQ(f.ds.recNo(), 6);
    EXPECT_EQ(g.SelectedIndex(), 1);

    h.Run([&] { f.ds.last(); });
    json p = GridUpdate(h, g);
    ASSERT_FALSE(p.is_null()) << "a dataset move repaints the grid";
    EXPECT_EQ(p["row"], 99);
    EXPECT_EQ(p["rowCount"], 100);
    EXPECT_EQ(Cell(p, 99, 1), "Item 100");
    EXPECT_EQ(Cell(p, 98, 3), "\u2713");  // item 99: true shows as a check mark
    EXPECT_EQ(Cell(p, 97, 3), "");

    h.Fire(g, "rows", {{"from", 10}, {"count", 5}});
    json page = GridUpdate(h, g)["page"];
    EXPECT_EQ(page["from"], 10);
    ASSERT_EQ(page["cells"].size(), 5u);
    EXPECT_EQ(page["cells"][0][0], "11");
    EXPECT_EQ(page["version"], p["version"]);
}

TEST_P(GridTest, DoubleClicksAndKeysKnowTheColumn) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;
    std::vector<std::string> seen;
    g.OnDblClick = [&](Control&) {
        seen.push_back("dbl " + g.SelectedColumn()->fieldName + " " + f.ds["Item_id"].asString());
    };
    g.OnKeyDown = [&](Control&, KeyEvent& k) {
        seen.push_back("key " + k.key + (k.ctrl ? "+ctrl " : " ") + std::to_string(g.SelectedIndex()));
    };
    h.Fire(g, "dblclick", {{"row", 7}, {"col", 3}});
    h.Key(g, " ");
    h.Key(g, "Delete", {.ctrl = true});
    h.Run([&] { g.SetSelectedIndex(2); });
    EXPECT_EQ(GridUpdate(h, g)["col"], 2) << "the current column set by code reaches the browser";
    EXPECT_EQ((std::vector<std::string>{"dbl Done 8", "key   3", "key Delete+ctrl 3"}), seen);
}

TEST_P(GridTest, InsertCancelDeleteAndRefreshRepaint) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;
    h.Fire(g, "click", {{"row", 2}, {"col", 0}});

    h.Run([&] { f.ds.insert(); });
    json p = GridUpdate(h, g);
    EXPECT_EQ(p["state"], "insert");
    EXPECT_EQ(p["rowCount"], 101);
    EXPECT_EQ(p["row"], 2);
    EXPECT_EQ(Cell(p, 2, 1), "");        // the new row shows where it will be stored
    EXPECT_EQ(Cell(p, 3, 1), "Item 3");  // the rows below move down

    h.Run([&] { f.ds.cancel(); });
    p = GridUpdate(h, g);
    EXPECT_EQ(p["state"], "browse");
    EXPECT_EQ(p["rowCount"], 100);
    EXPECT_EQ(Cell(p, 2, 1), "Item 3");

    // A filled new row is posted when the user leaves it.
    h.Run([&] {
        f.ds.insert();
        f.ds["Item_id"].setAsInteger(500);
        f.ds["Name_e"].setAsString("Tea");
    });
    h.Fire(g, "click", {{"row", 10}, {"col", 0}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.ds.recordCount(), 101);
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Items WHERE Item_id = 500").toString(), "Tea");
    EXPECT_EQ(f.ds["Item_id"].asInteger(), 10);  // display row 10 is item 10 (the new row sits at 2)

    h.Run([&] { f.ds.deleteRecord(); });
    p = GridUpdate(h, g);
    EXPECT_EQ(p["rowCount"], 100);
    EXPECT_EQ(Cell(p, p["row"].get<int>(), 0), std::to_string(f.ds["Item_id"].asInteger()));

    conn->execute("UPDATE Items SET Name_e = 'Changed' WHERE Item_id = 1");
    int64_t before = p["version"];
    h.Run([&] { f.ds.refresh(); });
    p = GridUpdate(h, g);
    EXPECT_GT(p["version"].get<int64_t>(), before);
    h.Fire(g, "rows", {{"from", 0}, {"count", 3}});
    EXPECT_EQ(GridUpdate(h, g)["page"]["cells"][0][1], "Changed");
}

TEST_P(GridTest, InCellEditWritesOnlyTheEditedColumn) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;
    statements.clear();

    // The same text changes nothing; a new text edits, Enter posts. A NUL character (it
    // cannot be typed) is dropped, not stored or let cut the text short.
    h.Fire(g, "setcell", {{"row", 3}, {"col", 1}, {"text", "Item 4"}, {"post", false}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    h.Fire(g, "setcell", {{"row", 3}, {"col", 1}, {"text", std::string("Cof\0fee", 7)}, {"post", true}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    ASSERT_EQ(Updates(), 1);
    std::string update;
    for (const auto& s : statements)
        if (db::LowerText(s).rfind("update", 0) == 0) update = db::LowerText(s);
    EXPECT_NE(update.find("set name_e = ?"), std::string::npos) << update;
    EXPECT_EQ(update.find("qty"), std::string::npos) << update;
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Items WHERE Item_id = 4").toString(), "Coffee");
    EXPECT_EQ(conn->queryValue("SELECT Qty FROM Items WHERE Item_id = 4").toInt(), 8);

    // Without Enter the edit waits; moving to another row posts it.
    h.Fire(g, "setcell", {{"row", 4}, {"col", 2}, {"text", "77"}, {"post", false}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(Cell(GridUpdate(h, g), 4, 2), "77");
    h.Fire(g, "select", {{"row", 6}, {"col", 2}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(conn->queryValue("SELECT Qty FROM Items WHERE Item_id = 5").toInt(), 77);

    // Escape in the grid cancels a pending edit.
    h.Fire(g, "setcell", {{"row", 6}, {"col", 2}, {"text", "5"}, {"post", false}});
    h.Fire(g, "cancel");
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.ds["Qty"].asInteger(), 14);
}

TEST_P(GridTest, RefusedEditLeavesGridAndDataAsTheyWere) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;
    f.ds.beforeEdit = [](db::DataSet&) { throw os::EAbort(); };
    h.Fire(g, "click", {{"row", 1}, {"col", 1}});
    json before = f.grid->Props();
    statements.clear();

    h.Fire(g, "setcell", {{"row", 1}, {"col", 1}, {"text", "Hacked"}, {"post", true}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.ds["Name_e"].asString(), "Item 2");
    EXPECT_EQ(Updates(), 0);
    EXPECT_TRUE(h.Messages().empty()) << "a silent abort says nothing";
    json p = GridUpdate(h, g);
    ASSERT_FALSE(p.is_null()) << "the browser's typed text is replaced by the data";
    EXPECT_EQ(Cell(p, 1, 1), "Item 2");
    EXPECT_GT(p["version"].get<int64_t>(), before["version"].get<int64_t>());
    EXPECT_TRUE(p["readOnly"]) << "the record takes no typing until it is shown anew";

    // A value the field refuses is reported and the record keeps its data.
    f.ds.beforeEdit = nullptr;
    h.Fire(g, "select", {{"row", 2}, {"col", 1}});
    EXPECT_FALSE(GridUpdate(h, g)["readOnly"]);
    h.Fire(g, "setcell", {{"row", 1}, {"col", 2}, {"text", "abc"}, {"post", true}});
    EXPECT_EQ(h.Messages().size(), 1u);
    EXPECT_EQ(f.ds["Qty"].asInteger(), 4);
    EXPECT_EQ(conn->queryValue("SELECT Qty FROM Items WHERE Item_id = 2").toInt(), 4);
}

// The first key typed into a cell sends `edit`: the record enters edit state before its text
// comes, so the window's Save follows at once. A cell that takes no typing (a field the record
// locks) neither enters edit state nor keeps a text sent for it; a refused edit tells its box
// once, and the text sent after it (Enter pressed before the refusal came back) adds none.
TEST_P(GridTest, TheFirstKeyInACellEditsTheRecord) {
    Harness h;
    auto& f = Open(h);
    DBGrid& g = *f.grid;
    EXPECT_EQ(g.Props()["state"], "browse");
    // A key's edit for a row the grid does not stand on (a move the server held or never saw)
    // neither moves nor edits.
    h.Fire(g, "edit", {{"row", 3}, {"col", 1}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.ds.recNo(), 1);
    h.Fire(g, "select", {{"row", 3}, {"col", 1}});  // the page tells its move first
    h.Fire(g, "edit", {{"row", 3}, {"col", 1}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(f.ds.recNo(), 4);
    EXPECT_EQ(GridUpdate(h, g)["state"], "edit");
    h.Fire(g, "setcell", {{"row", 3}, {"col", 1}, {"text", "Tea"}, {"post", false}});
    h.Run([&] { f.ds.post(); });  // Save
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Items WHERE Item_id = 4").toString(), "Tea");

    // A locked field: the row is shown, its cell takes nothing.
    h.Fire(g, "select", {{"row", 5}, {"col", 1}});
    h.Run([&] { f.ds["Name_e"].setReadOnly(true); });
    h.Fire(g, "edit", {{"row", 5}, {"col", 1}});
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(GridUpdate(h, g)["columns"][1]["readOnly"], true);
    const auto version = g.Props()["version"].get<int64_t>();
    h.Fire(g, "setcell", {{"row", 5}, {"col", 1}, {"text", "Locked"}, {"post", true}});
    EXPECT_GT(GridUpdate(h, g)["version"].get<int64_t>(), version) << "the cell shows the data again";
    EXPECT_EQ(Cell(GridUpdate(h, g), 5, 1), "Item 6");
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    h.Run([&] { f.ds["Name_e"].setReadOnly(false); });

    f.ds.beforeEdit = [](db::DataSet&) { throw std::runtime_error("No right to edit"); };
    h.Fire(g, "select", {{"row", 7}, {"col", 1}});
    h.Fire(g, "edit", {{"row", 7}, {"col", 1}});
    EXPECT_EQ(h.Messages().size(), 1u);
    EXPECT_TRUE(GridUpdate(h, g)["readOnly"]);
    h.Fire(g, "setcell", {{"row", 7}, {"col", 1}, {"text", "Hacked"}, {"post", true}});
    EXPECT_TRUE(h.Messages().empty());
    EXPECT_EQ(conn->queryValue("SELECT Name_e FROM Items WHERE Item_id = 8").toString(), "Item 8");
}

TEST_P(GridTest, TenThousandRowsTravelByPages) {
    conn->execute("BEGIN");
    for (int i = 101; i <= 10000; ++i)
        conn->execute("INSERT INTO Items (Item_id, Name_e, Qty) VALUES (" + std::to_string(i) + ", 'Item " +
                      std::to_string(i) + "', 1)");
    conn->execute("COMMIT");
    Harness h;
    auto& f = Open(h);
    json p = f.grid->Props();
    EXPECT_EQ(p["rowCount"], 10000);
    EXPECT_LE(p["window"]["cells"].size(), 100u) << "only the rows near the cursor go with the props";
    h.Fire(*f.grid, "rows", {{"from", 9990}, {"count", 500}});
    json page = GridUpdate(h, *f.grid)["page"];
    ASSERT_EQ(page["cells"].size(), 10u);
    EXPECT_EQ(page["cells"][9][1], "Item 10000");
    h.Fire(*f.grid, "click", {{"row", 9500}, {"col", 1}});
    EXPECT_EQ(f.ds["Item_id"].asInteger(), 9501);
}

TORVANE_BOTH_ENGINES(GridTest);

}  // namespace
