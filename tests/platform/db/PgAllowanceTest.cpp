// What the database server lets this process hold: the cluster's ordinary slots less what
// others hold and a margin for the clients still to come; a login's and a database's own
// limits to their last slot, except for a superuser; never less than the one connection held.
#include "platform/db/PgAllowance.h"

#include <gtest/gtest.h>

namespace {

using db::pgpool::ServerSlots;

struct Case {
    const char* what;
    ServerSlots slots;
    long long allowed;
};

TEST(PgAllowance, TheServersSlotsLessOthersAndAMargin) {
    const Case cases[] = {
        {"PostgreSQL's default of 100, nobody else", {97, 0}, 97 - 12},
        {"a cluster of 30 with 5 other clients", {27, 5}, 27 - 5 - 3},
        {"a tiny cluster keeps 2 free", {7, 1}, 4},
        {"a full cluster still leaves the one held", {27, 30}, 1},
        {"the login's limit, others holding 2 of it", {97, 2, false, 5, 2}, 3},
        {"the database's limit", {97, 2, false, -1, 0, 10, 1}, 9},
        {"a superuser is held by neither", {97, 2, true, 5, 2, 10, 1}, 97 - 2 - 12},
    };
    for (const Case& c : cases) EXPECT_EQ(db::pgpool::AllowedConnections(c.slots), c.allowed) << c.what;
}

}  // namespace
