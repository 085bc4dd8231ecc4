#pragma once
// Totals the database keeps itself by triggers (the boxes' and the bills' day totals): adding
// them to a database from before they existed.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

// A database without the kept table Table gets it (from the schema's catalog) with its
// indexes, the Triggers and its rows (Rebuild), in one transaction that holds the writers of
// Source back; a second session doing the same finds the work done. When Exists answers true
// the database is only read. A table that exists without being up to date is first brought
// up to date by Upgrade, when given. Returns what failed, empty when all is well.
std::string AddMissingKeptTotals(db::Connection& c, const std::string& Table, const std::string& Source,
                                 const std::function<bool(db::Connection&)>& Exists,
                                 const std::vector<std::string>& Triggers,
                                 const std::function<void(db::Connection&)>& Rebuild,
                                 const std::function<void(db::Connection&)>& Upgrade = {});

// Whether the triggers that keep Table are there: on SQLite the last one made (Table_Delete),
// on PostgreSQL the one trigger (Table_Keep).
bool KeptTotalsTriggersExist(db::Connection& c, const std::string& Table);
// Drops the triggers that keep Table from the rows of Source, where they are.
void DropKeptTotalsTriggers(db::Connection& c, const std::string& Table, const std::string& Source);
