/*
 * Holds one process-wide logger behind a mutex, falling back to standard error.
 */
#include "platform/web/ErrorLog.h"

#include <cstdio>
#include <mutex>

namespace web {
namespace {
std::mutex g_mutex;
ErrorLogger g_logger;
}  // namespace

void SetErrorLogger(ErrorLogger logger) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logger = std::move(logger);
}

void LogError(const std::string& line) {
    ErrorLogger l;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The logger is copied under the lock and called outside it, so a slow logger, or one that
        // calls SetErrorLogger, does not block or deadlock.
        l = g_logger;
    }
    if (l) {
        try {
            l(line);
            return;
        } catch (...) {
        }
    }
    // Also reached when the logger throws, so the line still gets written.
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace web
