/*
 * Raises the soft open-files limit to the hard one and describes the outcome, printing
 * RLIM_INFINITY as "unlimited".
 */
#include "platform/os/FileLimit.h"

#include <sys/resource.h>

namespace os {
namespace {
std::string Number(rlim_t v) { return v == RLIM_INFINITY ? std::string("unlimited") : std::to_string(v); }
}  // namespace

OpenFilesLimit RaiseOpenFilesLimit() {
    OpenFilesLimit out;
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) {
        out.ok = false;
        return out;
    }
    out.before = out.now = r.rlim_cur;
    out.hard = r.rlim_max;
    // Already at the hard limit: nothing to raise, and ok stays true.
    if (r.rlim_cur == r.rlim_max) return out;
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max;
    // On failure now keeps the value read, so the description reports the old limit as not raised.
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        out.ok = false;
        return out;
    }
    out.now = raised.rlim_cur;
    return out;
}

std::string DescribeOpenFilesLimit(const OpenFilesLimit& limit) {
    std::string hard = " (hard limit " + Number(limit.hard) + ")";
    if (!limit.ok) return "Open files: the limit " + Number(limit.before) + " could not be raised" + hard;
    if (limit.before == limit.now) return "Open files: " + Number(limit.now) + hard;
    return "Open files: " + Number(limit.before) + " raised to " + Number(limit.now) + hard;
}

}  // namespace os
