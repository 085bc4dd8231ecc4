#pragma once
// The figures of one cash book day: the statement that lists the day's cash vouchers, and the
// balances of the cash, cheque and card boxes (before the day, the day's credits and debits,
// after the day) of one user or of all users. Read from Vouchers at each call; nothing cached.
#include <array>
#include <string>

#include "platform/db/Money.h"

// The day's cash vouchers (deleted ones included) of User, or of all users for User <= 0,
// with their type, customer, user and pay method names; the latest first.
std::string CashBookDaySql(int Date, int User);

struct TCashBookTotals {
    // Columns: cash, cheques, cards, total.
    enum { Cash, Cheques, Cards, Total, Columns };
    std::array<db::Money, Columns> Prev{}, Credits{}, Debits{}, Current{};
};

// The sixteen figures of the day; User <= 0 takes all users.
TCashBookTotals CashBookTotals(int Date, int User);

// A figure as the book shows it: rounded to a whole amount (halves to even, as every shown
// amount) with thousands separators ("7,501" for 7500.6), and empty when it rounds to zero.
std::string CashBookFigure(db::Money Value);
