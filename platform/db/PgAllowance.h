#pragma once
// How many connections the database server lets this process hold, asked on a connection of
// its own: the slots the cluster keeps for ordinary logins less those other clients hold and a
// margin for the clients still to come, and the login's and the database's own connection
// limits less what others hold of them. A process that fills the cluster keeps a report tool,
// a backup or another program's database out.
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <vector>

namespace db::pgpool {

struct ServerSlots {
    long long usable = 0;          // max_connections less the slots kept for superusers
    long long othersOnServer = 0;  // client connections of others (this process's left out)
    bool superuser = false;        // a superuser's login is held by neither limit below
    long long loginLimit = -1;     // the role's CONNECTION LIMIT (-1: none)
    long long othersOfLogin = 0;
    long long databaseLimit = -1;  // the database's CONNECTION LIMIT (-1: none)
    long long othersOnDatabase = 0;
};

// The connections this process may hold (at least the one it has): the cluster's share leaves
// a margin of an eighth of its usable slots, at least 2; the login's and the database's limits
// are kept to the last slot.
long long AllowedConnections(const ServerSlots& s);

// The slots as the server counts them now, asked on `conn`; `own` are the server process ids
// of this process's other connections. Nothing when the server does not say; `silent` when it
// did not answer within `limit` (the connection is then of no further use).
std::optional<ServerSlots> AskServerSlots(PGconn* conn, const std::vector<int>& own, std::chrono::milliseconds limit,
                                          bool& silent);

}  // namespace db::pgpool
