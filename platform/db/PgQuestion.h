#pragma once
// A question to the database server that waits for its answer a bounded time. A flow that went
// silent (the server's machine lost power, a router dropped it, a relay swallows what it is
// sent) answers nothing, and when something on the way acknowledged what was sent, neither the
// connection's keepalives nor its TCP user timeout see it gone. A question that is short by
// nature (the program's own settings, what the server allows) must not hold its user, nor
// those who wait for a connection meanwhile, that long. A question given up leaves its
// connection with a question under way: it is of no further use and is closed.
#include <libpq-fe.h>

#include <chrono>

namespace db::pgpool {

// The answer to `sql` (with text parameters) on `conn`, the last result if several; nullptr
// when it could not be sent or no answer came. `silent` tells the latter: no answer within
// `limit`.
PGresult* ExecWithin(PGconn* conn, const char* sql, int nParams, const char* const* values,
                     std::chrono::milliseconds limit, bool& silent);

}  // namespace db::pgpool
