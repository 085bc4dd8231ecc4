#include "platform/db/SqliteConnection.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/db/SqlText.h"
#include "platform/db/WriteQueue.h"

namespace db {
namespace {

constexpr int kBusyTimeoutMs = 10000;
// A waiter's road runs some forty different statements with bound values; fewer places made
// each of them push out another and be compiled again, inside the write turns too.
constexpr std::size_t kCachedStatements = 64;
// The file's writer handle runs the write turns of every form of every session.
constexpr std::size_t kWriterStatements = 128;
// Its page cache (in KB): what the write turns touch stays there from one turn to the next.
constexpr int kWriterCacheKb = 2048;
// Texts compiled lately and not kept: a text is kept the second time it comes, so that the
// one-off texts (those that carry their values) do not push out the ones that come back.
constexpr std::size_t kRecentTexts = 64;

bool Blank(const char* p, const char* end) {
    return HoldsNoStatement(std::string_view(p, static_cast<std::size_t>(end - p)));
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

std::string SqlStateOf(int rc, const std::string& msg) {
    switch (rc) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE: return "23505";
        case SQLITE_CONSTRAINT_NOTNULL: return "23502";
        case SQLITE_CONSTRAINT_FOREIGNKEY: return "23503";
        case SQLITE_CONSTRAINT_CHECK: return "23514";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "55P03";
        case SQLITE_CANTOPEN: return "08001";
        default: break;
    }
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return "23000";
    if ((rc & 0xff) == SQLITE_FULL) return sqlstate::kDiskFull;
    if (msg.find("no such table") != std::string::npos) return "42P01";
    if (msg.find("no such column") != std::string::npos) return "42703";
    if (msg.find("syntax error") != std::string::npos) return "42601";
    return "HY000";
}

bool Contains(const std::string& lower, const char* part) { return lower.find(part) != std::string::npos; }

// Our own composed statements use "?" placeholders, which SQLite reads as they are.
void Bind(sqlite3_stmt* st, const std::vector<Variant>& params) {
    int n = 1;
    for (const auto& v : params) {
        switch (v.type()) {
            case VariantType::Empty:
            case VariantType::Null: sqlite3_bind_null(st, n); break;
            case VariantType::Bool: sqlite3_bind_int(st, n, v.toBool() ? 1 : 0); break;
            case VariantType::Int: sqlite3_bind_int64(st, n, v.rawInt()); break;
            case VariantType::Double: sqlite3_bind_double(st, n, v.toDouble()); break;
            case VariantType::Currency: {
                Money m = v.toMoney();
                if (m.scaled() % Money::kScale == 0) sqlite3_bind_int64(st, n, m.scaled() / Money::kScale);
                else sqlite3_bind_double(st, n, m.toDouble());
                break;
            }
            case VariantType::String:
                sqlite3_bind_text(st, n, v.str().data(), (int)v.str().size(), SQLITE_STATIC);
                break;
            case VariantType::DateTime: {
                std::string iso = v.toString();
                sqlite3_bind_text(st, n, iso.data(), (int)iso.size(), SQLITE_TRANSIENT);
                break;
            }
        }
        ++n;
    }
}

// Appends the value of column i to the row being built, constructed in place. The storage
// class is asked once and the value read once, through the column's value object (the
// column calls each take the connection's error state on the way out).
inline void AppendCell(std::vector<Variant>& out, sqlite3_stmt* st, int i, ValueKind kind) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) {
        out.emplace_back(Variant::NullTag{});
        return;
    }
    switch (kind) {
        case ValueKind::Int: {
            if (t == SQLITE_INTEGER) {
                out.emplace_back(static_cast<long long>(sqlite3_value_int64(v)));
                return;
            }
            sqlite3_int64 n = sqlite3_value_int64(v);  // "12" and 12.5 read as numbers, as they always did
            if (n != 0) {
                out.emplace_back(static_cast<long long>(n));
                return;
            }
            break;
        }
        case ValueKind::Bool: out.emplace_back(sqlite3_value_int64(v) != 0); return;
        case ValueKind::Currency:
            if (t == SQLITE_INTEGER) out.emplace_back(Money::fromInt(sqlite3_value_int64(v)));
            else if (t == SQLITE_FLOAT) out.emplace_back(Money::fromDouble(sqlite3_value_double(v)));
            else out.emplace_back(Money::fromText(reinterpret_cast<const char*>(sqlite3_value_text(v))));
            return;
        case ValueKind::String: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));  // numbers as their text
            out.emplace_back(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v))));
            return;
        }
        case ValueKind::DateTime:
            if (t != SQLITE_TEXT) {
                out.emplace_back(DateTime{sqlite3_value_double(v)});
                return;
            }
            if (auto d = DateTime::parseIso(reinterpret_cast<const char*>(sqlite3_value_text(v)))) {
                out.emplace_back(*d);
                return;
            }
            break;
        default: break;
    }
    switch (t) {
        case SQLITE_INTEGER: out.emplace_back(static_cast<long long>(sqlite3_value_int64(v))); return;
        case SQLITE_FLOAT: out.emplace_back(sqlite3_value_double(v)); return;
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            out.emplace_back(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v))));
        }
    }
}

}  // namespace

void InitSqliteLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

// A prepared statement in use: a cached one is reset for its next run (so that it holds no
// read snapshot), any other finalized. An autocommit write holds the file's writer queue.
struct SqliteConnection::Prepared {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    bool cached = false;
    WriteQueue* turn = nullptr;

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared(Prepared&& o) noexcept : stmt(o.stmt), tail(o.tail), cached(o.cached), turn(o.turn) {
        o.stmt = nullptr;
        o.turn = nullptr;
    }
    ~Prepared() {
        if (stmt && cached) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else if (stmt) {
            sqlite3_finalize(stmt);
        }
        leaveQueue();
    }
    void leaveQueue() {
        if (turn) turn->unlock();
        turn = nullptr;
    }
    // Queues for the write lock when the statement writes outside a transaction.
    void queueIfWriting(sqlite3* db, WriteQueue& queue) {
        if (turn || !sqlite3_get_autocommit(db) || sqlite3_stmt_readonly(stmt)) return;
        queue.lock();
        turn = &queue;
    }
};

SqliteConnection::Prepared SqliteConnection::prepare(const char* text, const char* end) {
    Prepared p;
    const std::size_t length = static_cast<std::size_t>(end - text);
    for (auto it = h_.cache.begin(); it != h_.cache.end(); ++it) {
        if (it->sql.size() != length || it->sql.compare(0, length, text, length) != 0) continue;
        CachedStatement hit = std::move(*it);
        h_.cache.erase(it);
        h_.cache.push_back(std::move(hit));
        p.stmt = h_.cache.back().stmt;
        p.tail = end;
        p.cached = true;
        return p;
    }
    int rc = sqlite3_prepare_v3(h_.db, text, static_cast<int>(length), SQLITE_PREPARE_PERSISTENT, &p.stmt, &p.tail);
    if (rc != SQLITE_OK) raise(rc);
    if (p.stmt && Blank(p.tail, end) && worthKeeping(std::string_view(text, length), p.stmt)) {
        if (h_.cache.size() >= (borrowed_ ? kWriterStatements : kCachedStatements)) {
            sqlite3_finalize(h_.cache.front().stmt);
            h_.cache.erase(h_.cache.begin());
        }
        h_.cache.push_back({std::string(text, length), p.stmt});
        p.cached = true;
        p.tail = end;
    }
    return p;
}

bool SqliteConnection::worthKeeping(std::string_view text, sqlite3_stmt* stmt) {
    if (sqlite3_bind_parameter_count(stmt) > 0) return true;
    const std::size_t hash = std::hash<std::string_view>()(text);
    if (std::find(h_.recentTexts.begin(), h_.recentTexts.end(), hash) != h_.recentTexts.end()) return true;
    if (h_.recentTexts.size() < kRecentTexts) {
        h_.recentTexts.push_back(hash);
    } else {
        h_.recentTexts[h_.nextRecent] = hash;
        h_.nextRecent = (h_.nextRecent + 1) % kRecentTexts;
    }
    return false;
}

