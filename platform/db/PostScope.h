#pragma once
// Saves that must be whole. run() takes the numbering lock (a process-wide mutex, plus a
// transaction-level advisory lock on PostgreSQL so that several server processes on one
// database draw distinct numbers), begins the transaction (BEGIN IMMEDIATE on SQLite, so
// the write lock is held from the start), runs the work and commits, checking that the
// commit really committed. Any exception, os::EAbort included, rolls back and passes on.
// post() runs a dataset's Post (its Before and After events and every statement they run)
// that way, and on failure puts the dataset back in its state and buffer before the Post.
// Inside an enclosing scope on the same connection a savepoint stands in for the transaction.
#include <functional>
#include <mutex>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

namespace db {

class PostScope {
public:
    static std::recursive_mutex& numberingMutex();
    static void run(Connection& c, const std::function<void()>& work);
    static void post(DataSet& ds);
};

}  // namespace db
