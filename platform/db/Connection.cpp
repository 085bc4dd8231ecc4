/*
 * Implements the engine-neutral part of a database connection: each statement passes through
 * guarded, which refuses a closed connection and keeps the last error and SQL state of a failing
 * DbError, and is recorded before the engine's do... hook runs. Transactions are tracked by
 * inTransaction_, with onTransactionStart and onTransactionEnd around them, and executeTolerated
 * runs a statement that may fail inside a savepoint so an open transaction survives it. The
 * connection also keeps the datasets attached to it and tells each to forget it when it is
 * destroyed.
 */
#include "platform/db/Connection.h"

#include <algorithm>

#include "platform/db/DataSet.h"

namespace db {

int Recordset::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (SameText(columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

Connection::~Connection() {
    // Without this, attached datasets would keep a pointer to a destroyed connection.
    for (DataSet* ds : dataSets_) ds->forgetConnection();
}

// Keeps the last error before throwing, as guarded does for errors thrown by the engine.
void Connection::fail(const std::string& message, const std::string& sqlState) {
    lastError_ = message;
    lastSqlState_ = sqlState;
    throw DbError(message, sqlState);
}

void Connection::requireOpen() const {
    // 08003 is the standard SQL state for a connection that does not exist.
    if (!isOpen()) throw DbError("Connection is closed", "08003");
}

template <class F>
auto Connection::guarded(F&& f) -> decltype(f()) {
    requireOpen();
    try {
        // Only a DbError is recorded; other exceptions pass without touching the last error.
        return f();
    } catch (const DbError& e) {
        lastError_ = e.what();
        lastSqlState_ = e.sqlState();
        throw;
    }
}

std::int64_t Connection::execute(const std::string& sql) {
    return guarded([&] {
        record(sql);
        return doExecute(sql, nullptr);
    });
}

std::int64_t Connection::execute(const std::string& sql, const std::vector<Variant>& params) {
    return guarded([&] {
        record(sql);
        return doExecute(sql, &params);
    });
}

namespace {

// Copies the flat rows of a ResultTable into one vector per row of w values each, moving the
// values out; row(r) is taken as the start of row r's w values.
Recordset ToRecordset(ResultTable t) {
    Recordset rs;
    std::size_t w = t.columns.size();
    rs.rows.resize(static_cast<std::size_t>(t.rows.size()));
    for (int r = 0; r < t.rows.size(); ++r)
        rs.rows[r].assign(std::make_move_iterator(t.rows.row(r)), std::make_move_iterator(t.rows.row(r) + w));
    // The columns are moved only after the rows are copied, with w read beforehand.
    rs.columns = std::move(t.columns);
    return rs;
}

}  // namespace

ResultTable Connection::queryTable(const std::string& sql, const std::vector<Variant>* params) {
    return guarded([&] {
        record(sql);
        return doQuery(sql, params);
    });
}

std::vector<ColumnInfo> Connection::describe(const std::string& sql) {
    // Unlike the statements that run, describe is not recorded.
    return guarded([&] { return doDescribe(sql); });
}

std::vector<ColumnInfo> Connection::eachRow(const std::string& sql, const RowVisitor& onRow) {
    return guarded([&] {
        record(sql);
        return doEachRow(sql, onRow);
    });
}

Recordset Connection::query(const std::string& sql) { return ToRecordset(queryTable(sql)); }

Recordset Connection::query(const std::string& sql, const std::vector<Variant>& params) {
    return ToRecordset(queryTable(sql, &params));
}

Variant Connection::queryValue(const std::string& sql) {
    Recordset rs = query(sql);
    // No row or no column gives a null Variant; otherwise the first column of the first row, with
    // other rows ignored.
    if (rs.rows.empty() || rs.columns.empty()) return Variant::null();
    return std::move(rs.rows.front().front());
}

bool Connection::hasTable(const std::string& table) {
    auto t = tables();
    return std::any_of(t.begin(), t.end(), [&](const std::string& n) { return SameText(n, table); });
}

bool Connection::hasColumn(const std::string& table, const std::string& column) {
    auto c = columns(table);
    return std::any_of(c.begin(), c.end(), [&](const std::string& n) { return SameText(n, column); });
}

void Connection::begin(bool immediate) {
    // Transactions do not nest: a second begin throws before onTransactionStart is called.
    if (inTransaction_) throw DbError("A transaction is already active");
    onTransactionStart(immediate);
    try {
        // BEGIN IMMEDIATE, which takes SQLite's write lock at once, is used only on SQLite; other
        // engines get a plain BEGIN.
        execute(immediate && engine_ == Engine::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        // A failed BEGIN undoes onTransactionStart, and inTransaction_ stays false.
        onTransactionEnd();
        throw;
    }
    inTransaction_ = true;
    numberingLock_ = false;
}

void Connection::commit() {
    if (!inTransaction_) throw DbError("No transaction is active");
    // Cleared before the commit runs, so even a failed commit leaves the connection out of a
    // transaction and a later rollback does nothing.
    inTransaction_ = false;
    try {
        guarded([&] {
            record("COMMIT");
            doCommit();
            return 0;
        });
    } catch (...) {
        onTransactionEnd();
        throw;
    }
    onTransactionEnd();
}

void Connection::rollback() {
    // Without a transaction, rollback does nothing, so error paths may call it freely.
    if (!inTransaction_) return;
    inTransaction_ = false;
    try {
        execute("ROLLBACK");
    } catch (...) {
        onTransactionEnd();
        throw;
    }
    onTransactionEnd();
}

void Connection::savepoint(const std::string& name) { execute("SAVEPOINT " + name); }
void Connection::releaseSavepoint(const std::string& name) { execute("RELEASE SAVEPOINT " + name); }
void Connection::rollbackToSavepoint(const std::string& name) { execute("ROLLBACK TO SAVEPOINT " + name); }

bool Connection::executeTolerated(const std::string& sql) {
    // Outside a transaction a failure just answers false; guarded has already kept its error.
    if (!inTransaction_) {
        try {
            execute(sql);
            return true;
        } catch (const DbError&) {
            return false;
        }
    }
    // A fresh savepoint name on each call, so repeated or nested calls do not collide.
    std::string sp = "tolerated_" + std::to_string(++savepointSeq_);
    savepoint(sp);
    try {
        execute(sql);
        releaseSavepoint(sp);
        return true;
    } catch (const DbError& e) {
        std::string msg = e.what(), state = e.sqlState();
        // Rolling back to the savepoint undoes only this statement, and releasing it afterwards
        // lets the outer transaction go on.
        rollbackToSavepoint(sp);
        releaseSavepoint(sp);
        lastError_ = msg;  // keep the statement's error, not the savepoint's success
        lastSqlState_ = state;
        return false;
    }
}

void Connection::attach(DataSet* ds) {
    // Attaching the same dataset twice keeps one entry.
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void Connection::detach(DataSet* ds) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

}  // namespace db
