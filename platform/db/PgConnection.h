#pragma once
#include <libpq-fe.h>

#include <map>
#include <memory>

#include "platform/db/Connection.h"

namespace db {

// The server engine: one libpq connection. Its user keeps it open from construction to
// close(); the libpq connection under it may go meanwhile (given back while idle to the
// process's idle connections, PgIdlePool, or dropped by a server restart) and is taken or made
// again at the next statement outside a transaction, with the same parameters and settings. A
// transaction whose connection died fails as a whole.
class PgConnection : public Connection {
public:
    explicit PgConnection(const ConnectionParams& params);
    ~PgConnection() override;

    bool isOpen() const override { return open_; }
    void close() override;
    bool releaseHandle(std::chrono::steady_clock::duration unusedFor = {}) override;
    bool sharesHandles() const override { return true; }
    std::vector<std::string> tables() override;
    std::vector<std::string> columns(const std::string& table) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    PGconn* handle() const { return conn_; }

    // A table's name and its columns' by their numbers, as the catalog gives them.
    struct TableNames {
        std::string table;
        std::map<int, std::string> columns;
    };
    using TableNamesPtr = std::shared_ptr<const TableNames>;

protected:
    std::int64_t doExecute(const std::string& sql, const std::vector<Variant>* params) override;
    ResultTable doQuery(const std::string& sql, const std::vector<Variant>* params) override;
    std::vector<ColumnInfo> doDescribe(const std::string& sql) override;
    std::vector<ColumnInfo> doEachRow(const std::string& sql, const RowVisitor& onRow) override;
    void doCommit() override;

private:
    PGresult* run(const std::string& sql, const std::vector<Variant>* params);
    PGresult* send(const std::string& sql, const std::vector<Variant>* params);
    // The connection died after a statement that commits (a COMMIT, or a write outside a
    // transaction) was sent: the server may have committed it, and only reading again tells.
    [[noreturn]] void outcomeUnknown(const std::string& what, const DbError& lost);
    void connect();
    // Outside a transaction: a libpq connection that is usable, made anew when it was given
    // back or the server dropped it. Inside one: the connection the transaction began on.
    void ready();
    bool serverGone();
    void drop();      // closes the libpq connection (dead, or its transaction must end with it)
    void giveBack();  // lets another user of the same database take it while it is idle
    // The names of a table and its columns, shared by this process's connections to the same
    // database; asked again when a column is not known yet (added since).
    TableNamesPtr tableNames(Oid table, int column);
    std::vector<ColumnInfo> columnsOf(const PGresult* res);

    ConnectionParams params_;
    std::string poolKey_;
    bool open_ = false;
    std::chrono::steady_clock::time_point lastUse_;
    PGconn* conn_ = nullptr;
};

// "?" placeholders (outside quoted text) renumbered as $1, $2 ...
std::string NumberPlaceholders(const std::string& sql);

}  // namespace db
