/*
 * Checks the pure bill arithmetic with no database. LineTax rounds once to four decimals, half to
 * even, and LinePrice is rate plus tax, times quantity. SumBillLines adds up the line prices and
 * the line taxes. DiscountAllowed accepts a discount from zero up to the lines' total.
 */
#include "restaurant/Bill_Totals.h"

#include <gtest/gtest.h>

namespace {

db::Money M(const char* t) { return db::Money::fromText(t); }

// Half to even at four decimals: 0.00015 and 0.00025 both become 0.0002, and 0.00035 becomes
// 0.0004. 19.99 at 14.5% is 2.89855, which becomes 2.8986.
TEST(BillTotals, LineTaxRoundsOnceHalfToEven) {
    struct Case {
        const char *rate, *perc, *tax;
    } cases[] = {
        {"10", "15", "1.5"},         {"0.3333", "15", "0.05"},  // 0.049995
        {"0.0001", "50", "0"},       {"0.0003", "50", "0.0002"},   {"0.0005", "50", "0.0002"},
        {"0.0007", "50", "0.0004"},  {"-0.0003", "50", "-0.0002"}, {"123.4567", "0", "0"},
        {"19.99", "14.5", "2.8986"},  // 2.89855: one rounding, not two
    };
    for (const auto& c : cases) EXPECT_EQ(LineTax(M(c.rate), M(c.perc)), M(c.tax)) << c.rate << " at " << c.perc;
}

TEST(BillTotals, TwoLinesWithFractionalQuantity) {
    db::Money tax = LineTax(M("10"), M("15"));
    // (10 + 1.5) × 2 = 23 and (10 + 1.5) × 0.5 = 5.75, so the lines total 28.75; the tax comes to
    // 1.5 × 2.5 = 3.75.
    TBillTotals t = SumBillLines({{M("10"), M("2"), tax}, {M("10"), M("0.5"), tax}});
    EXPECT_EQ(LinePrice(M("10"), tax, M("2")), M("23"));
    EXPECT_EQ(LinePrice(M("10"), tax, M("0.5")), M("5.75"));
    EXPECT_EQ(t.TaxTotal, M("3.75"));
    EXPECT_EQ(t.LinesTotal, M("28.75"));
    EXPECT_EQ(SumBillLines({}).LinesTotal, db::Money());
}

TEST(BillTotals, DiscountBounds) {
    EXPECT_TRUE(DiscountAllowed(M("0"), M("0")));
    EXPECT_TRUE(DiscountAllowed(M("28.75"), M("28.75")));
    EXPECT_FALSE(DiscountAllowed(M("28.7501"), M("28.75")));
    EXPECT_FALSE(DiscountAllowed(M("-0.0001"), M("28.75")));
    EXPECT_FALSE(DiscountAllowed(M("0.0001"), M("0")));
}

}  // namespace
