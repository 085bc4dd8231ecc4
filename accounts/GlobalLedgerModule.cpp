/*
 * Works out the cash, cheque and card box sums from Box_days and posts amounts to the monthly
 * Cust_ledger and Cash_ledger rows, carrying each posting into every later month.
 * ValidateCashLedger walks a user's cash day by day to refuse a change that would take it below
 * zero. DeleteVoucher ties these together: inside one PostScope it rereads the voucher, validates
 * the cash, reverses the ledger postings, marks the voucher deleted and recalculates its bill and
 * order. All statements run on the session's connection.
 */
#include "accounts/GlobalLedgerModule.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "core/Common_Sql.h"
#include "core/Common_Text.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/web/Session.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Table_State.h"

namespace {

using db::Money;

// Throws when there is no main module or no open connection, so the callers' error handling
// reports it.
db::Connection& SessionConnection() {
    TUniMainModule* m = GetMainModule();
    if (!m || !m->Conn.Connection()) throw std::runtime_error("The database connection is closed.");
    return *m->Conn.Connection();
}

std::string Num(long long n) { return std::to_string(n); }

// A null value, such as a Sum over no rows, counts as 0. Values are rounded to 4 decimal places.
Money MoneyOf(const db::Variant& v) { return v.isNull() ? Money() : v.toMoney().rounded(4); }

// ---- box balances --------------------------------------------------------------------

struct Box {
    int payMethod;
    const char* types;
};
// Cash is pay method 0 over voucher types 0, 1, 3 and 4; the cheque and card boxes add type 9 and
// type 10 respectively.
constexpr Box kCash{0, "0,1,3,4"};
constexpr Box kCheques{1, "0,1,3,4,9"};
constexpr Box kCards{2, "0,1,3,4,10"};

// The boxes' sums read Box_days (the vouchers that are not deleted, summed per user, pay
// method, day and voucher type), so that a balance up to a day costs a few rows per day.
std::string BoxCriteria(const Box& box, const char* comparison, int Date, std::optional<int> User) {
    // For example, (kCash, "<=", D, 7) gives "(Voucher_date <= D) And (Pay_method=0) and
    // (Voucher_type in (0,1,3,4)) And (user_id = 7)". Without a user the sum covers every user.
    std::string c = "(Voucher_date " + std::string(comparison) + " " + Num(Date) +
                    ") And (Pay_method=" + Num(box.payMethod) + ") and (Voucher_type in (" + box.types + "))";
    if (User) c += " And (user_id = " + Num(*User) + ") ";
    return c;
}

// No result row, or null sums, give zero totals.
void BoxTotals(const std::string& criteria, Money& Credits, Money& Debits) {
    const db::Recordset r =
        SessionConnection().query("Select Sum(Credits), Sum(Debits) From Box_days Where " + criteria);
    Credits = r.rows.empty() ? Money() : MoneyOf(r.rows[0][0]);
    Debits = r.rows.empty() ? Money() : MoneyOf(r.rows[0][1]);
}

// Credits minus debits: 1000 in and 250 out give 750.
Money BoxBalance(const std::string& criteria) {
    Money c, d;
    BoxTotals(criteria, c, d);
    return c - d;
}

// ---- ledger postings -----------------------------------------------------------------

// One ledger: the customer ledger of one customer, or the cash ledger.
struct Ledger {
    const char* table;
    const char* errorPrefix;
    std::optional<int> custId;

