/*
 * Starts a private PostgreSQL cluster by running the throwaway script and reading the shell export
 * lines it prints, then points TORVANE_TEST_PG at it for the object's life. The destructor puts
 * the variable back first, then asks the script to stop the server.
 */
#include "tests/support/PgCluster.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

// The value of `export NAME='value'` in the script's output.
std::string Exported(const std::string& out, const std::string& name) {
    // For example, out holding "export X='abc'" with name X gives "abc"; a missing name or a
    // missing closing quote gives "".
    const std::string head = "export " + name + "='";
    const size_t at = out.find(head);
    if (at == std::string::npos) return {};
    const size_t from = at + head.size();
    const size_t to = out.find('\'', from);
    return to == std::string::npos ? std::string() : out.substr(from, to - from);
}

std::string Script() { return (SourceDir() / "scripts" / "pg-throwaway.sh").string(); }

}  // namespace

PgCluster::PgCluster(int maxConnections) {
    const std::string command = "TORVANE_PG_MAX_CONNECTIONS=" + std::to_string(maxConnections) +
                                " TORVANE_PG_PORT= bash '" + Script() + "' start";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    dir_ = Exported(out, "TORVANE_PG_DIR");
    conninfo_ = Exported(out, "TORVANE_TEST_PG");
    // Without a connection string the object stays not running, and the script's whole output
    // becomes the failure text.
    if (conninfo_.empty()) {
        failure_ = out.empty() ? "the cluster did not start" : out;
        return;
    }
    // The earlier value, if any, is kept so that the destructor can restore it.
    if (const char* v = std::getenv("TORVANE_TEST_PG")) previous_ = v;
    ::setenv("TORVANE_TEST_PG", conninfo_.c_str(), 1);
}

PgCluster::~PgCluster() {
    // The variable is touched only when the constructor set it, which happens only when conninfo_
    // is not empty.
    if (previous_) ::setenv("TORVANE_TEST_PG", previous_->c_str(), 1);
    else if (!conninfo_.empty()) ::unsetenv("TORVANE_TEST_PG");
    // dir_ can be set even when no connection string came, so a half-started cluster is still
    // stopped.
    if (dir_.empty()) return;
    const int stopped = std::system(("bash '" + Script() + "' stop '" + dir_ + "'").c_str());
    (void)stopped;  // the script removes the folder whatever the server answered
}

}  // namespace testsupport
