/*
 * Tests that money amounts are spelled out in English and Arabic words. Each amount is given as
 * decimal text and parsed into a db::Money. The cases show four rules. The amount is rounded to
 * the cent, so 999.996 becomes One Thousand. Only its whole part is spelled, so 12.75 gives Twelve
 * and 0.49 gives nothing. A negative amount is spelled as its absolute value. Anything from 10^12
 * upward gives an empty text. The last test checks the per-group helpers on their range edges.
 */
#include <gtest/gtest.h>

#include "complib/T11_AmountWords.h"

namespace {
// Builds a db::Money from its text form, so each case can state its amount as a string.
db::Money M(const char* text) { return db::Money::fromText(text); }
}  // namespace

TEST(AmountWords, EnglishExamples) {
    struct Case {
        const char* amount;
        const char* words;
    };
    const Case cases[] = {
        {"1000", "One Thousand"},
        {"2500", "Two Thousands And Five Hundreds"},
        {"120000", "One Hundred And Twenty Thousands"},
        {"1000001", "One Million One"},
        {"2345678.89", "Two Millions And Three Hundreds And Fourty Five Thousands And Six Hundreds And Seventy Eight"},
        {"0", ""},
        {"12.75", "Twelve"},
        {"999.996", "One Thousand"},
        {"200", "Two Hundreds"},
        {"40", "Fourty"},
        {"19", "Nineteen"},
        {"101", "One Hundred And One"},
        {"1000000000", "One Billion"},
        {"999999999999.99",
         "Nine Hundreds And Ninety Nine Billions And Nine Hundreds And Ninety Nine Millions And Nine Hundreds And "
         "Ninety Nine Thousands And Nine Hundreds And Ninety Nine"},
        {"-2500", "Two Thousands And Five Hundreds"},
        {"999999999999.995", ""},  // rounds to 10^12
        {"1000000000000", ""},
        {"0.49", ""},
    };
    // An empty expected text marks amounts with no words: zero, under one after rounding, or 10^12
    // and above.
    for (const auto& c : cases) EXPECT_EQ(AmountToEnglishWords(M(c.amount)), c.words) << c.amount;
}

TEST(AmountWords, ArabicExamples) {
    struct Case {
        const char* amount;
        const char* words;
    };
    const Case cases[] = {
        {"1", "ريال واحد"},
        {"2", "ريالان"},
        {"3", "ثلاثة ريالات"},
        {"10", "عشرة ريالات"},
        {"11", "أحد عشر ريالاً"},
        {"12.75", "إثنا عشر ريالاً"},
        {"20", "عشرون ريالاً"},
        {"21", "واحد وعشرون ريالاً"},
        {"100", "مائة ريال"},
        {"105", "مائة وخمسة ريالات"},
        {"200", "مائتان ريال"},
        {"3000", "ثلاثة آلاف ريال"},
        {"25000", "خمسة وعشرون ألف ريالاً"},
        {"25300", "خمسة وعشرون ألفاً وثلاثمائة ريال"},
        {"1000000", "مليون ريال"},
        {"2345678", "مليونان وثلاثمائة وخمسة وأربعون ألفاً وستمائة وثمانية وسبعون ريالاً"},
        {"0", ""},
        {"-3", "ثلاثة ريالات"},
        {"1000000000000", ""},
        {"1000500", "مليون وخمسمائة ريال"},
    };
    // The Arabic text carries the currency's own name in the singular, dual or plural form that
    // the count calls for.
    for (const auto& c : cases) EXPECT_EQ(AmountToArabicWords(kDefaultCurrencyNames, M(c.amount)), c.words) << c.amount;
}

// With a currency whose names are feminine, one takes the feminine form of "one" after the name.
// Two is the dual name alone, with no number word.
TEST(AmountWords, FeminineCurrencyTakesAFeminineOne) {
    const CurrencyNames lira = {"ليرة", "ليرتان", "ليرات", "ليرة"};
    EXPECT_EQ(AmountToArabicWords(lira, M("1")), "ليرة واحدة");
    EXPECT_EQ(AmountToArabicWords(lira, M("2")), "ليرتان");
}

// Arguments out of range give an empty text rather than words. The Arabic helper also writes the
// group it spelled into `last`: 45 after a valid call, and 0 after the refused group -1.
TEST(AmountWords, GroupStepsStayInRange) {
    int last = -1;
    EXPECT_EQ(EnglishGroupToWords(0, 1), "");
    EXPECT_EQ(EnglishGroupToWords(1000, 0), "");
    EXPECT_EQ(EnglishGroupToWords(5, 7), "");
    EXPECT_EQ(ArabicGroupToWords(kDefaultCurrencyNames, 45, 1, last), "خمسة وأربعون");
    EXPECT_EQ(last, 45);
    EXPECT_EQ(ArabicGroupToWords(kDefaultCurrencyNames, -1, 0, last), "");
    EXPECT_EQ(last, 0);
}
