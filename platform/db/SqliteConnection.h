#pragma once
#include <sqlite3.h>

#include "platform/db/Connection.h"

namespace db {

// The embedded engine: one SQLite file, WAL journal, busy time-out.
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    bool isOpen() const override { return db_ != nullptr; }
    void close() override;
    std::vector<std::string> tables() override;
    std::vector<std::string> columns(const std::string& table) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    sqlite3* handle() const { return db_; }

protected:
    std::int64_t doExecute(const std::string& sql, const std::vector<Variant>* params) override;
    ResultTable doQuery(const std::string& sql, const std::vector<Variant>* params) override;
    std::vector<ColumnInfo> doDescribe(const std::string& sql) override;
    std::vector<ColumnInfo> doEachRow(const std::string& sql, const RowVisitor& onRow) override;
    void doCommit() override;

private:
    [[noreturn]] void raise(int rc);
    sqlite3* db_ = nullptr;
};

// How a declared column type maps to a value kind ("Money" -> Currency, "Bit" -> Bool ...).
ValueKind KindOfDeclaredType(std::string_view declType);

}  // namespace db
