#pragma once
// The bills' totals per day (table Bill_days), kept by the database itself: a trigger on Bill
// adds every bill that is not deleted and takes back what an update or a delete removes, so
// that the bills list counts and sums its rows from a few rows per day instead of every bill
// of the history. Each day is spread over a few rows by bill number (Slot), so that bills
// saved at the same moment on PostgreSQL seldom wait for each other's row.
// Money is kept exactly: scaled by 10,000 into whole numbers on SQLite (which would add
// floating values), as numeric(19,4) on PostgreSQL.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Money.h"

// The statements that make the database keep Bill_days (after the tables exist).
std::vector<std::string> BillDaysTriggerStatements(db::Engine engine);

// Bill_days summed again from Bill (a migration copies bills and day rows apart).
void RebuildBillDays(db::Connection& c);

// A database from before Bill_days gets the table, the trigger and its rows, in one
// transaction that holds the bill writers back; an up-to-date one is only read. Returns what
// failed, empty when all is well.
std::string AddMissingBillDays(db::Connection& c);

// The bills that are not deleted: how many, and their totals, credits and dues.
struct TBillDayTotals {
    int Bills = 0;
    db::Money Total_cost, Credits, Dues;
};
// Over every day, or one day (Date), and only walk-in bills (Table_id 0) when WalkInOnly.
TBillDayTotals ReadBillDayTotals(db::Connection& c, std::optional<int> Date, bool WalkInOnly);