void SqliteConnection::Close(Handle& h) {
    for (auto& c : h.cache) sqlite3_finalize(c.stmt);
    if (h.db) sqlite3_close_v2(h.db);
    h = Handle();
}

ValueKind KindOfDeclaredType(std::string_view declType) {
    std::string t = LowerText(declType);
    if (t.empty()) return ValueKind::Unknown;
    if (Contains(t, "bit") || Contains(t, "bool")) return ValueKind::Bool;
    if (Contains(t, "money") || Contains(t, "currency") || Contains(t, "numeric") || Contains(t, "decimal"))
        return ValueKind::Currency;
    if (Contains(t, "int")) return ValueKind::Int;
    if (Contains(t, "char") || Contains(t, "text") || Contains(t, "clob")) return ValueKind::String;
    if (Contains(t, "real") || Contains(t, "floa") || Contains(t, "doub")) return ValueKind::Double;
    if (Contains(t, "date") || Contains(t, "time")) return ValueKind::DateTime;
    return ValueKind::Unknown;
}

namespace {

std::vector<ColumnInfo> ColumnsOf(sqlite3_stmt* st) {
    int n = sqlite3_column_count(st);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& c = columns[i];
        c.name = sqlite3_column_name(st, i);
        if (const char* t = sqlite3_column_table_name(st, i)) c.baseTable = t;
        if (const char* o = sqlite3_column_origin_name(st, i)) c.baseColumn = o;
        if (const char* d = sqlite3_column_decltype(st, i)) c.declType = d;
        c.kind = KindOfDeclaredType(c.declType);
    }
    return columns;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) : Connection(Engine::Sqlite), path_(path) {
    InitSqliteLibrary();
    writers_ = WriteQueue::ForFile(path);
    openHandle(true);
    open_ = true;
}

namespace {

// Opens the file with the settings of every handle of it; null (and why) when it cannot.
// walMode tells whether it runs in the log mode, whose commits are flushed by
// flushCommitted() instead of the engine, after the writer has left the queue.
sqlite3* OpenFile(const std::string& path, bool create, int cacheKb, bool& walMode, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A large transaction keeps its changed pages in memory up to the default's size (512
    // pages) before it writes them out early.
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(cacheKb) + "; PRAGMA cache_spill=512";
    sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
    char** mode = nullptr;
    int rows = 0, cols = 0;
    walMode = sqlite3_get_table(db, "PRAGMA journal_mode=WAL", &mode, &rows, &cols, nullptr) == SQLITE_OK &&
              rows == 1 && cols == 1 && mode[1] && std::string_view(mode[1]) == "wal" &&
              sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_free_table(mode);
    return db;
}

}  // namespace

// Every write turn of a file runs on this one handle, lent to the connection that holds the
// file's queue; no one else touches it meanwhile. The log is flushed through a handle of its
// own: a flush runs after its writer's turn, while the next writer already uses this one.
struct SqliteConnection::FileWriter {
    std::shared_ptr<WriteQueue> queue;  // keeps the registry's key from being reused
    Handle handle;
    std::uint64_t generation = 0;
    bool lent = false;
    sqlite3* flusher = nullptr;  // only inside the flush that runs (WriteQueue::makeDurable)
    std::uint64_t flusherGeneration = 0;

    ~FileWriter() {
        Close(handle);
        sqlite3_close_v2(flusher);
    }

    static std::shared_ptr<FileWriter> Of(const std::shared_ptr<WriteQueue>& queue) {
        static std::mutex registryMutex;
        static std::map<const WriteQueue*, std::weak_ptr<FileWriter>> registry;
        std::lock_guard<std::mutex> lock(registryMutex);
        std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
        std::shared_ptr<FileWriter> writer = registry[queue.get()].lock();
        if (!writer) {
            writer = std::make_shared<FileWriter>();
            writer->queue = queue;
            registry[queue.get()] = writer;
        }
        return writer;
    }