    // The customer condition prefix; the cash ledger has no owner and gets an empty prefix.
    std::string Owner() const { return custId ? "(Cust_id = " + Num(*custId) + ") And " : std::string(); }
};

void PostToLedger(db::Connection& c, const Ledger& L, int Date, Money Debit, Money Credit) {
    // The Date is yyyymmdd. p = year * 100 + month orders the months for the comparisons below.
    const int y = Date / 10000, m = (Date % 10000) / 100, p = y * 100 + m;
    std::string month;
    YearMonthCondition(y, m, "", month);
    const std::string owner = L.Owner();
    const std::string table = L.table;

    db::Recordset row = c.query("Select Start_debits, Start_credits, Trans_debits, Trans_credits From " + table +
                                " Where " + owner + month);
    Money startD, startC, transD, transC;
    // A month without a row starts from the end of the latest earlier month, netted into a pair:
    // an earlier end of -120 gives a start credit of 120. The new row's transaction and end
    // columns start at zero.
    if (row.rows.empty()) {
        const db::Variant prev = c.queryValue("Select End_debits - End_credits From " + table + " Where " + owner +
                                              "(Year_id * 100 + Month_id < " + Num(p) +
                                              ") Order By Year_id Desc, Month_id Desc" + db::limit(1));
        const Money v = MoneyOf(prev);
        if (v >= Money()) startD = v;
        else startC = -v;
        std::vector<db::Variant> values{y, m, startD, startC, Money(), Money(), Money(), Money()};
        std::string columns =
            "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
            "End_debits, End_credits";
        // The customer ledger also needs Cust_id, which goes first in both the columns and the
        // values.
        if (L.custId) {
            columns = "Cust_id, " + columns;
            values.insert(values.begin(), *L.custId);
        }
        c.execute("Insert Into " + table + " (" + columns + ") Values (?, ?, ?, ?, ?, ?, ?, ?" +
                      (L.custId ? ", ?" : "") + ")",
                  values);
    } else {
        const db::Row& r = row.rows.front();
        startD = MoneyOf(r[0]);
        startC = MoneyOf(r[1]);
        transD = MoneyOf(r[2]);
        transC = MoneyOf(r[3]);
    }
    // The posting is added to the month's transactions, and the end pair is recomputed by
    // NetDebitCredit from start plus transactions.
    transD = transD + Debit;
    transC = transC + Credit;
    Money endD, endC;
    NetDebitCredit(startD + transD, startC + transC, endD, endC);
    c.execute("Update " + table + " Set Trans_debits = ?, Trans_credits = ?, End_debits = ?, End_credits = ? Where " +
                  owner + month,
              {transD, transC, endD, endC});

    // Every later month moves by the same amounts.
    db::Recordset later =
        c.query("Select Year_id, Month_id, Start_debits, Start_credits, End_debits, End_credits From " + table +
                " Where " + owner + "(Year_id * 100 + Month_id > " + Num(p) + ")");
    // Only months that already have rows are moved. No later month row is created.
    for (const db::Row& r : later.rows) {
        Money sD, sC, eD, eC;
        NetDebitCredit(MoneyOf(r[2]) + Debit, MoneyOf(r[3]) + Credit, sD, sC);
        NetDebitCredit(MoneyOf(r[4]) + Debit, MoneyOf(r[5]) + Credit, eD, eC);
        std::string key;
        YearMonthCondition(r[0].toInt(), r[1].toInt(), "", key);
        c.execute("Update " + table +
                      " Set Start_debits = ?, Start_credits = ?, End_debits = ?, End_credits = ? Where " + owner + key,
                  {sD, sC, eD, eC});
    }

    // Customers.Debits and Credits are copied from the latest month's end pair, which CustBalance
    // reads.
    if (L.custId) {
        // The customer's balance is the end pair of the latest month.
        db::Recordset latest =
            c.query("Select End_debits, End_credits From Cust_ledger Where (Cust_id = " + Num(*L.custId) +
                    ") Order By Year_id Desc, Month_id Desc" + db::limit(1));
        if (!latest.rows.empty())
            c.execute("Update Customers Set Debits = ?, Credits = ? Where (Customers.Cust_ID = ?)",
                      {MoneyOf(latest.rows[0][0]), MoneyOf(latest.rows[0][1]), *L.custId});
    }
}

// The posting runs inside PostScope::run. EAbort passes on; any other error is shown with the
// ledger's prefix and gives false.
bool Post(const Ledger& L, int Date, Money Debit, Money Credit) {
    try {
        db::Connection& c = SessionConnection();
        db::PostScope::run(c, [&] { PostToLedger(c, L, Date, Debit, Credit); });
        return true;
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e, L.errorPrefix));
        return false;
    }
}

// ---- cash validation -----------------------------------------------------------------

enum class Refusal { None, AtDate, LaterDay };

// With ShowAndAbort the matching message is shown and MsgAndAbort stops the caller; without it the
// refusal is a plain false.
bool Refuse(Refusal r, bool ShowAndAbort) {
    if (ShowAndAbort) {
        if (r == Refusal::AtDate)
            MsgAndAbort(LangText("لا يمكن اتمام هذا الاجراء سيصبح رصيد الصندوق اقل من صفر",
                                 "This procedure can not be completed. cash ledger will be less than zero"));
        MsgAndAbort(LangText("لا يمكن اتمام هذا الاجراء سيصبح رصيد الصندوق اقل من صفر فى أحد الأيام المقبلة",
                             "This procedure can not be completed. cash ledger will be less than zero on one of the "
                             "future days"));
    }
    return false;
}

