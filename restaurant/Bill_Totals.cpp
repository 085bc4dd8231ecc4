#include "restaurant/Bill_Totals.h"

namespace {

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
__int128 DivideHalfEven(__int128 n, __int128 d) {
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        r = -r;
    }
    __int128 twice = 2 * r;
    if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0) ? -1 : 1;
    return q;
}

}  // namespace

db::Money LineTax(db::Money Rate, db::Money Percent) {
    // scaled(Rate) * scaled(Percent) is in 10^-8 units of "rate x percent"; one division by
    // 10^4 (scale) x 100 (percent) gives ten-thousandths of the tax.
    __int128 product = static_cast<__int128>(Rate.scaled()) * Percent.scaled();
    __int128 tax = DivideHalfEven(product, static_cast<__int128>(db::Money::kScale) * 100);
    if (tax > INT64_MAX || tax < INT64_MIN) throw db::MoneyOverflow();
    return db::Money::fromScaled(static_cast<std::int64_t>(tax));
}

db::Money LinePrice(db::Money Rate, db::Money Tax, db::Money Qty) { return (Rate + Tax) * Qty; }

TBillTotals SumBillLines(const std::vector<TBillLineAmounts>& Lines) {
    TBillTotals t;
    for (const auto& l : Lines) {
        t.LinesTotal += LinePrice(l.Rate, l.Added_Tax_amount, l.Qty);
        t.TaxTotal += l.Added_Tax_amount * l.Qty;
    }
    return t;
}

bool DiscountAllowed(db::Money Disc, db::Money LinesTotal) { return Disc >= db::Money() && Disc <= LinesTotal; }