    // The flushing handle of the file's current generation, with its log open; null when the
    // file cannot be opened.
    sqlite3* Flusher(const std::string& path) {
        if (flusher && flusherGeneration == queue->generation()) return flusher;
        sqlite3_close_v2(flusher);
        flusher = nullptr;
        flusherGeneration = queue->generation();
        if (sqlite3_open_v2(path.c_str(), &flusher, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            // A handle that has read nothing yet has not opened the log.
            sqlite3_exec(flusher, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(flusher);
            flusher = nullptr;
        }
        return flusher;
    }
};

void SqliteConnection::openHandle(bool create) {
    generation_ = writers_->generation();
    bool walMode = false;
    std::string error;
    // Every session has a connection of its own, and a write by any of them empties the others'
    // page caches at their next read: the engine's default (up to 2 MB each) held what a
    // session last read, a fifth of a logged-in session's memory, for little use.
    h_.db = OpenFile(path_, create, 64, walMode, error);
    if (!h_.db) fail("Cannot open database \"" + path_ + "\": " + error, sqlstate::kCannotConnect);
    groupCommit_ = walMode;
    if (walMode) {
        sqlite3_commit_hook(h_.db, &SqliteConnection::OnCommit, this);
        sqlite3_wal_hook(h_.db, &SqliteConnection::OnLogGrown, this);  // replaces the engine's own checkpoint
    }
}

void SqliteConnection::closeHandle() {
    Close(h_);
    // Once every connection of the file let its handle go, so does the writer: the last handle
    // to close checkpoints the log into the file.
    fileWriter_.reset();
}

void SqliteConnection::borrowWriter() {
    if (!groupCommit_) return;
    if (!fileWriter_) fileWriter_ = FileWriter::Of(writers_);
    if (fileWriter_->lent) return;
    FileWriter& w = *fileWriter_;
    if (w.handle.db && w.generation != writers_->generation()) Close(w.handle);  // opened before a check
    if (!w.handle.db) {
        bool walMode = false;
        std::string error;
        w.handle.db = OpenFile(path_, false, kWriterCacheKb, walMode, error);
        if (!walMode) Close(w.handle);
        if (!w.handle.db) return;
        w.generation = writers_->generation();
    }
    sqlite3_commit_hook(w.handle.db, &SqliteConnection::OnCommit, this);
    sqlite3_wal_hook(w.handle.db, &SqliteConnection::OnLogGrown, this);
    parked_ = std::exchange(h_, Handle());
    h_ = std::exchange(w.handle, Handle());
    w.lent = true;
    borrowed_ = true;
}

void SqliteConnection::returnWriter() {
    if (!borrowed_) return;
    borrowed_ = false;
    FileWriter& w = *fileWriter_;
    w.handle = std::exchange(h_, Handle());
    h_ = std::exchange(parked_, Handle());
    w.lent = false;
    sqlite3* db = w.handle.db;
    if (!db) return;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_wal_hook(db, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db)) Close(w.handle);  // never lent again with a transaction open
}

bool SqliteConnection::releaseHandle(std::chrono::steady_clock::duration unusedFor) {
    if (!h_.db || inTransaction() || holdingWriters_) return false;
    if (std::chrono::steady_clock::now() - lastUse_ < unusedFor) return false;
    closeHandle();
    return true;
}

void SqliteConnection::ready() {
    lastUse_ = std::chrono::steady_clock::now();
    if (inTransaction()) {
        if (!h_.db) fail("The database file's connection was closed during a transaction", sqlstate::kConnectionLost);
        return;
    }
    // After the file was checked anew, no handle keeps pages read before.
    if (h_.db && generation_ != writers_->generation() && !holdingWriters_) closeHandle();
    if (!h_.db) openHandle(false);
}

void SqliteConnection::requireWritable() {
    if (writers_->writable()) return;
    if (writers_->recover([this] { return checkFile(); })) return;
    fail("The database file takes no changes: a flush to disk failed, and it has not been checked since",
         sqlstate::kWritesStopped);
}

namespace {
bool SyncOf(sqlite3* h, int pointer) {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(h, "main", pointer, &f) != SQLITE_OK) return false;
    return !f || !f->pMethods || f->pMethods->xSync(f, SQLITE_SYNC_FULL) == SQLITE_OK;
}
}  // namespace

