/*
 * Works out how many connections this process may hold, from the server's own counts.
 * AskServerSlots runs one catalog query, passing the backend ids of this process's other
 * connections so they are left out of the counts, and reads its single row into ServerSlots.
 * AllowedConnections turns those numbers into a limit.
 */
#include "platform/db/PgAllowance.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/db/PgQuestion.h"

namespace db::pgpool {

long long AllowedConnections(const ServerSlots& s) {
    // For example, 100 usable slots give a margin of 12, while 10 give max(2, 1) = 2.
    const long long margin = std::max(2LL, s.usable / 8);
    long long most = s.usable - s.othersOnServer - margin;
    if (!s.superuser) {
        // A limit of -1 means none and is skipped.
        if (s.loginLimit >= 0) most = std::min(most, s.loginLimit - s.othersOfLogin);
        if (s.databaseLimit >= 0) most = std::min(most, s.databaseLimit - s.othersOnDatabase);
    }
    // At least 1 even when others already fill the slots: a login limit of 5 with 7 others held
    // gives -2, then 1.
    return std::max(1LL, most);
}

std::optional<ServerSlots> AskServerSlots(PGconn* conn, const std::vector<int>& own, std::chrono::milliseconds limit,
                                          bool& silent) {
    // An array literal such as {101,102}; with no own ids it is {}, which leaves no row out.
    std::string pids = "{";
    for (int pid : own) pids += (pids.size() > 1 ? "," : "") + std::to_string(pid);
    pids += "}";
    // Another login's rows show no backend type unless this one may read every statistic: a
    // row with a database is then counted as a client's (an autovacuum worker at worst).
    static const char* const kSql =
        "WITH a AS (SELECT datid, usesysid FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
        "AND pid <> ALL ($1::int[]) AND (backend_type = 'client backend' OR "
        "(backend_type IS NULL AND datid IS NOT NULL))) "
        "SELECT current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int "
        "- coalesce(current_setting('reserved_connections', true)::int, 0), "
        "(SELECT count(*) FROM a), r.rolsuper, r.rolconnlimit, "
        "(SELECT count(*) FROM a WHERE a.usesysid = r.oid), d.datconnlimit, "
        "(SELECT count(*) FROM a WHERE a.datid = d.oid) "
        "FROM pg_roles r, pg_database d WHERE r.rolname = current_user AND d.datname = current_database()";
    const char* values[] = {pids.c_str()};
    PGresult* r = ExecWithin(conn, kSql, 1, values, limit, silent);
    std::optional<ServerSlots> out;
    // A missing role or database, an error or no answer within the limit yields nothing.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        auto number = [&](int col) { return std::strtoll(PQgetvalue(r, 0, col), nullptr, 10); };
        ServerSlots s;
        s.usable = number(0);
        s.othersOnServer = number(1);
        // The text form of a true boolean begins with 't'.
        s.superuser = PQgetvalue(r, 0, 2)[0] == 't';
        s.loginLimit = number(3);
        s.othersOfLogin = number(4);
        s.databaseLimit = number(5);
        s.othersOnDatabase = number(6);
        out = s;
    }
    PQclear(r);
    return out;
}

}  // namespace db::pgpool
