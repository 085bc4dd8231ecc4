#pragma once
// What neither a crash nor two sessions at once may leave in the database: a line without
// its bill, a table pointing at a missing bill, or a bill whose stored totals differ from the
// sum of its stored lines.
#include <gtest/gtest.h>

#include <vector>

#include "platform/db/Connection.h"
#include "restaurant/Bill_Totals.h"

namespace billtest {

inline db::Money MoneyOrZero(const db::Variant& v) { return v.isNull() ? db::Money() : v.toMoney(); }

inline void ExpectBillsWhole(db::Connection& c) {
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM Bill_items i WHERE NOT EXISTS "
                           "(SELECT 1 FROM Bill b WHERE b.Bill_id = i.Bill_id)")
                  .toInt64(),
              0);
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM Units u WHERE u.Bill_id <> 0 AND NOT EXISTS "
                           "(SELECT 1 FROM Bill b WHERE b.Bill_id = u.Bill_id)")
                  .toInt64(),
              0);
    for (auto& bill : c.query("SELECT Bill_id, Total_cost, Added_Tax_amount, Disc FROM Bill").rows) {
        std::vector<TBillLineAmounts> lines;
        for (auto& r : c.query("SELECT Rate, Qty, Added_Tax_amount FROM Bill_items WHERE Bill_id = ?", {bill[0]}).rows)
            lines.push_back({MoneyOrZero(r[0]), MoneyOrZero(r[1]), MoneyOrZero(r[2])});
        const TBillTotals sum = SumBillLines(lines);
        EXPECT_EQ(MoneyOrZero(bill[1]), sum.LinesTotal - MoneyOrZero(bill[3])) << "bill " << bill[0].toString();
        EXPECT_EQ(MoneyOrZero(bill[2]), sum.TaxTotal) << "bill " << bill[0].toString();
    }
}

}  // namespace billtest
