#pragma once
// Saves that must be whole. run() takes the numbering lock and begins the transaction, runs
// the work and commits, checking that the commit really committed. Any exception, os::EAbort
// included, rolls back and passes on. The numbering lock is the engine's write lock: on
// SQLite the file's writers queue in turn (WriteQueue) and BEGIN IMMEDIATE holds the write
// lock from the start; on PostgreSQL a transaction-level advisory lock, so that several
// server processes on one database draw distinct numbers too. Nothing that only reads
// waits for it.
// numbered() draws a number of one series (the bills, the orders): on PostgreSQL it takes that
// series' own lock instead of the one numbering lock, so that a new bill waits only for another
// new bill and not for every payment; numbers stay without gaps. Taken inside run(), it is
// taken after the numbering lock (never the other way round).
// whole() is the same without the numbering lock, for work that draws no number and locks
// the rows it reads before it writes them back (SELECT ... FOR UPDATE on PostgreSQL; on
// SQLite the write lock covers every row): saves of other records go on meanwhile.
// post() runs a dataset's Post (its Before and After events and every statement they run)
// that way, and on failure puts the dataset back in its state and buffer before the Post;
// a commit that is stored although its flush to disk failed (sqlstate::kCommittedNotFlushed)
// is no failure of the save: the dataset keeps its saved state, and the error passes on.
// A connection that died during the work (a server restart) rolls the whole save back; one
// that died at the COMMIT itself may have stored it (sqlstate::kCommitOutcomeUnknown): the
// dataset keeps its saved state as after a flush failure, and reading again tells what is
// stored.
// Inside an enclosing scope on the same connection a savepoint stands in for the transaction.
#include <functional>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

namespace db {

class PostScope {
public:
    static void run(Connection& c, const std::function<void()>& work);
    static void numbered(Connection& c, const std::string& series, const std::function<void()>& work);
    static void whole(Connection& c, const std::function<void()>& work);
    // Inside whole(): locks the row of Table whose integer Key is Id until the transaction
    // ends (PostgreSQL; on SQLite the write lock already covers it). Answers whether the row
    // exists.
    static bool lockRow(Connection& c, const std::string& table, const std::string& key, int id);
    static void post(DataSet& ds);

private:
    static void scope(Connection& c, const std::function<void()>& work, bool numbering,
                      const std::string* series = nullptr);
};

}  // namespace db
