/*
 * Gives the floor plan its database access. Queries throw when there is no connection, and the
 * statement runners answer false instead. A transaction wrapper groups statements. Helpers read a
 * result column by name, and the local date and time are returned as integers.
 */
#include "restaurant/Table_Db.h"

#include "platform/db/DbError.h"
#include "platform/os/Clock.h"

namespace {
db::Connection& OpenConnection(const Tx11AdoConnection* Conn) {
    // A null wrapper and a wrapper without a live connection raise the same db::DbError, so reads
    // never run on a closed connection.
    if (!Conn || !Conn->Connection()) throw db::DbError("The database connection is closed", "08003");
    return *Conn->Connection();
}
}  // namespace

db::Recordset TTableDb::Query(const std::string& sql) const { return OpenConnection(Conn).query(sql); }

db::Recordset TTableDb::Query(const std::string& sql, const std::vector<db::Variant>& params) const {
    return OpenConnection(Conn).query(sql, params);
}

bool TTableDb::Run(const std::string& sql) const {
    // A set Exec handles every plain statement; the connection's own Exec is used only when Exec
    // is unset.
    if (Exec) return Exec(sql);
    return Conn && Conn->Exec(sql);
}

bool TTableDb::Run(const std::string& sql, const std::vector<db::Variant>& params) const {
    db::Connection* c = Conn ? Conn->Connection() : nullptr;
    if (!c) return false;
    try {
        c->execute(sql, params);
        return true;
    } catch (const db::DbError& e) {
        if (Log) Log("Exec:" + std::string(e.what()) + sql);
        return false;
    }
}

bool TTableDb::Whole(const std::function<bool()>& Work) const {
    db::Connection* c = Conn ? Conn->Connection() : nullptr;
    // Without a connection Work runs without a transaction. Inside an open one it joins it, so a
    // nested call never commits or rolls back early.
    if (!c || c->inTransaction()) return Work();
    c->begin(true);
    bool done = false;
    try {
        done = Work();
    } catch (...) {
        c->rollback();
        throw;
    }
    if (!done) {
        c->rollback();
        return false;
    }
    c->commit();
    return true;
}

db::Variant ColumnValue(const db::Recordset& rs, std::size_t row, std::string_view column) {
    int index = rs.columnIndex(column);
    if (index < 0 || row >= rs.rows.size()) return db::Variant::null();
    return rs.rows[row][static_cast<std::size_t>(index)];
}

int ColumnInt(const db::Recordset& rs, std::size_t row, std::string_view column, int whenNull) {
    db::Variant v = ColumnValue(rs, row, column);
    return v.isNull() ? whenNull : v.toInt();
}

std::string ColumnText(const db::Recordset& rs, std::size_t row, std::string_view column) {
    return ColumnValue(rs, row, column).toString();
}

TDateTimeInts NowAsDateTimeInts() {
    os::LocalTime t = os::Now();
    // Packs the date as yyyymmdd and the time as hhmm; e.g. 9:05 gives 905, and month 3 with day 7
    // adds 307 to the year times 10000.
    return {t.year * 10000 + t.month * 100 + t.day, t.hour * 100 + t.minute};
}
