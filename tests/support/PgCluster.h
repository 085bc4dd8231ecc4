#pragma once
// A PostgreSQL cluster of a test's own, started with scripts/pg-throwaway.sh on loopback and
// stopped when the object goes: for tests that need the whole cluster's limits (a small
// max_connections) without touching the shared one. While it lives, TORVANE_TEST_PG points at
// it, so PgTestDatabase and the server fixtures use it; the old value comes back after.
#include <optional>
#include <string>

namespace testsupport {

class PgCluster {
public:
    explicit PgCluster(int maxConnections);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Whether it runs; when not, why (no server binaries, a failed start).
    bool running() const { return !conninfo_.empty(); }
    const std::string& failure() const { return failure_; }
    // A superuser's libpq connection string on the maintenance database.
    const std::string& conninfo() const { return conninfo_; }

private:
    std::string dir_, conninfo_, failure_;
    std::optional<std::string> previous_;
};

}  // namespace testsupport
