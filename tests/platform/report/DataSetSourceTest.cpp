/*
 * Checks DataSetSource, which lets a report read a db::DataSet. Printing a bound dataset must list
 * its rows without moving its cursor or firing scroll, calc or observer callbacks. Database
 * variants must become report Values of the matching kind and text. Fields printed outside their
 * band read the dataset's current record.
 */
#include "platform/report/DataSetSource.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/support/TempDir.h"

using namespace report;
using namespace reporttest;

TEST(ReportDataSet, PrintingReadsTheRowsWithoutMovingTheCursorOrFiringEvents) {
    db::DataSet ds;
    ds.addField("Name_e", db::FieldType::String, 40);
    ds.addField("Qty", db::FieldType::Integer);
    ds.addField("Price", db::FieldType::Currency);
    ds.createDataSet();
    for (int i = 1; i <= 30; ++i) {
        ds.append();
        ds["Name_e"].setAsString("Item " + std::to_string(i));
        ds["Qty"].setAsInteger(i % 3 + 1);
        ds["Price"].setAsCurrency(*db::Money::parse(i % 2 ? "0.1" : "1.05"));
        ds.post();
    }
    // The cursor is left on record 7 and every callback counts into `events`, so the checks after
    // Prepare catch any scrolling or notification caused by printing.
    ds.setRecNo(7);
    int events = 0;
    // One chained assignment gives the same counting lambda to beforeScroll, afterScroll and
    // onCalcFields.
    ds.beforeScroll = ds.afterScroll = ds.onCalcFields = [&](db::DataSet&) { ++events; };
    ds.addObserver([&](db::DataSet&, db::DataEvent, db::Field*) { ++events; });

    Report rep = Report::LoadByName(TemplatesDir(), "List", true);
    rep.BindDataset("db", std::make_shared<DataSetSource>(ds));
    const PreparedReport r = rep.Prepare(FixedTime());

    EXPECT_EQ(ds.recNo(), 7);
    EXPECT_EQ(events, 0);
    const auto names = TextsNamed(r, "mItem");
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), "Item 1");
    EXPECT_EQ(names.back(), "Item 30");
    // Odd rows: quantities sum to 30 at 0.10; even rows: 30 at 1.05. 3.00 + 31.50.
    EXPECT_EQ(TextsNamed(r, "mfTotal"), std::vector<std::string>{"34.50"});
}

TEST(ReportDataSet, ValuesKeepTheirKinds) {
    struct Case {
        db::Variant in;
        Value::Kind kind;
        const char* text;
    } cases[] = {
        {db::Variant::null(), Value::Kind::Null, ""},
        {db::Variant(42), Value::Kind::Integer, "42"},
        {db::Variant(*db::Money::parse("12.3456")), Value::Kind::Number, "12.3456"},
        {db::Variant(0.1), Value::Kind::Number, "0.1"},
        {db::Variant("نص"), Value::Kind::Text, "نص"},
        {db::Variant(true), Value::Kind::Bool, "True"},
    };
    for (const auto& c : cases) {
        // Money keeps all four decimals in its text, while the double 0.1 prints as "0.1". A null
        // variant gives an empty text of kind Null, and true prints as "True".
        const Value v = DataSetSource::FromVariant(c.in);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        EXPECT_EQ(v.AsText(), c.text);
    }
}

// A heading over the items of one category reads the category dataset's current record;
// the band over the items still lists them all from the first, and printing moves nothing.
TEST(ReportDataSet, FieldsOutsideABandReadTheDatasetsCurrentRecord) {
    auto names = [](std::initializer_list<const char*> rows) {
        auto ds = std::make_unique<db::DataSet>();
        ds->addField("Name_e", db::FieldType::String, 40);
        ds->createDataSet();
        for (const char* n : rows) {
            ds->append();
            ds->fieldByName("Name_e").setAsString(n);
            ds->post();
        }
        return ds;
    };
    auto cats = names({"First dish", "Drinks", "Sweets"});
    auto items = names({"Tea", "Coffee"});
    // setRecNo counts from 1, so record 2 is "Drinks" among the categories and "Coffee" among the
    // items.
    cats->setRecNo(2);
    items->setRecNo(2);
    testsupport::TempDir dir;
    std::ofstream(dir / "Cat.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<Report name="Cat"><Page name="Page1">
  <PageHeader name="PageHeader1" height="26"><Memo name="mCat" width="300" height="24">Category: [dr."Name_e"]</Memo></PageHeader>
  <MasterData name="MasterData1" dataset="db2" height="24"><Memo name="mItem" width="300" height="24">[db2."Name_e"]</Memo></MasterData>
  <Footer name="Footer1" height="26"><Memo name="mEnd" width="300" height="24">[db2."Name_e"] / [dr."Name_e"]</Memo></Footer>
</Page></Report>)";
    Report rep = Report::LoadFile(dir / "Cat.xml");
    rep.BindDataset("dr", std::make_shared<DataSetSource>(*cats));
    rep.BindDataset("db2", std::make_shared<DataSetSource>(*items));
    const PreparedReport r = rep.Prepare(FixedTime());
    // The page header reads category record 2, while the band still lists the items from "Tea".
    // The footer prints item record 2 beside category record 2.
    EXPECT_EQ(TextsNamed(r, "mCat"), std::vector<std::string>{"Category: Drinks"});
    EXPECT_EQ(TextsNamed(r, "mItem"), (std::vector<std::string>{"Tea", "Coffee"}));
    EXPECT_EQ(TextsNamed(r, "mEnd"), std::vector<std::string>{"Coffee / Drinks"});
    // Both cursors must still be on record 2 after printing.
    EXPECT_EQ(cats->recNo(), 2);
    EXPECT_EQ(items->recNo(), 2);
}
