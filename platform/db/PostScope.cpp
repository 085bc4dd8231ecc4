#include "platform/db/PostScope.h"

#include <cctype>
#include <cstdint>

namespace db {
namespace {

constexpr const char* kAdvisoryLock = "SELECT pg_advisory_xact_lock(7541203)";

// On SQLite the write lock BEGIN IMMEDIATE took is the numbering lock.
void takeNumberingLock(Connection& c) {
    if (c.engine() == Engine::Postgres) c.execute(kAdvisoryLock);
    c.setHoldsNumberingLock(true);
}

// A series' own lock: the numbering lock's key with the series' name hashed (FNV-1a) as the
// second key, so that every server process on the database agrees on it.
void takeSeriesLock(Connection& c, const std::string& series) {
    if (c.engine() != Engine::Postgres) return;  // BEGIN IMMEDIATE holds the file's write lock
    std::uint32_t h = 2166136261u;
    for (char ch : series) {
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)));
        h *= 16777619u;
    }
    c.execute("SELECT pg_advisory_xact_lock(7541203, " + std::to_string(static_cast<std::int32_t>(h)) + ")");
}

}  // namespace

void PostScope::numbered(Connection& c, const std::string& series, const std::function<void()>& work) {
    scope(c, work, false, &series);
}

void PostScope::run(Connection& c, const std::function<void()>& work) { scope(c, work, true); }

void PostScope::whole(Connection& c, const std::function<void()>& work) { scope(c, work, false); }

bool PostScope::lockRow(Connection& c, const std::string& table, const std::string& key, int id) {
    const std::string sql = "SELECT " + key + " FROM " + table + " WHERE " + key + " = " + std::to_string(id);
    return !c.query(c.engine() == Engine::Postgres ? sql + " FOR UPDATE" : sql).rows.empty();
}

void PostScope::scope(Connection& c, const std::function<void()>& work, bool numbering, const std::string* series) {
    if (c.inTransaction()) {
        // Named by its depth, so that the same texts come again and stay compiled.
        static thread_local int depth = 0;
        struct Nested {
            Nested() { ++depth; }
            ~Nested() { --depth; }
        } nested;
        const std::string sp = "post_scope_" + std::to_string(depth);
        c.savepoint(sp);
        const bool held = c.holdsNumberingLock();
        try {
            // A transaction begun elsewhere may not hold the numbering lock yet.
            if (numbering && !held) takeNumberingLock(c);
            if (series) takeSeriesLock(c, *series);
            work();
        } catch (...) {
            try {
                c.rollbackToSavepoint(sp);
                c.releaseSavepoint(sp);
            } catch (const DbError&) {
            }
            // A lock taken inside the savepoint went with it.
            if (numbering && !held) c.setHoldsNumberingLock(false);
            throw;
        }
        c.releaseSavepoint(sp);
        return;
    }
    c.begin(true);
    try {
        if (numbering) takeNumberingLock(c);
        if (series) takeSeriesLock(c, *series);
        work();
    } catch (...) {
        try {
            c.rollback();
        } catch (const DbError&) {
            // The original failure is what the caller needs to see.
        }
        throw;
    }
    c.commit();
}

void PostScope::post(DataSet& ds) {
    Connection* c = ds.connection();
    if (!c) {
        ds.post();
        return;
    }
    auto saved = ds.saveState();
    try {
        run(*c, [&] { ds.post(); });
    } catch (const DbError& e) {
        // Stored although the disk complained, or maybe stored when the connection went at the
        // COMMIT: the record is kept as saved, since saving it again could store it twice.
        if (!MayHaveCommitted(e.sqlState())) ds.restoreState(*saved);
        throw;
    } catch (...) {
        ds.restoreState(*saved);
        throw;
    }
}

}  // namespace db
