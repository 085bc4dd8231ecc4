// The dataset contract on an in-memory dataset: event order of every operation, the
// implicit state rules, aborts from Before events, re-entrant handlers.
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/os/Abort.h"

using db::DataSet;
using db::DataSetState;
using db::FieldType;
using db::Variant;

namespace {

// Records the name of each dataset event in the order it fires, so a test can compare a whole
// sequence in one expectation.
struct Recorder {
    std::vector<std::string> log;
    void attach(DataSet& ds) {
        // The outer lambda fixes the event name and returns a handler that appends it. The name
        // points at a string literal, so it stays valid as long as the handler lives.
        auto rec = [this](const char* name) { return [this, name](DataSet&) { log.push_back(name); }; };
        ds.beforeOpen = rec("BeforeOpen");
        ds.afterOpen = rec("AfterOpen");
        ds.beforeClose = rec("BeforeClose");
        ds.afterClose = rec("AfterClose");
        ds.beforeInsert = rec("BeforeInsert");
        ds.onNewRecord = rec("OnNewRecord");
        ds.afterInsert = rec("AfterInsert");
        ds.beforeEdit = rec("BeforeEdit");
        ds.afterEdit = rec("AfterEdit");
        ds.beforePost = rec("BeforePost");
        ds.afterPost = rec("AfterPost");
        ds.beforeCancel = rec("BeforeCancel");
        ds.afterCancel = rec("AfterCancel");
        ds.beforeDelete = rec("BeforeDelete");
        ds.afterDelete = rec("AfterDelete");
        ds.beforeScroll = rec("BeforeScroll");
        ds.afterScroll = rec("AfterScroll");
    }
    // Returns the events logged since the last call and leaves the log empty, so each expectation
    // sees only the events of the step just taken.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

class DataSetEvents : public ::testing::Test {
protected:
    // Builds three rows, Id 1 to 3 and Name n1 to n3, and moves to the first. The recorder is
    // attached only after that, so the setup's own events never reach a log.
    void SetUp() override {
        ds.addField("Id", FieldType::Integer);
        ds.addField("Name", FieldType::String, 10);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds["Id"].setAsInteger(i);
            ds["Name"].setAsString("n" + std::to_string(i));
            ds.post();
        }
        ds.first();
        rec.attach(ds);
    }
    DataSet ds;
    Recorder rec;
};

TEST_F(DataSetEvents, EachOperationFiresItsEventsInOrder) {
    ds.insert();
    // Insert leaves the current record, hence the scroll pair around the new one. OnNewRecord
    // falls between BeforeScroll and AfterInsert.
    EXPECT_EQ(rec.take(), (Log{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    ds["Id"].setAsInteger(9);
    ds.post();
    EXPECT_EQ(rec.take(), (Log{"BeforePost", "AfterPost"}));
    ds.edit();
    EXPECT_EQ(rec.take(), (Log{"BeforeEdit", "AfterEdit"}));
    ds.cancel();
    EXPECT_EQ(rec.take(), (Log{"BeforeCancel", "AfterCancel"}));
    ds.insert();
    rec.take();
    ds.cancel();
    // Cancelling an insert goes back to the record that was current, which shows as an AfterScroll
    // with no BeforeScroll.
    EXPECT_EQ(rec.take(), (Log{"BeforeCancel", "AfterCancel", "AfterScroll"}));
    ds.deleteRecord();
    // Deleting moves to a neighbouring record, so the scroll pair brackets AfterDelete.
    EXPECT_EQ(rec.take(), (Log{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    ds.next();
    EXPECT_EQ(rec.take(), (Log{"BeforeScroll", "AfterScroll"}));
    ds.close();
    EXPECT_EQ(rec.take(), (Log{"BeforeClose", "AfterClose"}));
}

TEST_F(DataSetEvents, InsertGoesBeforeTheCurrentRecordAndAppendToTheEnd) {
    ds.locate("Id", Variant(2));
    ds.insert();
    ds["Id"].setAsInteger(10);
    ds.post();
    // Inserted while on record 2, the new row takes position 2 and the old record 2 moves to 3.
    // The append then lands at 5, after four rows.
    EXPECT_EQ(ds.recNo(), 2);
    rec.take();
    ds.append();
    EXPECT_EQ(rec.take(), (Log{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    ds["Id"].setAsInteger(20);
    ds.post();
    EXPECT_EQ(ds.recNo(), 5);
    std::vector<int> order;
    // valueAt takes a zero-based row, while recNo counts from 1.
    for (int r = 0; r < ds.recordCount(); ++r) order.push_back(ds.valueAt(r, "Id").toInt());
    EXPECT_EQ(order, (std::vector<int>{1, 10, 2, 3, 20}));
    ds.insert();
    ds.cancel();  // a cancelled insert returns to the record that was current
    EXPECT_EQ(ds["Id"].asInteger(), 20);
}

TEST_F(DataSetEvents, OpenFiresAfterScrollOnlyWhenNotEmpty) {
    DataSet empty;
    Recorder r;
    empty.addField("Id", FieldType::Integer);
    r.attach(empty);
    empty.createDataSet();
    // With no rows there is no record to scroll to, so neither scroll event fires.
    EXPECT_EQ(r.take(), (Log{"BeforeOpen", "AfterOpen"}));
}

TEST_F(DataSetEvents, EditWhileEditingOrInsertingDoesNothing) {
    ds.edit();
    rec.take();
    // A second edit, or an edit during an insert, fires nothing and keeps the state the dataset
    // already had.
    ds.edit();
    EXPECT_TRUE(rec.take().empty());
    ds.cancel();
    ds.insert();
    rec.take();
    ds.edit();
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

TEST_F(DataSetEvents, EditOnAnEmptyDatasetInserts) {
    DataSet empty;
    empty.addField("Id", FieldType::Integer);
    empty.createDataSet();
    Recorder r;
    r.attach(empty);
    // With no record to edit, edit starts an insert and fires the same five events as insert.
    empty.edit();
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    EXPECT_EQ(r.take(), (Log{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
}

TEST_F(DataSetEvents, LeavingARecordPostsOnlyWhenModified) {
    struct Case {
        const char* leave;
        std::function<void(DataSet&)> act;
    } cases[] = {
        {"Next", [](DataSet& d) { d.next(); }},
        {"Insert", [](DataSet& d) { d.insert(); }},
        {"Append", [](DataSet& d) { d.append(); }},
        {"First", [](DataSet& d) { d.first(); }},
        {"Locate", [](DataSet& d) { d.locate("Id", Variant(3)); }},
        {"Close", [](DataSet& d) { d.close(); }},
    };
    // For each way of leaving a record, a modified edit must be posted and an unmodified one
    // cancelled. The first event logged tells which happened.
    for (auto& c : cases) {
        SCOPED_TRACE(c.leave);
        // Close deactivates the dataset, and reopening an in-memory dataset leaves it empty, so a
        // row is added back before the next round.
        if (!ds.active()) ds.createDataSet();
        // Modified: the change is posted.
        if (ds.isEmpty()) {
            ds.append();
            ds["Id"].setAsInteger(1);
            ds.post();
        }
        ds.first();
        ds.edit();
        ds["Name"].setAsString("changed");
        rec.take();
        c.act(ds);
        auto log = rec.take();
        // front() is read without a size check, so each action must fire at least one event.
        EXPECT_EQ(log.front(), "BeforePost");
        // Unmodified: the edit is cancelled.
        if (!ds.active()) ds.createDataSet();
        // After Insert or Append the dataset is still inserting an untouched record, and that
        // insert is cancelled before the next edit.
        if (ds.inEditMode()) ds.cancel();
        if (ds.isEmpty()) {
            ds.append();
            ds["Id"].setAsInteger(1);
            ds.post();
        }
        ds.first();
        ds.edit();
        rec.take();
        c.act(ds);
        EXPECT_EQ(rec.take().front(), "BeforeCancel");
        // Returns to browse state for the next case; only Insert and Append leave an edit open
        // here.
        if (ds.active() && ds.inEditMode()) ds.cancel();
    }
}

TEST_F(DataSetEvents, ValuesSetInOnNewRecordAreNotAModification) {
    // A value set in OnNewRecord does not mark the record modified. Leaving such a record cancels
    // the insert, so the row count stays at its earlier value.
    ds.onNewRecord = [](DataSet& d) { d["Name"].setAsString("default"); };
    int before = ds.recordCount();
    ds.append();
    EXPECT_EQ(ds["Name"].asString(), "default");
    EXPECT_FALSE(ds.modified());
    ds.first();  // leaves the untouched record: cancelled
    EXPECT_EQ(ds.recordCount(), before);
    ds.append();
    ds["Id"].setAsInteger(7);
    EXPECT_TRUE(ds.modified());
    ds.first();  // touched: posted, with the OnNewRecord value too
    EXPECT_EQ(ds.recordCount(), before + 1);
    // Once a field is changed by hand the record posts, and the default Name set in OnNewRecord is
    // stored with it.
    EXPECT_EQ(ds.lookup("Id", {Variant(7)}, "Name").toString(), "default");
}

// In insert state, delete only cancels the new record. In edit state it deletes the stored row, so
// neither the edited nor the original values remain.
TEST_F(DataSetEvents, DeleteWhileInsertingCancelsAndWhileEditingDropsTheEdits) {
    int count = ds.recordCount();
    ds.insert();
    ds["Id"].setAsInteger(50);
    rec.take();
    ds.deleteRecord();
    EXPECT_EQ(rec.take(), (Log{"BeforeCancel", "AfterCancel", "AfterScroll"}));
    EXPECT_EQ(ds.recordCount(), count);

    ds.locate("Id", Variant(2));
    ds.edit();
    ds["Name"].setAsString("edited");
    rec.take();
    ds.deleteRecord();
    EXPECT_EQ(rec.take(), (Log{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(ds.recordCount(), count - 1);
    EXPECT_TRUE(ds.lookup("Name", {Variant("edited")}, "Id").isNull());
    EXPECT_TRUE(ds.lookup("Id", {Variant(2)}, "Id").isNull());
}

TEST_F(DataSetEvents, AbortFromABeforeEventLeavesTheDatasetAsItWas) {
    // EAbort thrown from a Before handler propagates out of the call. Each block checks that state
    // and position are what they were before the call.
    auto abort = [](DataSet&) { throw os::EAbort(); };
    ds.locate("Id", Variant(2));

    ds.beforeInsert = abort;
    EXPECT_THROW(ds.insert(), os::EAbort);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 2);

    ds.beforeEdit = abort;
    EXPECT_THROW(ds.edit(), os::EAbort);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    ds.beforeEdit = nullptr;
    ds.edit();
    ds["Name"].setAsString("x");
    ds.beforePost = abort;
    EXPECT_THROW(ds.post(), os::EAbort);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds["Name"].asString(), "x");
    // An aborted post keeps the edit open: the new value stays in the buffer, and oldValue still
    // gives the stored n2.
    EXPECT_EQ(ds["Name"].oldValue().toString(), "n2");

    ds.beforeDelete = abort;
    EXPECT_THROW(ds.deleteRecord(), os::EAbort);
    // The aborted delete in edit state keeps both the edit and all three rows.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recordCount(), 3);

    ds.beforeScroll = abort;
    ds.beforePost = nullptr;
    EXPECT_THROW(ds.next(), os::EAbort);  // posted first (modified), then the move is refused
    EXPECT_EQ(ds.recNo(), 2);
    // The post ran before BeforeScroll refused the move, so x is now stored and the cursor stays
    // on record 2.
    EXPECT_EQ(ds["Name"].asString(), "x");
}

TEST_F(DataSetEvents, HandlersMayReopenAndInsertInsideAfterPost) {
    DataSet other;
    other.addField("Id", FieldType::Integer);
    other.createDataSet();
    bool once = true;
    // The once flag stops recursion. The inner post fires AfterPost again, which would otherwise
    // reopen and insert without end.
    ds.afterPost = [&](DataSet& d) {
        if (!once) return;
        once = false;
        d.close();
        d.createDataSet();  // an in-memory reopen starts empty
        d.insert();
        d["Id"].setAsInteger(42);
        d.post();
        other.append();
        other["Id"].setAsInteger(1);
        other.post();
    };
    ds.edit();
    ds["Name"].setAsString("y");
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // After the outer post returns, only the row inserted inside the handler is left, and a second
    // dataset was written from within the handler.
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds["Id"].asInteger(), 42);
    EXPECT_EQ(other.recordCount(), 1);
}

TEST_F(DataSetEvents, NavigationAndLocate) {
    ds.last();
    // Here last() reports eof, and next() from there neither moves nor fires events.
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    rec.take();
    ds.next();  // at the end: no move, no events
    EXPECT_TRUE(rec.take().empty());
    ds.first();
    EXPECT_TRUE(ds.bof());
    int walked = 0;
    for (ds.first(); !ds.eof(); ds.next()) ++walked;
    EXPECT_EQ(walked, 3);
    // Field names match whatever their case ("name", "ID"). caseInsensitive is what lets the value
    // N2 match n2.
    EXPECT_TRUE(ds.locate("name", Variant("N2"), {.caseInsensitive = true}));
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    EXPECT_FALSE(ds.locate("Name", Variant("N2")));
    // Field names and their values are given in order, with the names joined by semicolons. With
    // partialKey the text n matches the start of n3, while Id must equal 3.
    EXPECT_TRUE(ds.locate("Id;Name", {Variant(3), Variant("n")}, {.partialKey = true}));
    EXPECT_EQ(ds.recNo(), 3);
    rec.take();
    // A failed locate fires no events and leaves the cursor on record 3.
    EXPECT_FALSE(ds.locate("Id", Variant(99)));
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_THROW(ds.fieldByName("Nope"), db::DbError);
}

TEST_F(DataSetEvents, FieldChangesFireOnChangeAndCalcFields) {
    DataSet d;
    d.addField("Qty", FieldType::Integer);
    d.addField("Rate", FieldType::Currency);
    d.addCalculatedField("Total", FieldType::Currency);
    int calcs = 0;
    d.onCalcFields = [&](DataSet& x) {
        ++calcs;
        // Total is 1.15 × 3 = 3.45. OnCalcFields runs while the record is edited and again after
        // the post, hence at least two calls.
        x["Total"].setAsCurrency(x["Rate"].asCurrency() * x["Qty"].asLargeInt());
    };
    std::vector<std::string> changes;
    // Only Qty has an onChange handler, so setting Rate records nothing.
    d["Qty"].onChange = [&](db::Field& f) { changes.push_back(f.name()); };
    d.createDataSet();
    d.append();
    d["Qty"].setAsInteger(3);
    d["Rate"].setAsString("1.15");
    EXPECT_EQ(d["Total"].asCurrency().toString(), "3.45");
    EXPECT_EQ(changes, (std::vector<std::string>{"Qty"}));
    d.post();
    EXPECT_EQ(d["Total"].asCurrency().toString(), "3.45");
    EXPECT_GE(calcs, 2);
    // The stored row carries the calculated Total too.
    EXPECT_EQ(d.valueAt(0, "Total").toMoney().toString(), "3.45");
}

TEST_F(DataSetEvents, FieldsCheckWhatTheyStore) {
    DataSet d;
    d.addField("Small", FieldType::Smallint);
    d.addField("Tiny", FieldType::Tinyint);
    d.addField("Flag", FieldType::Boolean);
    d.addField("Name", FieldType::String, 5);
    d.addField("Amount", FieldType::Currency);
    d.createDataSet();
    // Fields refuse writes while the dataset is only browsing.
    EXPECT_THROW(d["Small"].setAsInteger(1), db::DbError);  // browse state
    d.append();
    // 40000 is above the Smallint maximum of 32767, and 256 is outside Tinyint. Fractional text is
    // refused for an integer field, and non-numeric text for currency.
    EXPECT_THROW(d["Small"].setAsInteger(40000), db::DbError);
    EXPECT_THROW(d["Tiny"].setAsInteger(256), db::DbError);
    EXPECT_THROW(d["Small"].setAsString("12.5"), db::DbError);
    EXPECT_THROW(d["Amount"].setAsString("abc"), db::DbError);
    // The size of 5 counts characters, not bytes: six letters fail, while the five-character value
    // on the next line is accepted.
    EXPECT_THROW(d["Name"].setAsString("abcdef"), db::DbError);
    d["Name"].setAsString("مرحبا");  // five characters, ten bytes
    EXPECT_EQ(d["Name"].asString(), "مرحبا");
    // Blank text sets the field to null instead of failing.
    d["Small"].setAsString(" ");
    EXPECT_TRUE(d["Small"].isNull());
    // A non-zero number sets a Boolean to true, shown as True.
    d["Flag"].setValue(Variant(5));
    EXPECT_TRUE(d["Flag"].asBoolean());
    EXPECT_EQ(d["Flag"].displayText(), "True");
    d["Amount"].setAsFloat(2.00005);
    // The float is stored as currency and reads back as 2.
    EXPECT_EQ(d["Amount"].asCurrency().toString(), "2");
    d["Amount"].setAsString("1234.5");
    d["Amount"].setDisplayFormat("#,##0.00");
    // The display format adds a thousands separator and two decimals: 1234.5 shows as 1,234.50.
    EXPECT_EQ(d["Amount"].displayText(), "1,234.50");
    // On a new record the old value reads as false.
    EXPECT_FALSE(d["Flag"].oldValue().toBool());
}

TEST_F(DataSetEvents, ObserversAreSilencedByDisableControls) {
    int events = 0;
    ds.addObserver([&](DataSet&, db::DataEvent, db::Field*) { ++events; });
    ds.disableControls();
    ds.next();
    ds.next();
    EXPECT_EQ(events, 0);
    ds.enableControls();
    // Two moves while disabled notify nobody; enabling again sends one notification, not one per
    // move.
    EXPECT_EQ(events, 1);
}

TEST_F(DataSetEvents, TextOfAnyRowWithoutMoving) {
    ds.locate("Id", Variant(2));
    ds.edit();
    ds["Name"].setAsString("editing");
    rec.take();
    // textAt reads any row without moving. For the row being edited it shows the buffer, and a row
    // past the end gives an empty string.
    EXPECT_EQ(ds.textAt(0, ds["Name"]), "n1");
    EXPECT_EQ(ds.textAt(1, ds["Name"]), "editing");
    EXPECT_EQ(ds.textAt(2, ds["Id"]), "3");
    EXPECT_EQ(ds.textAt(7, ds["Id"]), "");
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds["Name"].asString(), "editing");
}

TEST_F(DataSetEvents, SnapshotWalksRowsWithoutMovingTheCursor) {
    ds.locate("Id", Variant(2));
    rec.take();
    // The snapshot is a separate cursor over the same rows. Walking it sums 1 + 2 + 3 = 6 without
    // moving ds or firing its events.
    auto copy = ds.snapshot();
    int sum = 0;
    for (copy->first(); !copy->eof(); copy->next()) sum += (*copy)["Id"].asInteger();
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(rec.take().empty());
}

}  // namespace
