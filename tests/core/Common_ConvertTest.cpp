/*
 * Checks the conversion helpers that turn variants and data set fields into integers, numeric text
 * and money without throwing; the field reads can also take a field's value from before the
 * current edit.
 */
#include "core/Common_Convert.h"

#include <gtest/gtest.h>

#include "platform/db/DataSet.h"

namespace {

using db::Money;
using db::Variant;

// VarInt gives a number only for text holding a whole number, with surrounding spaces allowed; a
// boolean, money, a double or text with a decimal part gives 0. VarNumText returns 0 for empty,
// null or blank input and otherwise the text as given. VarCurrency gives 0 for anything that is
// not numeric.
TEST(CommonConvert, VariantsNeverRaise) {
    struct Case {
        Variant value;
        int asInt;
        const char* numText;
        const char* money;
    } cases[] = {
        {Variant(), 0, "0", "0"},
        {Variant::null(), 0, "0", "0"},
        {Variant("  "), 0, "0", "0"},
        {Variant("12"), 12, "12", "12"},
        {Variant(" 7 "), 7, " 7 ", "7"},
        {Variant("abc"), 0, "abc", "0"},
        {Variant(true), 0, "TRUE", "0"},
        {Variant(Money::fromText("12.3456")), 0, "12.3456", "12.3456"},
        {Variant("123456789012.1234"), 0, "123456789012.1234", "123456789012.1234"},
        {Variant(2.5), 0, "2.5", "2.5"},
    };
    for (const auto& c : cases) {
        std::string text;
        VarNumText(c.value, text);
        EXPECT_EQ(text, c.numText);
        EXPECT_EQ(VarInt(c.value), c.asInt) << c.numText;
        EXPECT_EQ(VarCurrency(c.value).toString(), c.money) << c.numText;
    }
    std::string t;
    // Trailing zeros are dropped from the money text.
    VarCurrencyText(Variant("1.50"), t);
    EXPECT_EQ(t, "1.5");
}

TEST(CommonConvert, FieldsWithTheirOldValues) {
    db::DataSet ds;
    ds.addField("Qty", db::FieldType::Integer);
    ds.addField("Rate", db::FieldType::Currency);
    ds.addField("Name", db::FieldType::String, 20);
    ds.createDataSet();
    ds.append();
    ds["Qty"].setAsInteger(3);
    ds["Rate"].setAsCurrency(Money::fromText("2.25"));
    ds["Name"].setAsString("  Tea  ");
    ds.post();
    // Posting and then editing leaves 3 and 2.25 as the old values. The true argument reads these
    // back, while the plain read gives the edited ones.
    ds.edit();
    ds["Qty"].setAsInteger(5);
    ds["Rate"].setAsCurrency(Money::fromText("9"));
    EXPECT_EQ(FieldInt(&ds["Qty"]), 5);
    EXPECT_EQ(FieldInt(&ds["Qty"], true), 3);
    EXPECT_EQ(FieldCurrency(&ds["Rate"]), Money::fromInt(9));
    EXPECT_EQ(FieldCurrency(&ds["Rate"], true), Money::fromText("2.25"));
    std::string t;
    FieldTrimText(&ds["Name"], t);
    EXPECT_EQ(t, "Tea");
    FieldText(&ds["Name"], t);
    EXPECT_EQ(t, "  Tea  ");
    FieldIntText(&ds["Qty"], t);
    EXPECT_EQ(t, "5");
    // A cleared field reads as empty text but as 0 for numeric text, and a null field pointer
    // gives empty text and 0.
    ds["Name"].clear();
    FieldText(&ds["Name"], t);
    EXPECT_EQ(t, "");
    FieldNumText(&ds["Name"], t);
    EXPECT_EQ(t, "0");
    FieldText(nullptr, t);
    EXPECT_EQ(t, "");
    EXPECT_EQ(FieldInt(nullptr), 0);
}

}  // namespace
