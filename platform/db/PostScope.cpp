#include "platform/db/PostScope.h"

#include <atomic>

namespace db {
namespace {

constexpr const char* kAdvisoryLock = "SELECT pg_advisory_xact_lock(7541203)";

}  // namespace

std::recursive_mutex& PostScope::numberingMutex() {
    static std::recursive_mutex m;
    return m;
}

void PostScope::run(Connection& c, const std::function<void()>& work) {
    std::lock_guard<std::recursive_mutex> lock(numberingMutex());
    if (c.inTransaction()) {
        static std::atomic<int> seq{0};
        std::string sp = "post_scope_" + std::to_string(++seq);
        c.savepoint(sp);
        try {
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
