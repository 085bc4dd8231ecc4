/*
 * Tests the integer date and time fields: a date is held as yyyymmdd and shown as d-m-yyyy, a time
 * as hhmm shown in 24- or 12-hour form. setAsString throws db::DbError on bad text and keeps the
 * old value, while setEditText clears the field and reports "Incorrect number." through the prompt
 * recorder. The fields are also posted to and reread from each database engine, and a registered
 * hook makes grid cells show them as text.
 */
#include <gtest/gtest.h>

#include "complib/T11_dbControls.h"
#include "platform/db/DataSet.h"
#include "platform/web/DBGrid.h"
#include "tests/complib/PromptRecorder.h"
#include "tests/platform/db/EngineFixture.h"

namespace {

// Each test gets a fresh data set holding one appended record. The two library fields are added
// before the set is created, and the casts recover their types from the references addField
// returns.
struct Fields {
    db::DataSet ds;
    Tx11DateField* date;
    Tx11TimeField* time;
    Fields() {
        date = static_cast<Tx11DateField*>(&ds.addField(std::make_unique<Tx11DateField>("Bill_date")));
        time = static_cast<Tx11TimeField*>(&ds.addField(std::make_unique<Tx11TimeField>("Bill_time")));
        ds.createDataSet();
        ds.append();
    }
};

TEST(Tx11DateField, TextsAndParsing) {
    Fields f;
    f.date->SetValue(20190305);
    // Neither day nor month is zero-padded in the shown text.
    EXPECT_EQ(f.date->displayText(), "5-3-2019");
    EXPECT_EQ(f.date->asString(), "5-3-2019");
    f.date->setDisplayFormat("yyyy/mm/dd");  // ignored
    EXPECT_EQ(f.date->displayText(), "5-3-2019");
    // Slash, dot and dash all separate the parts, leading zeros are accepted, and the day comes
    // first.
    for (const char* text : {"5/3/2019", "5.3.2019", "05-03-2019"}) {
        f.date->clear();
        f.date->setAsString(text);
        EXPECT_EQ(f.date->Value(), 20190305) << text;
    }
    // A year of 1500 is accepted and stored as given.
    f.date->setAsString("1-1-1500");
    EXPECT_EQ(f.date->Value(), 15000101);
    // Year 1440 is checked as a Hijri year and gets its own message. Month 13, 30 February, the
    // year 1800 and a text with only two parts all get the general message.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"31-1-1440", "Invalid Hijri date."}, {"30-2-2019", "Invalid date value."},
        {"1-13-2019", "Invalid date value."}, {"1-1-1800", "Invalid date value."},
        {"1-1", "Invalid date value."},
    };
    for (auto& b : bad) {
        try {
            f.date->setAsString(b.text);
            ADD_FAILURE() << b.text;
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), b.message) << b.text;
        }
        EXPECT_EQ(f.date->Value(), 15000101);  // unchanged
    }
    // The stored parts are read back as year, month and day without change.
    EXPECT_EQ(f.date->asDateTime(), *db::DateTime::fromDate(1500, 1, 1));
    f.date->setAsDateTime(*db::DateTime::fromDate(2019, 12, 10));
    EXPECT_EQ(f.date->Value(), 20191210);
    // An empty text makes the field null, and a null field shows as empty text.
    f.date->setAsString("");
    EXPECT_TRUE(f.date->isNull());
    EXPECT_EQ(f.date->displayText(), "");
}

TEST(Tx11DateField, AnEmptiedEditShowsTheMessageAndClears) {
    PromptRecorder prompts;
    Fields f;
    f.date->SetValue(20190305);
    // Unlike setAsString, the edit path does not throw.
    f.date->setEditText("");
    EXPECT_TRUE(f.date->isNull());
    ASSERT_EQ(prompts.notified.size(), 1u);
    EXPECT_EQ(prompts.notified[0].text, "Incorrect number.");
}

