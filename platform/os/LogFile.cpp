/*
 * Appends one line to a log file and keeps concurrent writers apart: threads of this process
 * through a mutex per path, other processes through an exclusive flock held during the single
 * write.
 */
#include "platform/os/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/os/Files.h"

namespace os {

namespace {

// Returns the mutex for one path, creating it on first use. The map is keyed by the path text
// exactly as given, and each mutex sits in its own heap block, so the returned reference stays
// valid after the map guard is released.
std::mutex& LockOf(const std::string& file) {
    static std::mutex mapMutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> guard(mapMutex);
    auto& slot = locks[file];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

}  // namespace

void AppendLogLine(const std::string& file, const std::string& text) {
    const std::string line = text + "\n";
    std::lock_guard<std::mutex> guard(LockOf(file));
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open log \"" + file + "\"");
    ::flock(fd, LOCK_EX);  // other processes appending to the same log
    int err = 0;
    if (!WriteAllBytes(fd, line.data(), line.size())) err = errno;
    // Closing also releases the flock. A close error is reported only when the write succeeded, so
    // the first error is the one thrown.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) throw std::system_error(err, std::generic_category(), "cannot write log \"" + file + "\"");
}

}  // namespace os