// The voucher's amount in the cash box: credits for money in (types 0, 3), debits for money out.
Money VoucherAmount(int type, Money credits, Money debits) { return type == 0 || type == 3 ? credits : debits; }

}  // namespace

// Both sums are rounded to 4 decimal places before SplitBalance divides them into the pair.
void NetDebitCredit(Money Debits, Money Credits, Money& Debit, Money& Credit) {
    SplitBalance(Debit, Credit, Debits.rounded(4), Credits.rounded(4));
}

// A negative value shows its positive amount as creditor and a positive one as debitor; zero gives
// empty text.
void BalanceText(std::string& Text, Money Value) {
    if (Value < Money()) Text = (-Value).toString() + " " + LangText("دائن", "Creditor");
    else if (Value > Money()) Text = Value.toString() + " " + LangText("مدين", "Debitor");
    else Text.clear();
}

// A missing customer or text that does not parse counts as 0.
Money CustBalance(int CustId) {
    const std::string v = DbLookup("Customers", "Debits - Credits", "Cust_ID=" + Num(CustId)).toString();
    return Money::parse(v).value_or(Money()).rounded(4);
}

void CustBalanceText(int CustId, std::string& Text) { BalanceText(Text, CustBalance(CustId)); }

// A user of 0 or less means all users.
std::optional<int> OneUser(int User) { return User > 0 ? std::optional<int>(User) : std::nullopt; }

// "At" includes the day itself, while "Before" stops at the day before it.
Money CashBalanceAt(int User, int Date) { return BoxBalance(BoxCriteria(kCash, "<=", Date, OneUser(User))); }
Money CashBalanceBefore(int Date, int User) { return BoxBalance(BoxCriteria(kCash, "<", Date, OneUser(User))); }
Money CashBalanceBeforeAll(int Date) { return BoxBalance(BoxCriteria(kCash, "<", Date, {})); }
void CashDayTotals(int Date, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCash, "=", Date, {}), Credits, Debits);
}
void CashDayTotalsForUser(int Date, int User, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCash, "=", Date, User), Credits, Debits);
}
Money ChequeBalanceBefore(int Date) { return BoxBalance(BoxCriteria(kCheques, "<", Date, {})); }
Money ChequeBalanceBeforeForUser(int Date, int User) { return BoxBalance(BoxCriteria(kCheques, "<", Date, User)); }
Money ChequeBalanceAtForUser(int Date, int User) { return BoxBalance(BoxCriteria(kCheques, "<=", Date, User)); }
void ChequeDayTotals(int Date, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCheques, "=", Date, {}), Credits, Debits);
}
void ChequeDayTotalsForUser(int Date, int User, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCheques, "=", Date, User), Credits, Debits);
}
Money CardBalanceBefore(int Date) { return BoxBalance(BoxCriteria(kCards, "<", Date, {})); }
Money CardBalanceBeforeForUser(int Date, int User) { return BoxBalance(BoxCriteria(kCards, "<", Date, User)); }
Money CardBalanceAtForUser(int Date, int User) { return BoxBalance(BoxCriteria(kCards, "<=", Date, User)); }
void CardDayTotals(int Date, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCards, "=", Date, {}), Credits, Debits);
}
void CardDayTotalsForUser(int Date, int User, Money& Credits, Money& Debits) {
    BoxTotals(BoxCriteria(kCards, "=", Date, User), Credits, Debits);
}

bool UpdateCustLedger(int CustId, int Date, Money Debit, Money Credit) {
    return Post({"Cust_ledger", "UpdateCustLedger: ", CustId}, Date, Debit, Credit);
}

bool UpdateCashLedger(int Date, Money Debit, Money Credit) {
    return Post({"Cash_ledger", "UpdateCashLedger: ", std::nullopt}, Date, Debit, Credit);
}

// The id arrives as Money; it is rounded to a whole number and taken from its scaled value divided
// by 10000.
bool DoUpdateCustLedgerPosting(Money CustId, int Date, Money Debit, Money Credit) {
    std::string date;
    IntDateToText(Date, date);
    WriteLog("DoUpdateCustLedger (" + CustId.toString() + ", " + date + ", " + Debit.toString() + ", " +
             Credit.toString() + "):" + DateIntText(NowAsDateTimeInts().Date, false));
    return UpdateCustLedger(static_cast<int>(CustId.rounded(0).scaled() / 10000), Date, Debit, Credit);
}

