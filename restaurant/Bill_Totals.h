#pragma once
// The totals rule of every bill-like document (table bill, walk-in bill, delivery order):
// a line's VAT per unit is Rate x VAT% / 100 rounded once to 0.0001 (halves to even); a
// line's price is (Rate + VAT) x Qty, rounded once; the header's total is the exact sum of
// the line prices less the discount, its VAT the exact sum of VAT x Qty; dues are the total
// less the credits. Computed here from the stored lines so both engines give the same figures.
#include <vector>

#include "platform/db/Money.h"

struct TBillLineAmounts {
    db::Money Rate;
    db::Money Qty;
    db::Money Added_Tax_amount;  // per unit, as stored with the line
};

struct TBillTotals {
    db::Money LinesTotal;  // sum of the line prices, before the discount
    db::Money TaxTotal;    // sum of VAT x Qty
};

// Rate x Percent / 100 with a single rounding to 0.0001.
db::Money LineTax(db::Money Rate, db::Money Percent);
// (Rate + Tax) x Qty, rounded to 0.0001.
db::Money LinePrice(db::Money Rate, db::Money Tax, db::Money Qty);
TBillTotals SumBillLines(const std::vector<TBillLineAmounts>& Lines);
// A discount from 0 up to and including the lines' total.
bool DiscountAllowed(db::Money Disc, db::Money LinesTotal);
