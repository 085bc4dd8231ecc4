/*
 * Checks the fixed-point Money type: text parses and prints with a point whatever the C locale,
 * values keep four decimals rounded half to even on parsing, multiplying and dividing, and sums,
 * negation, products and conversions that leave the scaled 64-bit range throw MoneyOverflow.
 */
#include "platform/db/Money.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

using db::Money;

TEST(Money, ParsesAndFormatsWithAPointInEveryLocale) {
    // The locale in force is saved and put back at the end, so later tests run under the one they
    // started with.
    std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale where installed; harmless otherwise
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.5", "12.5"},      {"-0.0001", "-0.0001"}, {" 3 ", "3"},
        {"+7.25", "7.25"},     {"0.00005", "0"},       {"0.00015", "0.0002"},
        {"1.23455", "1.2346"}, {"1.23445", "1.2344"},  {"1.234451", "1.2345"},
        {"-2.00005", "-2"},    {".5", "0.5"},          {"922337203685477.5807", "922337203685477.5807"},
    };
    // A fifth decimal of exactly 5 rounds to the even neighbour: 0.00015 gives 0.0002, 0.00005
    // gives 0. The last case is the largest value, and the value one unit above it overflows.
    for (auto& c : cases) EXPECT_EQ(Money::fromText(c.in).toString(), c.out) << c.in;
    for (const char* bad : {"", "abc", "1,5", "1.2.3", "-", "1e5"}) EXPECT_FALSE(Money::parse(bad)) << bad;
    EXPECT_THROW(Money::fromText("922337203685477.5808"), db::MoneyOverflow);
    EXPECT_THROW(Money::fromText("x1"), std::invalid_argument);
    // The double 0.30000000000000004 comes out as 0.3 once rounded to four decimals.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Money::fromDouble(115.0).toFixed(4), "115.0000");
    std::setlocale(LC_ALL, before.c_str());
}

TEST(Money, ProductsAndQuotientsRoundHalfToEven) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* r;
    } cases[] = {
        {"0.05", '*', "0.5", "0.025"},    {"0.0005", '*', "0.5", "0.0002"},   {"0.0015", '*', "0.1", "0.0002"},
        {"0.0025", '*', "0.1", "0.0002"}, {"-0.0025", '*', "0.1", "-0.0002"}, {"10", '/', "3", "3.3333"},
        {"2", '/', "3", "0.6667"},        {"0.0001", '/', "2", "0"},          {"0.0003", '/', "2", "0.0002"},
        {"100", '*', "0.15", "15"},       {"1.15", '*', "1.15", "1.3225"},
    };
    // For example, 0.0005 * 0.5 = 0.00025 is a tie that keeps the even 0.0002, and 2 / 3 =
    // 0.66666… rounds up to 0.6667.
    for (auto& c : cases) {
        Money a = Money::fromText(c.a), b = Money::fromText(c.b);
        Money r = c.op == '*' ? a * b : a / b;
        EXPECT_EQ(r.toString(), c.r) << c.a << c.op << c.b;
    }
    EXPECT_EQ((Money::fromText("7.5") / 2).toString(), "3.75");
    // toFixed also rounds ties to even: 2.345 keeps its 4, and 2.355 goes up to the even 6.
    EXPECT_EQ(Money::fromText("2.345").toFixed(2), "2.34");
    EXPECT_EQ(Money::fromText("2.355").toFixed(2), "2.36");
    // A default Money is zero (the sum below starts from one), so this divides by zero.
    EXPECT_THROW(Money::fromInt(1) / Money(), std::domain_error);
}

TEST(Money, SumsAreExactAndOverflowIsDetected) {
    Money sum;
    // Each 0.1 is held exactly, so a thousand additions give exactly 100, with no drift as a
    // double would have.
    for (int i = 0; i < 1000; ++i) sum += Money::fromText("0.1");
    EXPECT_EQ(sum, Money::fromInt(100));
    Money big = Money::fromScaled(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(big + Money::fromScaled(1), db::MoneyOverflow);
    EXPECT_THROW(-Money::fromScaled(std::numeric_limits<std::int64_t>::min()), db::MoneyOverflow);
    EXPECT_THROW(big * Money::fromInt(2), db::MoneyOverflow);
    // max/1000 is about 9.2e15 whole units, ten times what still fits once scaled by 10^4.
    EXPECT_THROW(Money::fromInt(std::numeric_limits<std::int64_t>::max() / 1000), db::MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(1e300), db::MoneyOverflow);
}
