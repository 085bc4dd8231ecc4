#pragma once
// What the floor plan's database operations need of the session: its connection, the
// logged-in user and the statement runner of the common helpers. Reads raise on failure (the
// caller's action ends there); statements go through Exec, whose failure is only logged.
#include <functional>
#include <string>
#include <vector>

#include "complib/T11_AdoDB.h"
#include "platform/db/Connection.h"

struct TTableDb {
    Tx11AdoConnection* Conn = nullptr;
    int UserId = 0;
    // Runs statement text; answers false on failure (the runner keeps and logs the error).
    // Unset: the connection's own Exec.
    std::function<bool(const std::string&)> Exec;
    // Where the failed statements of the session go (settings writes; WriteFailedQueryLog); may be
    // unset.
    std::function<void(const std::string&)> Log;

    db::Engine Engine() const { return Conn->Engine(); }
    // Raises db::DbError when the statement fails or the connection is closed.
    db::Recordset Query(const std::string& sql) const;
    db::Recordset Query(const std::string& sql, const std::vector<db::Variant>& params) const;
    bool Run(const std::string& sql) const;
    // A statement with bound values (the floor plan's own state rows, which the history log
    // leaves out): kept prepared by the engine for the next tile. A failure goes to Log and
    // answers false.
    bool Run(const std::string& sql, const std::vector<db::Variant>& params) const;
    // Runs the statements of Work as one transaction: all of them, or none when Work answers
    // false or raises. Inside a transaction that is open already, Work is part of it.
    bool Whole(const std::function<bool()>& Work) const;
};

// A column of a result row by name (ignoring case): its value, or Null when the row or the
// column is missing.
db::Variant ColumnValue(const db::Recordset& rs, std::size_t row, std::string_view column);
// The same value with a default for Null.
int ColumnInt(const db::Recordset& rs, std::size_t row, std::string_view column, int whenNull);
std::string ColumnText(const db::Recordset& rs, std::size_t row, std::string_view column);

// The local date (yyyymmdd) and time of day (hhmm) now, from the clock tests can set.
struct TDateTimeInts {
    int Date = 0;
    int Time = 0;
};
TDateTimeInts NowAsDateTimeInts();