// s is +1 for money in (types 0 and 3) and -1 for money out. newChange adds the new voucher's
// effect and oldChange removes the old one's. Look-ahead is needed whenever cash can fall. For
// example, a new draw of 500 gives F = NewDate, c1 = -500 and a look-ahead, while a new deposit
// needs none because it cannot make a later day negative.
bool ValidateCashLedger(int User, int NewDate, int OldDate, Money NewAmount, Money OldAmount, int VoucherType,
                        bool ShowAndAbort) {
    // Other voucher types give false without a message.
    if (VoucherType != 0 && VoucherType != 1 && VoucherType != 3 && VoucherType != 4) return false;
    // With neither date set there is nothing to check.
    if (NewDate == 0 && OldDate == 0) return true;
    const int s = VoucherType == 0 || VoucherType == 3 ? 1 : -1;
    const Money newChange = NewAmount * s, oldChange = -(OldAmount * s);

    int F = 0, S = 0;
    Money c1, c2;
    bool secondPending = false, lookAhead = false;
    if (OldDate == 0) {
        F = NewDate, c1 = newChange, lookAhead = s == -1;
    } else if (NewDate == 0) {
        F = OldDate, c1 = oldChange, lookAhead = s == 1;
    } else if (NewDate == OldDate && NewAmount == OldAmount) {
        return true;
    } else if (OldDate < NewDate) {
        F = OldDate, c1 = oldChange, S = NewDate, c2 = newChange, secondPending = lookAhead = true;
    } else {
        F = NewDate, c1 = newChange, S = OldDate, c2 = oldChange, secondPending = lookAhead = true;
    }

    // The balance through F, plus the first change.
    Money m = CashBalanceAt(User, F) + c1;
    // The same date with a changed amount combines both changes and looks ahead only if they net
    // to no gain. For example, a deposit changed from 300 to 200 nets -100 and looks ahead.
    if (secondPending && S == F) {
        m = m + c2;
        secondPending = false;
        lookAhead = c1 + c2 <= Money();
    }
    if (m < Money()) return Refuse(Refusal::AtDate, ShowAndAbort);
    if (!lookAhead) return true;

    // The days that have cash vouchers: a day whose vouchers all went away keeps a row of zeros.
    const db::Recordset days = SessionConnection().query(
        "Select Voucher_date, Sum(Credits) as SumCredits, Sum(Debits) as SumDebits from Box_days where " +
        BoxCriteria(kCash, ">", F, OneUser(User)) + " And (Vouchers > 0) Group By Voucher_date Order by Voucher_date");
    // Each later day's net is added in date order. The pending change is applied before the first
    // day on or after S. For example, 300 less a draw of 200 leaves 100, and a later day netting
    // -150 reaches -50 and is refused.
    for (const db::Row& day : days.rows) {
        if (secondPending && day[0].toInt() >= S) {
            m = m + c2;
            secondPending = false;
            lookAhead = c1 + c2 < Money();
        }
        m = m + MoneyOf(day[1]) - MoneyOf(day[2]);
        if (m < Money()) return Refuse(Refusal::LaterDay, ShowAndAbort);
        // Once no further fall is possible, the rest of the days cannot fail.
        if (!lookAhead) return true;
    }
    // When S is after every listed day, the pending change is checked against the final balance.
    if (secondPending && m + c2 < Money()) return Refuse(Refusal::LaterDay, ShowAndAbort);
    return true;
}

// Credits is the sum of credits less debits over the order's vouchers that are not deleted, and
// Dues is the total less that sum: a total of 1000 with 600 paid gives dues of 400.
void RecalcOrderCosts(int OrderId) {
    if (OrderId <= 0) return;
    db::Connection& c = SessionConnection();
    // The order's row first: a line saved meanwhile changes its total under the same lock.
    db::PostScope::lockRow(c, "Orders", "Order_id", OrderId);
    const Money total = MoneyOf(c.queryValue("Select Total_Cost From Orders Where Order_ID = " + Num(OrderId)));
    const Money credits = MoneyOf(c.queryValue(
        "Select Sum(Credits-Debits) As TotalOrderCredits From Vouchers Where (Deleted = 0) and (Order_id=" +
        Num(OrderId) + ")"));
    c.execute("Update Orders set Credits = ?, Dues = ? Where Order_id = ?", {credits, total - credits, OrderId});
}

