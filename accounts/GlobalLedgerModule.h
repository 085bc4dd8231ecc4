#pragma once
// What is computed from voucher rows: the balances of each user's cash, cheque and card boxes,
// the monthly customer and cash ledgers with the carry into later months, the cash validation
// (a user's cash box never goes below zero), an order's credits and dues, and the cancelling
// of a voucher. Everything works on the current session's connection and keeps no state.
//
// A posting (month row, later months, customer copy) is written whole or not at all: it runs
// under the numbering lock in a transaction of its own, or as a savepoint of the caller's
// transaction, so a voucher save that posts inside db::PostScope is one unit of work.
#include <string>

#include "platform/db/Money.h"

// Nets two side totals: the greater side keeps the difference, the other gets 0.
void NetDebitCredit(db::Money Debits, db::Money Credits, db::Money& Debit, db::Money& Credit);
// "12.5 Debitor" for a positive value, "3 Creditor" for -3, "" for 0 (session language).
void BalanceText(std::string& Text, db::Money Value);
// Customers.Debits - Customers.Credits of the customer; 0 when there is no such row.
db::Money CustBalance(int CustId);
void CustBalanceText(int CustId, std::string& Text);

// Box balances: credits less debits of the non-deleted vouchers of the box. "At" counts the
// day itself, "Before" only earlier days. The first two take all users for User <= 0.
db::Money CashBalanceAt(int User, int Date);
db::Money CashBalanceBefore(int Date, int User);
db::Money CashBalanceBeforeAll(int Date);
void CashDayTotals(int Date, db::Money& Credits, db::Money& Debits);
void CashDayTotalsForUser(int Date, int User, db::Money& Credits, db::Money& Debits);
db::Money ChequeBalanceBefore(int Date);
db::Money ChequeBalanceBeforeForUser(int Date, int User);
db::Money ChequeBalanceAtForUser(int Date, int User);
void ChequeDayTotals(int Date, db::Money& Credits, db::Money& Debits);
void ChequeDayTotalsForUser(int Date, int User, db::Money& Credits, db::Money& Debits);
db::Money CardBalanceBefore(int Date);
db::Money CardBalanceBeforeForUser(int Date, int User);
db::Money CardBalanceAtForUser(int Date, int User);
void CardDayTotals(int Date, db::Money& Credits, db::Money& Debits);
void CardDayTotalsForUser(int Date, int User, db::Money& Credits, db::Money& Debits);

// Posts (Debit, Credit) into the customer's month of Date, carries it into the customer's
// later months and copies the latest end pair into Customers. A failure shows
// "UpdateCustLedger: " + the error, writes nothing and answers false. A posting is undone by
// the same call with the amounts negated.
bool UpdateCustLedger(int CustId, int Date, db::Money Debit, db::Money Credit);
// The same on the cash ledger (all users together), without the customer copy.
bool UpdateCashLedger(int Date, db::Money Debit, db::Money Credit);
// The customer posting used when a bill is deleted: a trace line, then UpdateCustLedger.
bool DoUpdateCustLedgerPosting(db::Money CustId, int Date, db::Money Debit, db::Money Credit);

// True when saving the voucher as (NewDate, NewAmount) in place of (OldDate, OldAmount) keeps
// the user's cash box at or above zero on every affected day. A date of 0 means "not in the
// cash box". VoucherType 0 or 3 brings money in, 1 or 4 takes it out; other types answer false.
// With ShowAndAbort a refusal shows its message and aborts the current action.
bool ValidateCashLedger(int User, int NewDate, int OldDate, db::Money NewAmount, db::Money OldAmount, int VoucherType,
                        bool ShowAndAbort);

// Orders.Credits := the order's non-deleted vouchers (credits less debits); Dues := total less that.
void RecalcOrderCosts(int OrderId);
// The bill's Credits and Dues recomputed from its non-deleted vouchers.
void RecalcBillCredits(int BillId);

// Cancels a voucher (after a Yes when Confirm): validates the cash box, reverses its ledger
// postings, marks it Deleted and recomputes the credits and dues of its bill or order, all in
// one transaction. Transfer vouchers are refused with a message. True when it was cancelled.
bool DeleteVoucher(int VoucherType, int VoucherId, bool Confirm);
