/*
 * Builds the query that lists one day's cash vouchers, and computes the sixteen totals figures of
 * the cash, cheque and card boxes. A user id above 0 selects the per-user ledger functions; any
 * other value selects the all-users ones. CashBookFigure formats a figure for display.
 */
#include "accounts/Cash_Book_Day.h"

#include "accounts/GlobalLedgerModule.h"
#include "core/Common_Sql.h"
#include "platform/report/DisplayFormat.h"

namespace {

using db::Money;

const char* const kDaySelect =
    "SELECT V.*, VT.Name_a AS VoucherTypeNameA, VT.Name_e AS VoucherTypeNameE, C.name_a, C.name_e, "
    "secUsers.User_name, PM.Name_a as PayNameA , PM.Name_e as PayNameE  FROM ( (( Vouchers V LEFT JOIN "
    "VoucherTypes VT ON V.Voucher_type = VT.Voucher_type ) LEFT JOIN Customers C ON V.Cust_id = C.Cust_id  ) "
    "LEFT JOIN secUsers ON V.User_id = secUsers.User_id  ) LEFT JOIN PayMethods PM on (V.Pay_method =PM.Pay_method)";

}  // namespace

// Only rows of the six listed voucher types, with Pay_method 0 and the given Voucher_date, are
// kept. A User id above 0 adds a filter on V.User_id. The newest voucher id comes first.
std::string CashBookDaySql(int Date, int User) {
    std::string where = "Where (1=1) ";
    AddCondition(" V.Voucher_type in (0,1,3,4,9,10)", where);
    AddCondition("V.Voucher_date=" + std::to_string(Date), where);
    AddCondition("V.Pay_method=0", where);
    if (User > 0) AddCondition("V.User_id=" + std::to_string(User), where);
    return kDaySelect + where + " ORDER BY V.Voucher_date DESC, V.Voucher_id DESC";
}

// The Total column sums the three boxes in the previous, credits and debits rows. The current row
// is then previous + credits − debits for every column, Total included. For example, previous cash
// 100, credits 50 and debits 30 give current cash 120.
TCashBookTotals CashBookTotals(int Date, int User) {
    using T = TCashBookTotals;
    T t;
    const bool one = User > 0;
    t.Prev[T::Cash] = one ? CashBalanceBefore(Date, User) : CashBalanceBeforeAll(Date);
    t.Prev[T::Cheques] = one ? ChequeBalanceBeforeForUser(Date, User) : ChequeBalanceBefore(Date);
    t.Prev[T::Cards] = one ? CardBalanceBeforeForUser(Date, User) : CardBalanceBefore(Date);
    if (one) {
        CashDayTotalsForUser(Date, User, t.Credits[T::Cash], t.Debits[T::Cash]);
        ChequeDayTotalsForUser(Date, User, t.Credits[T::Cheques], t.Debits[T::Cheques]);
        CardDayTotalsForUser(Date, User, t.Credits[T::Cards], t.Debits[T::Cards]);
    } else {
        CashDayTotals(Date, t.Credits[T::Cash], t.Debits[T::Cash]);
        ChequeDayTotals(Date, t.Credits[T::Cheques], t.Debits[T::Cheques]);
        CardDayTotals(Date, t.Credits[T::Cards], t.Debits[T::Cards]);
    }
    for (int box = T::Cash; box < T::Total; ++box) {
        t.Prev[T::Total] += t.Prev[box];
        t.Credits[T::Total] += t.Credits[box];
        t.Debits[T::Total] += t.Debits[box];
    }
    for (int col = T::Cash; col < T::Columns; ++col) t.Current[col] = t.Prev[col] + t.Credits[col] - t.Debits[col];
    return t;
}

std::string CashBookFigure(Money Value) {
    const std::string text = report::FormatValue(report::Value::Num(Value), "number:#,#");
    // A value that formats as "0", or as "-0" (as a small negative such as -0.3 can), shows as an
    // empty cell.
    return text == "0" || text == "-0" ? std::string() : text;
}
