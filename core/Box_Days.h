#pragma once
// The cash, cheque and card boxes' totals per user, pay method, voucher type and day
// (table Box_days), kept by the database itself: a trigger on Vouchers adds every voucher
// that is not deleted and takes back what an update or a delete removes. A box's balance up
// to a day then sums a few rows per day instead of every voucher of the history. Each row
// counts its vouchers: a row whose vouchers all went away stays with zeros and a count of 0,
// and its day is no day with vouchers.
#include <string>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

// The table: what the boxes' balances sum, per user, pay method, day and voucher type; the
// key serves one user's box up to a day.
db::CatalogTable BoxDaysTable();

// The statements that make the database keep Box_days (after the tables exist).
std::vector<std::string> BoxDaysTriggerStatements(db::Engine engine);

// Box_days summed again from Vouchers (a migration copies vouchers and box rows apart).
void RebuildBoxDays(db::Connection& c);

// A database from before Box_days (or from before its count of vouchers) gets the table or
// the column, its index, the trigger and its rows, in one transaction that holds the voucher
// writers back; an up-to-date one is only read.
// Returns what failed, empty when all is well.
std::string AddMissingBoxDays(db::Connection& c);
