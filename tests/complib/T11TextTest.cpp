/*
 * Tests the text helpers: blank and true checks, number parsing that returns zero on any failure
 * and ignores the process locale, zero padding, search and replace, word extraction from delimited
 * text, word counts, the replaceable form finder, and the text of variants and fields.
 */
#include <gtest/gtest.h>

#include "complib/T11_Text.h"
#include "complib/T11_Variants.h"
#include "complib/T60.h"
#include "platform/db/DataSet.h"

TEST(T11Text, BlankTrueAndNumberTests) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n "));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_FALSE(IsBlank("مرحبا"));
    EXPECT_TRUE(IsBlankText("  "));
    EXPECT_TRUE(TextIsTrue("true"));
    // Case is ignored, but the text must be exactly the word: no spaces, and "1" is not true.
    EXPECT_TRUE(TextIsTrue("TrUe"));
    EXPECT_FALSE(TextIsTrue(" true"));
    EXPECT_FALSE(TextIsTrue("1"));

    EXPECT_EQ(StrToIntZero("42"), 42);
    EXPECT_EQ(StrToIntZero(" -7 "), -7);
    // A leading $ marks hexadecimal, so 1F is 31.
    EXPECT_EQ(StrToIntZero("$1F"), 31);
    // Trailing text, or a value past 32 bits, makes the whole result zero.
    EXPECT_EQ(StrToIntZero("12a"), 0);
    EXPECT_EQ(StrToIntZero("3000000000"), 0);  // not a 32-bit integer
    EXPECT_EQ(StrToIntZero(""), 0);
}

