#pragma once
// Real failures of a save, made on the test database:
//   THeldWriteLock: another program holds the SQLite file's write lock (BEGIN IMMEDIATE on a
//     handle of its own, outside the process's queue of writers), and a session connection's
//     wait for it is shortened, so that its save meets "busy" at once.
//   TFullDatabase: the database cannot grow. On SQLite the file is packed and may not add a
//     page; on PostgreSQL a trigger on a table refuses the rows it names as a full disk does
//     (SQLSTATE disk_full).
// Each lasts until Clear() or its end.
#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/db/Connection.h"

namespace testsupport {

// Runs Work for each handle an SQLite connection writes with: its own (a write outside a
// transaction) and the one the file's writers share, lent to it for a transaction. A setting
// made on a handle stays with that handle.
inline void OnWritingHandles(db::Connection& C, const std::function<void()>& Work) {
    Work();
    C.begin(true);
    try {
        Work();
    } catch (...) {
        C.rollback();
        throw;
    }
    C.rollback();
}

// What ends a fault, run once: by Clear(), or at the fault's end, where a failure is let go.
// Declared last in a fault, so that it runs while the fault's other members still stand.
class TFaultEnd {
public:
    TFaultEnd() = default;
    ~TFaultEnd() {
        try {
            Run();
        } catch (const std::exception&) {
        }
    }
    TFaultEnd(const TFaultEnd&) = delete;
    TFaultEnd& operator=(const TFaultEnd&) = delete;

    void Set(std::function<void()> end) { end_ = std::move(end); }
    void Run() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }

private:
    std::function<void()> end_;
};

class THeldWriteLock {
public:
    explicit THeldWriteLock(db::Connection& Waiter, int WaitMs = 50) : waiter_(Waiter) {
        if (waiter_.engine() != db::Engine::Sqlite) throw std::logic_error("a held write lock is an SQLite fault");
        const std::string wait = waiter_.queryValue("PRAGMA busy_timeout").toString();
        SetWait(std::to_string(WaitMs));
        const std::string file = waiter_.query("PRAGMA database_list").rows[0][2].toString();
        const bool held = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
                          sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        end_.Set([this, wait] {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
            SetWait(wait);
        });
        if (!held) throw std::runtime_error("the write lock could not be taken");
    }

    void Clear() { end_.Run(); }

private:
    void SetWait(const std::string& ms) {
        OnWritingHandles(waiter_, [&] { waiter_.queryValue("PRAGMA busy_timeout = " + ms); });
    }

    db::Connection& waiter_;
    sqlite3* db_ = nullptr;
    TFaultEnd end_;
};

class TFullDatabase {
public:
    // Session is the connection that writes; Admin another one on the same database. On
    // PostgreSQL the Events (INSERT, UPDATE, DELETE) on the rows of Table for which Condition
    // holds are refused.
    TFullDatabase(db::Connection& Session, db::Connection& Admin, const std::string& Table,
                  const std::string& Condition = "true", const std::string& Events = "INSERT OR UPDATE")
        : session_(Session) {
        if (session_.engine() == db::Engine::Sqlite) {
            // Packed first, so that rows which grow need a page the file may not add.
            session_.execute("VACUUM");
            end_.Set([this] { SetLimit("1073741823"); });
            SetLimit(session_.queryValue("PRAGMA page_count").toString());
            return;
        }
        Admin.execute(
            "CREATE OR REPLACE FUNCTION torvane_test_no_space() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'could "
            "not extend file: No space left on device' USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql");
        Admin.execute("CREATE TRIGGER torvane_test_full_disk BEFORE " + Events + " ON " + Table +
                      " FOR EACH ROW WHEN (" + Condition + ") EXECUTE FUNCTION torvane_test_no_space()");
        end_.Set([&Admin, Table] { Admin.execute("DROP TRIGGER torvane_test_full_disk ON " + Table); });
    }

    void Clear() { end_.Run(); }

private:
    void SetLimit(const std::string& pages) {
        OnWritingHandles(session_, [&] { session_.queryValue("PRAGMA max_page_count = " + pages); });
    }

    db::Connection& session_;
    TFaultEnd end_;
};

}  // namespace testsupport
