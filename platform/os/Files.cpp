#include "platform/os/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace os {

namespace {

[[noreturn]] void Fail(int err, const std::string& what, const std::string& path) {
    throw std::system_error(err, std::generic_category(), what + " \"" + path + "\"");
}

constexpr const char* kTempMark = ".tmp-";

std::string TempName(const std::string& path, pid_t pid, unsigned n) {
    return path + kTempMark + std::to_string(pid) + "-" + std::to_string(n);
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The writer's process id of a name TempName made ("<file>.tmp-<pid>-<n>"), or 0.
pid_t WriterOf(const std::string& name) {
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string rest = name.substr(mark + std::char_traits<char>::length(kTempMark));
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1))) return 0;
    const long long pid = std::stoll(rest.substr(0, dash));
    return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

// EPERM: the process exists but belongs to another user.
bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool WriteAllBytes(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WriteFileAtomically(const std::string& path, const std::string& content, bool ownerOnly, FileFlush flush) {
    static std::atomic<unsigned> counter{0};
    mode_t mode = ownerOnly ? 0600 : 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode = ownerOnly ? 0600 : (st.st_mode & 07777);

    std::string temp = TempName(path, ::getpid(), counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) Fail(errno, "cannot write", path);
    int err = 0;
    if (!WriteAllBytes(fd, content.data(), content.size())) err = errno;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && flush == FileFlush::ToDisk && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        Fail(err, "cannot write", path);
    }
}

int RemoveAbandonedWrites(const std::string& folder) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t writer = WriterOf(it->path().filename().string());
        if (!writer || Running(writer) || !it->is_regular_file(ec)) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    content = buffer.str();
    return true;
}

}  // namespace os
