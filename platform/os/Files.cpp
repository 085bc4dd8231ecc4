#include "platform/os/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace os {

namespace {

[[noreturn]] void Fail(int err, const std::string& what, const std::string& path) {
    throw std::system_error(err, std::generic_category(), what + " \"" + path + "\"");
}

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

    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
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
