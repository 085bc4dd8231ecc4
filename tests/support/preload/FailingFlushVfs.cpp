// Preloaded into a server started by a test (LD_PRELOAD), before its main(): the default SQLite
// file layer becomes one that passes everything to the real one, except that it can fail the
// flushes of a database file or of its log, as a failing disk does (EIO on fdatasync).
//
// The test arms it from outside through a trigger file named by TORVANE_FAIL_FLUSH_TRIGGER:
// the file holds "db N", "log N" or "any N" (which flushes, how many), and is put in place whole
// (written aside, then renamed). At the next flush of such a file the layer takes the file away
// and fails the next N flushes of that kind; each failed flush appends its kind to
// "<trigger>.failed", so the test knows when it came.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "tests/support/SqliteShimFile.h"

namespace {

enum class Kind { Other, Database, Log };

struct ShimFile {
    testsupport::ShimFileHead head;
    Kind kind;
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods shimMethods;
std::once_flag methodsMade;

std::mutex armMutex;
bool armedDatabase = false, armedLog = false;
int flushesToFail = 0;

// The trigger file's name (empty: never armed). Read at first use: the constructor below runs
// before the dynamic initialisation of this file's globals.
const std::string& Trigger() {
    static const std::string path =
        std::getenv("TORVANE_FAIL_FLUSH_TRIGGER") ? std::getenv("TORVANE_FAIL_FLUSH_TRIGGER") : "";
    return path;
}

// Whether this flush fails: takes a trigger that came, then counts the armed failures down.
bool FailsNow(Kind kind) {
    std::lock_guard<std::mutex> lock(armMutex);
    const std::string& trigger = Trigger();
    if (trigger.empty()) return false;
    if (::access(trigger.c_str(), F_OK) == 0) {
        std::ifstream in(trigger);
        std::string which;
        int count = 0;
        // A trigger read while it is still being written (empty, or cut short) is left for a
        // later flush: taking it away now would lose the arming.
        if (in >> which >> count && (which == "db" || which == "log" || which == "any")) {
            std::remove(trigger.c_str());
            armedDatabase = which == "db" || which == "any";
            armedLog = which == "log" || which == "any";
            flushesToFail = count;
        }
    }
    const bool armed = kind == Kind::Database ? armedDatabase : armedLog;
    if (!armed || flushesToFail <= 0) return false;
    --flushesToFail;
    std::ofstream(trigger + ".failed", std::ios::app) << (kind == Kind::Database ? "db" : "log") << "\n";
    return true;
}

int ShimSync(sqlite3_file* f, int flags) {
    const Kind kind = reinterpret_cast<ShimFile*>(f)->kind;
    if (kind != Kind::Other && FailsNow(kind)) return SQLITE_IOERR_FSYNC;
    return testsupport::RealFile(f)->pMethods->xSync(testsupport::RealFile(f), flags);
}

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    sqlite3_file* real = shim->head.real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->kind = flags & SQLITE_OPEN_MAIN_DB ? Kind::Database : flags & SQLITE_OPEN_WAL ? Kind::Log : Kind::Other;
    const int rc = realVfs->xOpen(realVfs, name, real, flags, outFlags);
    if (real->pMethods)
        std::call_once(methodsMade, [&] {
            shimMethods = testsupport::ForwardingMethods(*real->pMethods);
            shimMethods.xSync = ShimSync;
        });
    shim->head.base.pMethods = real->pMethods ? &shimMethods : nullptr;
    return rc;
}

__attribute__((constructor)) void RegisterFailingFlushVfs() {
    // As the server configures the library before its first use (memory statistics off).
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    realVfs = sqlite3_vfs_find(nullptr);
    if (!realVfs) return;
    static sqlite3_vfs shim;
    shim = *realVfs;
    shim.zName = "torvane-failing-flush";
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shim.xOpen = ShimOpen;
    sqlite3_vfs_register(&shim, 1);
}

}  // namespace
