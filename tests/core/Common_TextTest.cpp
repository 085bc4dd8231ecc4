/*
 * Checks the small text and number helpers: the word before a separator, names safe for
 * components, spotting Arabic letters, zero padding, rounding that never fails, balance splitting,
 * and date and time texts built from integers.
 */
#include "core/Common_Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CommonText, Words) {
    std::string w;
    FirstWord("12: Cash", ":", w);
    EXPECT_EQ(w, "12");
    // Leading separators are skipped before the first word is taken.
    FirstWord(":7:x", ":", w);
    EXPECT_EQ(w, "7");
    // Spaces, bars and dots become underscores, and four underscores are put in front.
    SafeComponentName("a b|c.d", w);
    EXPECT_EQ(w, "____a_b_c_d");
}

TEST(CommonText, ArabicLetters) {
    EXPECT_TRUE(HasArabicLetters("Table ب 5"));
    EXPECT_TRUE(HasArabicLetters("2×3"));
    EXPECT_FALSE(HasArabicLetters("Café Ünïcode"));
    EXPECT_FALSE(HasArabicLetters("٣"));  // Arabic-Indic digits are not letters
}

TEST(CommonText, Numbers) {
    // PadInt pads to two digits at widths 2 and 18 alike, leaves 250 as it is and does not pad at
    // width 0.
    EXPECT_EQ(PadInt(2, 5), "05");
    EXPECT_EQ(PadInt(2, 250), "250");
    EXPECT_EQ(PadInt(18, 5), "05");
    EXPECT_EQ(PadInt(0, 5), "5");
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and values out of range or
    // NaN give 0.
    EXPECT_EQ(SafeRound(2.5), 2);
    EXPECT_EQ(SafeRound(3.5), 4);
    EXPECT_EQ(SafeRound(-2.5), -2);
    EXPECT_EQ(SafeRound(1e300), 0);
    EXPECT_EQ(SafeRound(std::nan("")), 0);
    EXPECT_EQ(GuidFileName(".png").size(), 36u);
}

TEST(CommonText, SplitBalance) {
    using db::Money;
    Money d, c;
    // A positive difference of the two amounts goes to the first output, and a negative one goes
    // to the second as a positive amount: 10.5 - 12.25 = -1.75 gives 0 and 1.75.
    SplitBalance(d, c, Money::fromInt(100), Money::fromInt(40));
    EXPECT_EQ(d, Money::fromInt(60));
    EXPECT_EQ(c, Money());
    SplitBalance(d, c, Money::fromText("10.5"), Money::fromText("12.25"));
    EXPECT_EQ(d, Money());
    EXPECT_EQ(c, Money::fromText("1.75"));
    SplitBalance(d, c, Money::fromInt(7), Money::fromInt(7));
    EXPECT_EQ(d, Money());
    EXPECT_EQ(c, Money());
}

}  // namespace

namespace {

TEST(CommonText, DateAndTimeTexts) {
    EXPECT_EQ(DateIntText(20240305, true), "2024-03-05");
    EXPECT_EQ(DateIntText(20240305, false), "05-03-2024");
    // Day, month and year are read with slashes, dashes or spaces between them, and no zero
    // padding is needed.
    EXPECT_EQ(DateTextToInt("5/3/2024"), 20240305);
    EXPECT_EQ(DateTextToInt("05-03-2024"), 20240305);
    EXPECT_EQ(DateTextToInt("5 3 2024"), 20240305);
    EXPECT_EQ(TimeIntText(907, false), "9:07");
    // Times are hhmm integers; in 12-hour form 5 is 12:05 AM and 1200 is 12:00 PM.
    EXPECT_EQ(TimeIntText(1305, true), "1:05 PM");
    EXPECT_EQ(TimeIntText(5, true), "12:05 AM");
    EXPECT_EQ(TimeIntText(1200, true), "12:00 PM");
}

}  // namespace