bool SqliteConnection::checkFile() {
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(path_.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_ROW &&
         std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    ok = ok && SyncOf(h, SQLITE_FCNTL_JOURNAL_POINTER) && SyncOf(h, SQLITE_FCNTL_FILE_POINTER);
    sqlite3_close_v2(h);
    return ok;
}

int SqliteConnection::OnCommit(void* self) {
    static_cast<SqliteConnection*>(self)->committing_ = true;
    return 0;
}

void SqliteConnection::noteCommit(bool written) {
    if (committing_ && written) unflushedCommit_ = writers_->committed();
    committing_ = false;
}

int SqliteConnection::OnLogGrown(void* self, sqlite3*, const char*, int frames) {
    // The engine's own threshold (pages in the log) when it checkpoints by itself.
    if (frames >= 1000) static_cast<SqliteConnection*>(self)->checkpointDue_ = true;
    return SQLITE_OK;
}

void SqliteConnection::checkpointAside() {
    if (!checkpointDue_ || holdingWriters_ || !writers_->writable()) return;
    checkpointDue_ = false;
    writers_->aside([path = path_] {
        // A passive checkpoint takes no writer's lock: the writers go on meanwhile.
        sqlite3* h = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // A handle that has read nothing yet does not know the file is in WAL mode.
        if (rc == SQLITE_OK) rc = sqlite3_exec(h, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close_v2(h);
        // Busy (another checkpoint) is no fault; a failed flush of the file is.
        return (rc & 0xff) != SQLITE_IOERR;
    });
}

void SqliteConnection::flushCommitted() {
    checkpointAside();
    if (!unflushedCommit_ || holdingWriters_) return;
    const std::uint64_t commit = unflushedCommit_;
    unflushedCommit_ = 0;
    try {
        writers_->makeDurable(commit, [this] { flushLog(); });
    } catch (const std::exception& e) {
        fail(std::string("The transaction was committed, but the disk reported an error while writing it (") +
                 e.what() + ")",
             sqlstate::kCommittedNotFlushed);
    }
}

void SqliteConnection::flushLog() {
    // The own handle, when the flushing one cannot open (no descriptor left), has the log open
    // if it wrote or read since it opened.
    sqlite3* h = fileWriter_ ? fileWriter_->Flusher(path_) : nullptr;
    if (!h) h = h_.db;
    if (!h) fail("the log's flush failed: the file cannot be opened", sqlstate::kCannotConnect);
    sqlite3_file* log = nullptr;
    int rc = sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (rc == SQLITE_OK) rc = log && log->pMethods ? log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) : SQLITE_IOERR_FSYNC;
    if (rc != SQLITE_OK) fail("the log's flush failed: " + std::string(sqlite3_errstr(rc)), SqlStateOf(rc, ""));
}

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::close() {
    unflushedCommit_ = 0;
    returnWriter();
    closeHandle();
    open_ = false;
    onTransactionEnd();
}

void SqliteConnection::onTransactionStart(bool) {
    // Every transaction here is one that writes (reads need none under WAL).
    writers_->lock();
    holdingWriters_ = true;
    try {
        requireWritable();
        borrowWriter();
    } catch (...) {
        returnWriter();
        holdingWriters_ = false;
        writers_->unlock();
        throw;
    }
}

void SqliteConnection::onTransactionEnd() {
    if (!holdingWriters_) return;
    returnWriter();
    holdingWriters_ = false;
    writers_->unlock();
    flushCommitted();
}

void SqliteConnection::raise(int rc) {
    std::string msg = sqlite3_errmsg(h_.db);
    fail(msg, SqlStateOf(rc, msg));
}

std::int64_t SqliteConnection::doExecute(const std::string& sql, const std::vector<Variant>* params) {
    ready();
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    std::int64_t changed = 0;
    while (tail < end) {
        Prepared p = prepare(tail, end);
        tail = p.tail;
        sqlite3_stmt* raw = p.stmt;
        if (!raw) continue;  // blanks or a comment only
        if (params) Bind(raw, *params);
        if (!sqlite3_stmt_readonly(raw)) countWrite();
        p.queueIfWriting(h_.db, *writers_);
        if (p.turn) requireWritable();
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        noteCommit(rc == SQLITE_DONE);
        if (rc != SQLITE_DONE) raise(rc);
        changed = sqlite3_changes64(h_.db);
        p.leaveQueue();
        flushCommitted();
        if (params) break;  // a bound statement is one statement
    }
    return changed;
}

ResultTable SqliteConnection::doQuery(const std::string& sql, const std::vector<Variant>* params) {
    ready();
    Prepared p = prepare(sql.c_str(), sql.c_str() + sql.size());
    sqlite3_stmt* raw = p.stmt;
    if (!raw) return {};
    if (params) Bind(raw, *params);
    if (!sqlite3_stmt_readonly(raw)) countWrite();
    p.queueIfWriting(h_.db, *writers_);
    if (p.turn) requireWritable();
    int rc;
    ResultTable rs;
    rs.columns = ColumnsOf(raw);
    int n = static_cast<int>(rs.columns.size());
    rs.rows.reset(static_cast<std::size_t>(n));
    try {
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            auto& out = rs.rows.beginRow();
            for (int i = 0; i < n; ++i) AppendCell(out, raw, i, rs.columns[i].kind);
            rs.rows.endRow();
        }
    } catch (const MoneyOverflow&) {
        fail("Numeric value out of range for an amount", "22003");
    } catch (const std::invalid_argument& e) {
        fail(e.what(), "22018");
    }
    noteCommit(rc == SQLITE_DONE);
    if (rc != SQLITE_DONE) raise(rc);
    p.leaveQueue();
    flushCommitted();
    return rs;
}

