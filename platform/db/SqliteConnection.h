#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace db {

class WriteQueue;

// The library's process-wide settings, made once before any other use: memory statistics
// off (with them on, every allocation of every connection takes one global mutex). Start-up
// calls it first; opening a connection makes sure of it too.
void InitSqliteLibrary();

// The embedded engine: one SQLite file, WAL journal, busy time-out. Writers of the file queue
// in turn (WriteQueue) before they take the engine's write lock; a statement text that is
// one statement is kept prepared for its next run (a few per connection, the most recent).
// A commit is durable when the call that made it returns, as with the engine's full sync, but
// the log is flushed after the writer has left the queue, one flush for the commits made
// meanwhile (WriteQueue::makeDurable), so that the next writer does not wait for the disk.
// A commit whose flush failed is committed: the call raises sqlstate::kCommittedNotFlushed,
// and the file takes no writes (kWritesStopped) until a fresh handle has checked it and
// flushed it again. The handle under the connection may be given back while idle and is
// opened again at the next statement. A transaction runs on the file's writer handle, lent
// to the connection for its turn, whose page cache and compiled statements stay warm from
// turn to turn (a session's own handle finds its page cache emptied by every other
// session's write).
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    bool isOpen() const override { return open_; }
    void close() override;
    bool releaseHandle(std::chrono::steady_clock::duration unusedFor = {}) override;
    std::vector<std::string> tables() override;
    std::vector<std::string> columns(const std::string& table) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    sqlite3* handle() const { return h_.db; }

protected:
    std::int64_t doExecute(const std::string& sql, const std::vector<Variant>* params) override;
    ResultTable doQuery(const std::string& sql, const std::vector<Variant>* params) override;
    std::vector<ColumnInfo> doDescribe(const std::string& sql) override;
    std::vector<ColumnInfo> doEachRow(const std::string& sql, const RowVisitor& onRow) override;
    void doCommit() override;
    void onTransactionStart(bool immediate) override;
    void onTransactionEnd() override;

private:
    struct Prepared;
    // The file's one handle for write turns (in the source file).
    struct FileWriter;
    [[noreturn]] void raise(int rc);
    // create: the first open may make the file; a handle opened again never does (a file
    // removed meanwhile must not come back empty).
    void openHandle(bool create);
    void closeHandle();
    // Before a statement: a handle of the file's current generation (outside a transaction).
    void ready();
    // Holding the file's queue, before a write: refuses it while the file is stopped.
    void requireWritable();
    bool checkFile();
    // Group commit: the engine's commit hook marks a commit, which is numbered once written
    // (still holding the queue) and flushed once the queue is left.
    static int OnCommit(void* self);
    void noteCommit(bool written);
    void flushCommitted();
    void flushLog();
    // Holding the queue at a transaction's start: the file's writer handle takes the place of
    // the connection's own until the turn ends. Without one (a handle that cannot open, a
    // journal other than the log, the writer lent already to another connection of this
    // thread) the turn runs on the connection's own handle.
    void borrowWriter();
    void returnWriter();
    // The log is checkpointed on the file's queue thread, not in the commit that crossed the
    // threshold: there it held every other writer through its copy and two flushes.
    static int OnLogGrown(void* self, sqlite3*, const char*, int frames);
    void checkpointAside();
    // The first statement of [text, end): from the cache when the whole text was run before.
    Prepared prepare(const char* text, const char* end);
    // Whether a statement just compiled is kept in the cache.
    bool worthKeeping(std::string_view text, sqlite3_stmt* stmt);
    std::string path_;
    bool open_ = false;
    std::uint64_t generation_ = 0;
    std::chrono::steady_clock::time_point lastUse_;
    struct CachedStatement {
        std::string sql;
        sqlite3_stmt* stmt;
    };
    // An engine handle and the statements kept compiled on it. The most recently used last. A
    // cached statement is reset when its run ends, so two runs of the same text must never
    // overlap: this holds only because doEachRow, whose visitor may run statements of its own,
    // prepares a statement of its own and never a cached one.
    struct Handle {
        sqlite3* db = nullptr;
        std::vector<CachedStatement> cache;
        std::vector<std::size_t> recentTexts;  // hashes of texts compiled and not kept
        std::size_t nextRecent = 0;
    };
    static void Close(Handle& h);  // finalizes its statements and closes it
    Handle h_;                     // where statements run: the connection's own, or the file's writer in a turn
    Handle parked_;                // the connection's own while it holds the file's writer
    std::shared_ptr<FileWriter> fileWriter_;
    bool borrowed_ = false;
    std::shared_ptr<WriteQueue> writers_;
    bool holdingWriters_ = false;
    bool groupCommit_ = false;  // WAL with the engine's own commit flush off
    bool committing_ = false;   // the commit hook ran in the current statement
    std::uint64_t unflushedCommit_ = 0;
    bool checkpointDue_ = false;
};

// How a declared column type maps to a value kind ("Money" -> Currency, "Bit" -> Bool ...).
ValueKind KindOfDeclaredType(std::string_view declType);

}  // namespace db
