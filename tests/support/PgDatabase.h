#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Whether the PostgreSQL tests can run: TORVANE_TEST_PG holds a libpq keyword/value
// connection string of a superuser on the maintenance database.
bool PgAvailable();

// A uniquely named PostgreSQL database created for one test and dropped afterwards,
// so tests run in parallel. Use TORVANE_PG_OR_SKIP() before constructing one.
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const std::string& name() const { return name_; }
    // Keyword/value pairs for PQconnectdbParams, pointing at this database.
    const std::vector<std::pair<std::string, std::string>>& params() const { return params_; }
    // The same as one libpq connection string (values quoted as libpq expects).
    std::string conninfo() const;
    // Server host and port, as they appear in the parameters ("" when not given).
    std::string param(const std::string& key) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> params_;
};

}  // namespace testsupport

#define TORVANE_PG_OR_SKIP()                                                             \
    do {                                                                                 \
        if (!::testsupport::PgAvailable()) GTEST_SKIP() << "TORVANE_TEST_PG is not set"; \
    } while (0)