std::vector<ColumnInfo> SqliteConnection::doDescribe(const std::string& sql) {
    ready();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(h_.db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) raise(rc);
    Stmt st(raw);
    return raw ? ColumnsOf(raw) : std::vector<ColumnInfo>{};
}

std::vector<ColumnInfo> SqliteConnection::doEachRow(const std::string& sql, const RowVisitor& onRow) {
    ready();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(h_.db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) raise(rc);
    if (!raw) return {};
    Stmt st(raw);
    std::vector<ColumnInfo> columns = ColumnsOf(raw);
    int n = static_cast<int>(columns.size());
    std::vector<Variant> cells;
    cells.reserve(columns.size());
    try {
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            cells.clear();
            for (int i = 0; i < n; ++i) AppendCell(cells, raw, i, columns[i].kind);
            if (!onRow(cells)) return columns;
        }
    } catch (const MoneyOverflow&) {
        fail("Numeric value out of range for an amount", "22003");
    } catch (const std::invalid_argument& e) {
        fail(e.what(), "22018");
    }
    if (rc != SQLITE_DONE) raise(rc);
    return columns;
}

void SqliteConnection::doCommit() {
    if (!h_.db) fail("The database file's connection was closed during a transaction", sqlstate::kConnectionLost);
    int rc = sqlite3_exec(h_.db, "COMMIT", nullptr, nullptr, nullptr);
    noteCommit(rc == SQLITE_OK);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(h_.db);
        if (!sqlite3_get_autocommit(h_.db)) sqlite3_exec(h_.db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("The transaction was not committed: " + msg, SqlStateOf(rc, msg));
    }
}

std::vector<std::string> SqliteConnection::tables() {
    auto rs = query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::vector<std::string> SqliteConnection::columns(const std::string& table) {
    auto rs = query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {Variant(table)});
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::vector<std::string> SqliteConnection::primaryKey(const std::string& table) {
    auto rs = query("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {Variant(table)});
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::unique_ptr<Connection> Connection::openSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace db
