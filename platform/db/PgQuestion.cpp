/*
 * Sends a parameterized statement without blocking, then polls the connection's socket until libpq
 * has the whole answer or the limit passes, and drains every result, keeping the last.
 */
#include "platform/db/PgQuestion.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace db::pgpool {

PGresult* ExecWithin(PGconn* conn, const char* sql, int nParams, const char* const* values,
                     std::chrono::milliseconds limit, bool& silent) {
    using Clock = std::chrono::steady_clock;
    silent = false;
    if (!PQsendQueryParams(conn, sql, nParams, nullptr, values, nullptr, nullptr, 0)) return nullptr;
    const Clock::time_point deadline = Clock::now() + limit;
    while (PQisBusy(conn)) {
        // Rounded up, so that a fraction of a millisecond left still gets one short poll instead
        // of giving up at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            silent = true;
            return nullptr;
        }
        pollfd p{PQsocket(conn), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && !PQconsumeInput(conn)) break;  // the connection died: its result says so
    }
    PGresult* last = nullptr;
    // Every earlier result is freed here; the one returned is the caller's to PQclear.
    while (PGresult* r = PQgetResult(conn)) {
        PQclear(last);
        last = r;
    }
    return last;
}

}  // namespace db::pgpool