TEST(Tx11TimeField, TextsInBothForms) {
    Fields f;
    // Midnight shows as 12 am and 12:45 as pm, as on a 12-hour clock; 1300 becomes 01:00 pm.
    struct Case {
        int value;
        const char* h24;
        const char* h12;
    } cases[] = {
        {905, "09:05", "09:05 am"},
        {0, "00:00", "12:00 am"},
        {1245, "12:45", "12:45 pm"},
        {1300, "13:00", "01:00 pm"},
    };
    for (auto& c : cases) {
        f.time->SetValue(c.value);
        // Format24 is read each time the text is shown, so flipping it changes the text of the
        // same stored value.
        f.time->Format24 = true;
        EXPECT_EQ(f.time->displayText(), c.h24);
        f.time->Format24 = false;
        EXPECT_EQ(f.time->displayText(), c.h12);
    }
    f.time->Format24 = true;
    f.time->SetValue(1030);
    // This is minutes since midnight: 10 * 60 + 30 = 630. The reverse call takes 75 as 1 hour 15
    // minutes, stored as 115.
    EXPECT_EQ(f.time->AsMinIndex(), 630);
    f.time->SetAsMinIndex(75);
    EXPECT_EQ(f.time->Value(), 115);
    // A dot is accepted as well as a colon between hours and minutes.
    EXPECT_EQ(f.time->validChars(), ".0123456789:");
}

TEST(Tx11TimeField, StoringTexts) {
    PromptRecorder prompts;
    Fields f;
    f.time->setAsString("10.30");
    EXPECT_EQ(f.time->Value(), 1030);
    // Hour 24 and minute 60 are out of range; each throws and leaves 1030 in place.
    for (const char* bad : {"24:00", "10:60"}) {
        EXPECT_THROW(f.time->setAsString(bad), db::DbError) << bad;
        EXPECT_EQ(f.time->Value(), 1030);
    }
    try {
        f.time->setAsString("24:00");
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid Time value.");
    }
    f.time->Format24 = false;
    // In 12-hour form a pm suffix adds 12 hours, so 9:05 pm is stored as 2105.
    f.time->setAsString("9.05 pm");
    EXPECT_EQ(f.time->Value(), 2105);
    // Without a suffix, the hour is taken as it stands.
    f.time->setEditText("7.15");
    EXPECT_EQ(f.time->Value(), 715);
    // Text that does not parse through the edit path nulls the field and reports the message
    // instead of throwing.
    f.time->setEditText("abc");
    EXPECT_TRUE(f.time->isNull());
    EXPECT_EQ(prompts.notified.back().text, "Incorrect number.");
}

// This fixture is parameterised over the database engines by the macro at the end of the
// namespace; conn is the fixture's open connection.
class DateFieldOnEngines : public testsupport::EngineTest {};

TEST_P(DateFieldOnEngines, DeclaredFieldsRoundTripThroughTheDatabase) {
    conn->execute(
        "CREATE TABLE Vouchers (Voucher_id Integer PRIMARY KEY, Voucher_date Integer, Voucher_time Smallint)");
    db::DataSet ds(conn.get());
    // The fields are declared before open, so these classes are used for the matching columns
    // instead of plain integer fields.
    ds.addField(std::make_unique<Tx11DateField>("Voucher_date"));
    ds.addField(std::make_unique<Tx11TimeField>("Voucher_time"));
    ds.setCommandText("SELECT * FROM Vouchers");
    ds.open();
    ds.append();
    ds["Voucher_id"].setAsInteger(1);
    ds["Voucher_date"].setAsString("10/12/2019");
    ds["Voucher_time"].setAsString("21:05");
    ds.post();
    // The database holds the plain integers; only the field turns them into text.
    EXPECT_EQ(conn->queryValue("SELECT Voucher_date FROM Vouchers").toInt(), 20191210);
    EXPECT_EQ(conn->queryValue("SELECT Voucher_time FROM Vouchers").toInt(), 2105);
    ds.close();
    ds.open();
    // Field names are matched without regard to case.
    EXPECT_EQ(ds["voucher_date"].displayText(), "10-12-2019");
    EXPECT_EQ(ds["voucher_time"].displayText(), "21:05");
}

TORVANE_BOTH_ENGINES(DateFieldOnEngines);

}  // namespace

TEST(T11DbControlsGrid, GridCellsShowIntegerDatesAndTimesAsText) {
    // Registration makes CellText render the two field types as date and time text. A plain field
    // keeps the bare number, and a null value gives empty text.
    RegisterDateTimeCellText();
    Tx11DateField date("Bill_date");
    Tx11TimeField time("Bill_time");
    db::Field plain("Bill_id", db::FieldType::Integer);
    EXPECT_EQ(web::CellText(date, db::Variant(20190305)), "5-3-2019");
    EXPECT_EQ(web::CellText(time, db::Variant(905)), "09:05");
    EXPECT_EQ(web::CellText(plain, db::Variant(20190305)), "20190305");
    EXPECT_EQ(web::CellText(date, db::Variant()), "");
}
