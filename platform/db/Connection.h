#pragma once
// A connection to one database on one engine: the embedded SQLite file or a PostgreSQL
// server. Command text is sent as it is (no parameter parsing, ":" is plain text); only
// statements composed by our own code carry "?" placeholders with bound values. Results
// come back as static snapshots. Every failure raises DbError with the engine's message and
// SQLSTATE, which also stay readable in lastError()/lastSqlState().
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"
#include "platform/db/Variant.h"

namespace db {

class DataSet;

enum class Engine { Sqlite, Postgres };

// What kind of value a result column holds, as the engine declares it.
enum class ValueKind { Unknown, Bool, Int, Double, Currency, String, DateTime };

struct ColumnInfo {
    std::string name;        // as the result names it (PostgreSQL folds unquoted names to lower case)
    std::string baseTable;   // the table the column comes from; "" for expressions
    std::string baseColumn;  // the column's name in that table
    std::string declType;    // declared type text where the engine gives one
    ValueKind kind = ValueKind::Unknown;
};

using Row = std::vector<Variant>;

struct Recordset {
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
    int columnIndex(std::string_view name) const;  // ignoring case; -1 when absent
};

// The same result as the rows a dataset keeps.
struct ResultTable {
    std::vector<ColumnInfo> columns;
    RowStore rows;
};

using ConnectionParams = std::vector<std::pair<std::string, std::string>>;

class Connection {
public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (creating when missing) an SQLite file in WAL mode with a busy time-out.
    static std::unique_ptr<Connection> openSqlite(const std::string& path);
    // Connects with libpq keyword/value pairs (never a composed connection string).
    static std::unique_ptr<Connection> openPostgres(const ConnectionParams& params);

    Engine engine() const { return engine_; }
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Gives the engine's handle back while the connection stays open for its user, when no
    // statement has used it for unusedFor: the next statement opens a new handle, with the
    // same settings. Nothing is given back inside a transaction. Answers whether a handle was
    // given back.
    virtual bool releaseHandle(std::chrono::steady_clock::duration unusedFor = {}) { return false; }
    // Whether a handle given back stays open for the next connection to the same database
    // instead of closing: such a connection is best given back whenever its user pauses.
    virtual bool sharesHandles() const { return false; }
    // Before a wait that needs no database (a person's answer, a password hash): a handle shared
    // with other users goes back, never inside a transaction; the next statement takes one again.
    void pauseHandle() {
        if (sharesHandles()) releaseHandle();
    }

    // Runs command text (one or several statements); answers the rows the last one changed.
    std::int64_t execute(const std::string& sql);
    // Runs one statement whose "?" placeholders take the values, in order.
    std::int64_t execute(const std::string& sql, const std::vector<Variant>& params);
    Recordset query(const std::string& sql);
    Recordset query(const std::string& sql, const std::vector<Variant>& params);
    ResultTable queryTable(const std::string& sql, const std::vector<Variant>* params = nullptr);
    // The first column of the first row; Null when no row came back.
    Variant queryValue(const std::string& sql);
    // The columns a query's result would have, without reading a row.
    std::vector<ColumnInfo> describe(const std::string& sql);
    // Runs a query and hands its rows to onRow one at a time, keeping none of them (the cells
    // are valid during the call only); onRow answers false to stop. Answers the columns.
    using RowVisitor = std::function<bool(const std::vector<Variant>& cells)>;
    std::vector<ColumnInfo> eachRow(const std::string& sql, const RowVisitor& onRow);

    // User tables (system tables left out) and a table's columns, in their declared order.
    virtual std::vector<std::string> tables() = 0;
    virtual std::vector<std::string> columns(const std::string& table) = 0;
    virtual std::vector<std::string> primaryKey(const std::string& table) = 0;
    bool hasTable(const std::string& table);                              // ignoring case
    bool hasColumn(const std::string& table, const std::string& column);  // ignoring case

    // Transactions. begin(true) takes the write lock at once (BEGIN IMMEDIATE on SQLite).
    void begin(bool immediate = false);
    // Raises DbError when the engine did not commit (PostgreSQL answers ROLLBACK to the
    // COMMIT of a failed transaction), or with sqlstate::kCommitOutcomeUnknown when the
    // connection died at the COMMIT itself (it may have committed); the transaction is over
    // either way.
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // Whether the open transaction holds the numbering lock (PostScope takes it once per
    // transaction on PostgreSQL); false again when the transaction ends.
    bool holdsNumberingLock() const { return inTransaction_ && numberingLock_; }
    void setHoldsNumberingLock(bool held) { numberingLock_ = held; }
    void savepoint(const std::string& name);
    void releaseSavepoint(const std::string& name);
    void rollbackToSavepoint(const std::string& name);
    // Runs a statement whose failure is only reported: false on failure, error kept in
    // lastError(). Inside a transaction it runs under a savepoint so that a failure does not
    // spoil the transaction.
    bool executeTolerated(const std::string& sql);

    const std::string& lastError() const { return lastError_; }
    const std::string& lastSqlState() const { return lastSqlState_; }

    // Write statements (INSERT, UPDATE, DELETE, DDL) the engine ran on this connection, whether
    // or not they changed a row: a path that only reads leaves it as it was.
    std::int64_t writeStatements() const { return writeStatements_; }

    // Hook: every statement text sent to the engine, in order (tests, history logs).
    using StatementRecorder = std::function<void(const std::string&)>;
    void setStatementRecorder(StatementRecorder recorder) { recorder_ = std::move(recorder); }

    // Datasets bound to this connection (a refresh of everything walks them).
    void attach(DataSet* ds);
    void detach(DataSet* ds);
    const std::vector<DataSet*>& dataSets() const { return dataSets_; }

protected:
    explicit Connection(Engine e) : engine_(e) {}

    virtual std::int64_t doExecute(const std::string& sql, const std::vector<Variant>* params) = 0;
    virtual ResultTable doQuery(const std::string& sql, const std::vector<Variant>* params) = 0;
    virtual std::vector<ColumnInfo> doDescribe(const std::string& sql) = 0;
    virtual std::vector<ColumnInfo> doEachRow(const std::string& sql, const RowVisitor& onRow) = 0;
    virtual void doCommit() = 0;
    // Around every transaction: before its BEGIN, and after its COMMIT or ROLLBACK (also a failed one).
    virtual void onTransactionStart(bool /*immediate*/) {}
    virtual void onTransactionEnd() {}

    void record(const std::string& sql) {
        if (recorder_) recorder_(sql);
    }
    void countWrite() { ++writeStatements_; }
    [[noreturn]] void fail(const std::string& message, const std::string& sqlState);
    void requireOpen() const;

private:
    template <class F>
    auto guarded(F&& f) -> decltype(f());
    Engine engine_;
    bool inTransaction_ = false;
    bool numberingLock_ = false;
    std::string lastError_, lastSqlState_;
    StatementRecorder recorder_;
    std::vector<DataSet*> dataSets_;
    int savepointSeq_ = 0;
    std::int64_t writeStatements_ = 0;
};

}  // namespace db
