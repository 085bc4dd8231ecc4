#include "platform/db/PostScope.h"

#include <atomic>

namespace db {
namespace {

constexpr const char* kAdvisoryLock = "SELECT pg_advisory_xact_lock(7541203)";

}  // namespace

void PostScope::run(Connection& c, const std::function<void()>& work) {
    if (c.inTransaction()) {
        static std::atomic<int> seq{0};
        std::string sp = "post_scope_" + std::to_string(++seq);
        c.savepoint(sp);
        try {
            // A transaction begun elsewhere may not hold the numbering lock yet.
            if (c.engine() == Engine::Postgres) c.execute(kAdvisoryLock);
            work();
        } catch (...) {
            try {
                c.rollbackToSavepoint(sp);
                c.releaseSavepoint(sp);
            } catch (const DbError&) {
            }
            throw;
        }
        c.releaseSavepoint(sp);
        return;
    }
    c.begin(true);
    try {
        if (c.engine() == Engine::Postgres) c.execute(kAdvisoryLock);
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
    } catch (...) {
        ds.restoreState(*saved);
        throw;
    }
}

}  // namespace db
