/*
 * Creates a database of its own for each test, through the superuser connection named by
 * TORVANE_TEST_PG, and drops it again in the destructor. The constructor copies each option set in
 * that connection string, except dbname, into params_ and adds the new name. params() and
 * conninfo() therefore reach the new database with the same server and login.
 */
#include "tests/support/PgDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>

namespace testsupport {
namespace {

const char* AdminConnInfo() {
    const char* v = std::getenv("TORVANE_TEST_PG");
    // An unset variable and an empty one both count as unavailable.
    return v && *v ? v : nullptr;
}

using PgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;

PgConn ConnectAdmin() {
    // The unique_ptr calls PQfinish on every path, including a failed connection that is then
    // thrown out.
    PgConn c(PQconnectdb(AdminConnInfo()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the test PostgreSQL: ") + PQerrorMessage(c.get()));
    return c;
}

void Exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    // Both command and row results count as success; any other status throws with the server's
    // message, after the result has been freed.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string err = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(sql + ": " + err);
}

std::string QuoteValue(const std::string& v) {
    std::string out = "'";
    for (char ch : v) {
        // Quotes and backslashes get a backslash inside single quotes. For example, O'Neil becomes
        // 'O\'Neil'.
        if (ch == '\'' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "'";
}

}  // namespace

bool PgAvailable() { return AdminConnInfo() != nullptr; }

PgTestDatabase::PgTestDatabase() {
    if (!PgAvailable()) throw std::runtime_error("TORVANE_TEST_PG is not set");
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id, a counter kept per process and a random part keep names apart across
    // parallel test processes, for example torvane_t_4242_0_123456. The name holds only letters,
    // digits and underscores, so it goes into SQL without quotes.
    name_ = "torvane_t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(rd() % 1000000);

    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(AdminConnInfo(), &err);
    if (!opts) {
        std::string msg = err ? err : "bad TORVANE_TEST_PG";
        PQfreemem(err);
        throw std::runtime_error(msg);
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        // Options without a value are skipped, and dbname is replaced by the new database's name.
        if (!o->val || std::string(o->keyword) == "dbname") continue;
        params_.emplace_back(o->keyword, o->val);
    }
    PQconninfoFree(opts);
    params_.emplace_back("dbname", name_);

    auto admin = ConnectAdmin();
    // The database is built from template0 with UTF8, so its encoding does not depend on
    // template1.
    Exec(admin.get(), "CREATE DATABASE " + name_ + " ENCODING 'UTF8' TEMPLATE template0");
}

PgTestDatabase::~PgTestDatabase() {
    try {
        auto admin = ConnectAdmin();
        Exec(admin.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // A database left behind disappears with the throwaway cluster.
    }
}

std::string PgTestDatabase::conninfo() const {
    std::string s;
    for (auto& [k, v] : params_) {
        if (!s.empty()) s += ' ';
        s += k + "=" + QuoteValue(v);
    }
    return s;
}

std::string PgTestDatabase::param(const std::string& key) const {
    for (auto& [k, v] : params_)
        if (k == key) return v;
    // A key that is absent gives "".
    return "";
}

}  // namespace testsupport
