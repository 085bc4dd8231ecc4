#include "platform/db/DataSet.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportFixtures.h"

#include <gtest/gtest.h>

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
    ds.setRecNo(7);
    int events = 0;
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
        const Value v = DataSetSource::FromVariant(c.in);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        EXPECT_EQ(v.AsText(), c.text);
    }
}