TEST(T11Text, FloatTextIgnoresTheProcessLocale) {
    // The tests run under a locale with a decimal comma when the machine has one.
    EXPECT_DOUBLE_EQ(StrToFloatZero("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloatZero(" -0.25 "), -0.25);
    EXPECT_DOUBLE_EQ(StrToFloatZero("+3"), 3);
    EXPECT_DOUBLE_EQ(StrToFloatZero("1e3"), 1000);
    // Only a dot is a decimal separator, and infinity counts as a failure.
    EXPECT_EQ(StrToFloatZero("12,5"), 0);
    EXPECT_EQ(StrToFloatZero("abc"), 0);
    EXPECT_EQ(StrToFloatZero("inf"), 0);
    EXPECT_EQ(FloatToText(12.5), "12.5");
    EXPECT_EQ(FloatToText(3), "3");
    // Floats are written in the shortest form that reads back, so the sum's tiny error does not
    // show.
    EXPECT_EQ(FloatToText(0.1 + 0.2), "0.3");
}

TEST(T11Text, IntToStrZeroPadsToWidthModulo16) {
    struct Case {
        int width;
        long long value;
        const char* text;
    };
    // Only width mod 16 counts: 18 pads to 2 and 16 to 0, which means no padding. The minus sign
    // takes one of the places, so -5 at width 4 is "-005".
    const Case cases[] = {
        {2, 5, "05"},   {2, 250, "250"}, {18, 7, "07"},   {16, 7, "7"},
        {4, 0, "0000"}, {4, -5, "-005"}, {0, 123, "123"}, {15, 1, "000000000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(IntToStrZero(c.width, c.value), c.text) << c.width << " " << c.value;
    EXPECT_EQ(IntToText(-12), "-12");
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
}

TEST(T11Text, StrReplaceFlags) {
    // With no flags, only the first match is replaced.
    EXPECT_EQ(StrReplace("a-b-c", "-", "+", 0), "a+b-c");
    EXPECT_EQ(StrReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
    EXPECT_EQ(StrReplace("Where X and x", "x", "y", rfReplaceAll | rfIgnoreCase), "Where y and y");
    EXPECT_EQ(StrReplace("Where X and x", "x", "y", rfReplaceAll), "Where X and y");
    // Matches do not overlap: "aa" is found once at the start, leaving "a" followed by "a".
    EXPECT_EQ(StrReplace("aaa", "aa", "a", rfReplaceAll), "aa");  // replaced text is not searched again
    // An empty pattern changes nothing.
    EXPECT_EQ(StrReplace("abc", "", "x", rfReplaceAll), "abc");
    EXPECT_EQ(StrReplace("اسم*", "*", "%", rfReplaceAll), "اسم%");
}

TEST(T11Text, ExtractWordLeavesTheEndingDelimiter) {
    std::string text = ";;B";
    // One leading delimiter is dropped, then the word runs up to the next delimiter, which stays.
    // So ";;B" gives "" and leaves ";B", and ";B" then gives "B".
    EXPECT_EQ(ExtractWord(text, ";"), "");
    EXPECT_EQ(text, ";B");
    EXPECT_EQ(ExtractWord(text, ";"), "B");
    EXPECT_EQ(text, "");
    EXPECT_EQ(ExtractWord(text, ";"), "");

    // This is a record of fields separated by "|". Each call leaves the ending "|" for the next
    // call to drop.
    std::string user = "-1|12|أحمد|TRUE|";
    EXPECT_EQ(ExtractWord(user, "|"), "-1");
    EXPECT_EQ(ExtractWordAsInteger(user, "|"), 12);
    EXPECT_EQ(ExtractWord(user, "|"), "أحمد");
    EXPECT_TRUE(ExtractWordAsBoolean(user, "|"));
    // Only the final delimiter remains.
    EXPECT_EQ(user, "|");

    std::string date = "5/3/2019";
    EXPECT_EQ(ExtractWord(date, "-./:\\"), "5");
    EXPECT_EQ(ExtractWord(date, "-./:\\"), "3");
    EXPECT_EQ(ExtractWord(date, "-./:\\"), "2019");
}

TEST(T11Text, ExtractTokenSkipsEveryLeadingDelimiter) {
    std::string text = ";;B";
    // Every leading delimiter is dropped, so ";;B" gives "B" at once.
    EXPECT_EQ(ExtractToken(text, ";"), "B");
    std::string script = "create table a (x int);\n;drop table b;";
    EXPECT_EQ(ExtractToken(script, ";"), "create table a (x int)");
    // The newline is not a delimiter, so it forms a token of its own.
    EXPECT_EQ(ExtractToken(script, ";"), "\n");
    EXPECT_EQ(ExtractToken(script, ";"), "drop table b");
    EXPECT_EQ(ExtractToken(script, ";"), "");
}

TEST(T11Text, WordCountCountsRuns) {
    // A word is a run of characters outside the delimiter set; empty runs are not counted.
    EXPECT_EQ(WordCount(" a  b ", " "), 2);
    EXPECT_EQ(WordCount("", " "), 0);
    EXPECT_EQ(WordCount(";;;", ";"), 0);
    EXPECT_EQ(WordCount("5-3-2019", "-./:\\"), 3);
    EXPECT_EQ(WordCount("1-1", "-./:\\"), 2);
    // The empty run between the two semicolons is not a token.
    EXPECT_EQ(CountTokens("x;y;;z", ";"), 3);
    EXPECT_EQ(WordCount("مطعم الواحة", " "), 2);  // multi-byte letters never split a word
}

TEST(T11Text, BringFormToFrontAsksTheInstalledFinder) {
    // With no handler installed, no form is found.
    EXPECT_FALSE(BringFormToFront("SettingsGeneral"));
    SetBringFormToFrontHandler([](const std::string& name) { return name == "CashTransfer"; });
    EXPECT_TRUE(BringFormToFront("CashTransfer"));
    EXPECT_FALSE(BringFormToFront("Nothing"));
    SetBringFormToFrontHandler(nullptr);
    EXPECT_FALSE(BringFormToFront("CashTransfer"));
}

TEST(T11Variants, TextOfValues) {
    // Booleans come out in upper case here, unlike BoolToText.
    EXPECT_EQ(VariantToText(db::Variant(true)), "TRUE");
    EXPECT_EQ(VariantToText(db::Variant(false)), "FALSE");
    EXPECT_EQ(VariantToText(db::Variant(12.5)), "12.5");  // "." under any locale
    EXPECT_EQ(VariantToText(db::Variant(db::Money::fromText("3.25"))), "3.25");
    EXPECT_EQ(VariantToText(db::Variant(42)), "42");
    EXPECT_EQ(VariantToText(db::Variant::null()), "");
    EXPECT_EQ(VariantToText(db::Variant("نص")), "نص");
    // The result carries the type of the branch that was picked.
    EXPECT_EQ(VarIfThen(true, 1, "b").toInt(), 1);
    EXPECT_EQ(VarIfThen(false, 1, "b").toString(), "b");
}

TEST(T11Variants, FieldIsBlankReadsTheFieldsText) {
    db::DataSet ds;
    ds.addField("Name", db::FieldType::String, 20);
    ds.addField("Qty", db::FieldType::Integer);
    ds.createDataSet();
    ds.append();
    EXPECT_TRUE(FieldIsBlank(ds["Name"]));  // Null
    // An integer field with no value counts as blank as well.
    EXPECT_TRUE(FieldIsBlank(ds["Qty"]));
    ds["Name"].setAsString("  \t");
    ds["Qty"].setAsInteger(0);
    EXPECT_TRUE(FieldIsBlank(ds["Name"]));
    EXPECT_FALSE(FieldIsBlank(ds["Qty"]));  // "0" is a value
    ds["Name"].setAsString("شاي");
    EXPECT_FALSE(FieldIsBlank(ds["Name"]));
}
