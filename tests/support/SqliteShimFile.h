#pragma once
// A file of a test's SQLite file layer that stands between the engine and the real file: its
// own record starts with these two members, and the real file's space follows it.
#include <sqlite3.h>

namespace testsupport {

struct ShimFileHead {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* RealFile(sqlite3_file* f) { return reinterpret_cast<ShimFileHead*>(f)->real; }

// Methods that pass every call straight to the real file; the layer then replaces those it
// watches.
inline sqlite3_io_methods ForwardingMethods(const sqlite3_io_methods& real) {
    sqlite3_io_methods m = real;
#define TORVANE_FORWARD(member) \
    m.member = [](sqlite3_file* f, auto... a) { return RealFile(f)->pMethods->member(RealFile(f), a...); }
    TORVANE_FORWARD(xClose);
    TORVANE_FORWARD(xRead);
    TORVANE_FORWARD(xWrite);
    TORVANE_FORWARD(xTruncate);
    TORVANE_FORWARD(xSync);
    TORVANE_FORWARD(xFileSize);
    TORVANE_FORWARD(xLock);
    TORVANE_FORWARD(xUnlock);
    TORVANE_FORWARD(xCheckReservedLock);
    TORVANE_FORWARD(xFileControl);
    TORVANE_FORWARD(xSectorSize);
    TORVANE_FORWARD(xDeviceCharacteristics);
    TORVANE_FORWARD(xShmMap);
    TORVANE_FORWARD(xShmLock);
    TORVANE_FORWARD(xShmUnmap);
    TORVANE_FORWARD(xFetch);
    TORVANE_FORWARD(xUnfetch);
#undef TORVANE_FORWARD
    m.xShmBarrier = [](sqlite3_file* f) { RealFile(f)->pMethods->xShmBarrier(RealFile(f)); };
    return m;
}

}  // namespace testsupport
