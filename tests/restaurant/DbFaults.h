#pragma once
// A session's database failing at a chosen moment: the first statement whose text begins with
// a given beginning (ignoring case), after a number of such statements, meets the fault (and
// as many such statements after it as asked: a database down for a while).
//   ConnectionDies: the connection dies there. On PostgreSQL the server ends the session's
//     backend (pg_terminate_backend from another connection) and the statement fails as it
//     then does; on SQLite the statement fails as a lost connection does.
//   Unreachable: the statement fails as when the server cannot be reached (stopped).
//   WritesStopped: the statement fails as writes do after a failed flush of the database file.
//   CommitNotFlushed: a COMMIT is stored, but reported as not flushed to disk.
//   CommitStoredConnectionDies: a COMMIT is stored and the connection dies before its answer
//     comes (PostgreSQL: the server ends the backend right after it committed).
//   LayerFails: the data layer itself fails there (a failure with no database state).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Variant.h"

namespace billtest {

enum class TFault { ConnectionDies, Unreachable, WritesStopped, CommitNotFlushed, CommitStoredConnectionDies, LayerFails };

class TDbFault {
public:
    // Admin reaches the same database on another connection (it ends the session's backend).
    TDbFault(db::Connection& Session, db::Connection& Admin) : session_(Session), admin_(Admin) {
        session_.setStatementRecorder([this](const std::string& sql) { Meet(sql); });
    }
    ~TDbFault() { session_.setStatementRecorder({}); }
    TDbFault(const TDbFault&) = delete;
    TDbFault& operator=(const TDbFault&) = delete;

    void Arm(TFault Kind, std::string Statement, int Skip = 0, int Times = 1) {
        kind_ = Kind;
        statement_ = db::LowerText(Statement);
        skip_ = Skip;
        times_ = Times;
        armed_ = true;
        fired_ = false;
    }
    void Disarm() { armed_ = false; }
    bool Fired() const { return fired_; }

private:
    void Meet(const std::string& sql) {
        const std::string text = db::LowerText(sql);
        if (!armed_ || text.compare(0, statement_.size(), statement_) != 0) return;
        // Any statement (an empty beginning) means any but the transaction's own bounds inside it,
        // which a failing engine ends with the transaction.
        if (statement_.empty())
            for (const char* own : {"begin", "savepoint", "release", "rollback"})
                if (text.rfind(own, 0) == 0) return;
        if (skip_-- > 0) return;
        armed_ = --times_ > 0;
        fired_ = true;
        if (kind_ == TFault::ConnectionDies && session_.engine() == db::Engine::Postgres) {
            EndBackend();
            return;  // the statement now meets the dead connection
        }
        const bool commit = text == "commit";
        if (kind_ == TFault::CommitStoredConnectionDies && commit && session_.engine() == db::Engine::Postgres) {
            session_.execute("COMMIT");
            EndBackend();
            return;  // the COMMIT now meets the dead connection
        }
        if (kind_ == TFault::CommitNotFlushed && commit) {
            session_.execute("COMMIT");
            throw db::DbError("The commit is stored but its flush failed", db::sqlstate::kCommittedNotFlushed);
        }
        // A commit that fails takes its transaction with it.
        if (commit) session_.execute("ROLLBACK");
        switch (kind_) {
            case TFault::ConnectionDies:
            case TFault::CommitStoredConnectionDies:
                throw db::DbError("The database file's connection was closed", db::sqlstate::kConnectionLost);
            case TFault::Unreachable:
                throw db::DbError("Cannot connect to the database server", db::sqlstate::kCannotConnect);
            case TFault::LayerFails: throw db::DbError("Cannot perform this operation on a closed dataset");
            case TFault::WritesStopped:
            case TFault::CommitNotFlushed:  // at another statement: the disk refuses it
                throw db::DbError("Writes are stopped after a failed flush", db::sqlstate::kWritesStopped);
        }
    }
    // Ends the session's backend and waits until the server has let it go.
    void EndBackend() {
        const std::string pid = session_.queryValue("SELECT pg_backend_pid()").toString();
        admin_.execute("SELECT pg_terminate_backend(" + pid + ")");
        for (int i = 0; i < 500; ++i) {
            if (admin_.queryValue("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid).toInt() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "backend " << pid << " was not ended";
    }

    db::Connection& session_;
    db::Connection& admin_;
    TFault kind_ = TFault::ConnectionDies;
    std::string statement_;
    int skip_ = 0;
    int times_ = 0;
    bool armed_ = false;
    bool fired_ = false;
};

}  // namespace billtest