// The table database runs each statement on the session's connection and reports success, so a
// failing statement throws out of the save instead of returning false.
void RecalcBillCredits(int BillId) {
    if (BillId <= 0) return;
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // Statements raise here, so that a failure inside a save rolls the whole save back.
    const TTableDb Db{&m->Conn,
                      m->UserInfo.User_id,
                      [&](const std::string& sql) {
                          SessionConnection().execute(sql);
                          return true;
                      },
                      {}};
    TBill bill;
    bill.GetBillInfo(Db, BillId);
    bill.RecalcBillCosts(Db);
    // The table's published state in the same transaction: a payment or its cancellation is
    // one write, and no crash can leave the tile owing a paid bill.
    PublishTable(Db, bill.Table_id);
}

// Only types 0 to 4 and positive ids are handled; anything else gives false. A missing voucher
// aborts with a message.
bool DeleteVoucher(int VoucherType, int VoucherId, bool Confirm) {
    if (VoucherId <= 0 || VoucherType >= 5 || VoucherType < 0) return false;
    db::Connection& c = SessionConnection();
    const std::string key = "(Voucher_type=" + Num(VoucherType) + ") And (Voucher_id=" + Num(VoucherId) + ")";
    const std::string select =
        "Select Voucher_date, Cust_id, Bill_id, Order_id, Debits, Credits, Pay_method, Deleted, User_ID, Is_Transfer "
        "From Vouchers Where " +
        key;

    auto read = [&] {
        db::Recordset rs = c.query(select);
        if (rs.rows.empty())
            MsgAndAbort(StrReplace(LangText("السند رقم (@) غير موجود.", "Voucher number (@) not found."), "@",
                                   Num(VoucherId), 0));
        return rs.rows.front();
    };
    db::Row v = read();
    // A voucher already deleted gives false without a message.
    if (v[7].toBool()) return false;
    if (v[9].toBool())
        MsgAndAbort(LangText("هذا السند جزء من تحويل نقدية بين المستخدمين، ويلغى من شاشة التحويلات.",
                             "This voucher is part of a cash transfer between users; cancel it from the transfers."));

    // When confirmation is asked, the question names the voucher type in the current language, and
    // a "no" gives false.
    if (Confirm) {
        const std::string name =
            DbLookup("vouchertypes", LangText("Name_a", "Name_e"), "Voucher_type = " + Num(VoucherType)).toString();
        const std::string question = StrReplace(LangText("سيتم إلغاء السند (@).", "Attempt to delete voucher (@)."),
                                                "@", name + " " + Num(VoucherId), 0);
        if (!Sure(question, false)) return false;
    }

    // Stays false when another session cancelled the voucher between the first read and the reread
    // under the lock.
    bool cancelled = false;
    db::PostScope::run(c, [&] {
        v = read();  // again under the lock: another session may have cancelled it meanwhile
        if (v[7].toBool()) return;
        const int date = v[0].toInt(), custId = v[1].toInt(), billId = v[2].toInt(), orderId = v[3].toInt();
        const Money debits = MoneyOf(v[4]), credits = MoneyOf(v[5]);
        // Only cash (pay method 0) is validated and posted to the cash ledger; cheque and card
        // vouchers skip both.
        const bool cash = v[6].toInt() == 0;
        if (cash)
            ValidateCashLedger(v[8].toInt(), 0, date, Money(), VoucherAmount(VoucherType, credits, debits), VoucherType,
                               true);
        // Collecting and outlay vouchers posted to their customer's ledger (walk-in 0 included).
        if ((VoucherType == 0 || VoucherType == 1) && !UpdateCustLedger(custId, date, -debits, -credits))
            throw os::EAbort();
        // Money in was posted as a cash ledger debit, so the reversal negates credits on the debit
        // side. A cash deposit of 200 posts -200 as the debit.
        if (cash && !UpdateCashLedger(date, -credits, -debits)) throw os::EAbort();
        c.execute("Update Vouchers Set Deleted = 1 Where " + key);
        // Both recalculations return at once for ids of 0 or less.
        RecalcBillCredits(billId);
        RecalcOrderCosts(orderId);
        cancelled = true;
    });
    return cancelled;
}
