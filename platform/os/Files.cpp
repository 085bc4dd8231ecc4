#include "platform/os/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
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

// The writer's process id of a name TempName made for `file` ("<file>.tmp-<pid>-<n>"), or 0.
pid_t WriterOf(const std::string& name, const std::string& file) {
    const std::string head = file + kTempMark;
    if (!name.starts_with(head)) return 0;
    const std::string rest = name.substr(head.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1))) return 0;
    const long long pid = std::stoll(rest.substr(0, dash));
    return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

// EPERM: the process exists but belongs to another user.
bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The names of the temporary files this process is writing now (each name is the process's
// own, its number taken once): one of its own id that is not among them is an earlier run's (a
// process of the same id, as in a container where the server is always process 1), or one
// whose removal failed.
struct Writing {
    std::mutex mu;
    std::set<std::string> names;
};
Writing& InFlight() {
    static Writing w;
    return w;
}
bool WritingNow(const std::string& temp) {
    std::lock_guard<std::mutex> lock(InFlight().mu);
    return InFlight().names.count(temp) > 0;
}
// Marks the temporary file as being written for its lifetime.
class TempInFlight {
public:
    explicit TempInFlight(std::string temp) : temp_(std::move(temp)) {
        std::lock_guard<std::mutex> lock(InFlight().mu);
        InFlight().names.insert(temp_);
    }
    ~TempInFlight() {
        std::lock_guard<std::mutex> lock(InFlight().mu);
        InFlight().names.erase(temp_);
    }
    TempInFlight(const TempInFlight&) = delete;
    TempInFlight& operator=(const TempInFlight&) = delete;

private:
    std::string temp_;
};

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

    // A name an earlier run of the same process id left behind is passed over.
    std::string temp;
    std::optional<TempInFlight> writing;
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        temp = TempName(path, ::getpid(), counter++);
        writing.emplace(std::filesystem::path(temp).filename().string());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || tries == 100)) Fail(errno, "cannot write", path);
    }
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

int RemoveAbandonedWrites(const std::string& folder, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    const pid_t self = ::getpid();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        pid_t writer = 0;
        for (const std::string& file : files)
            if ((writer = WriterOf(name, file))) break;
        std::error_code gone;
        if (!writer || !it->is_regular_file(gone)) continue;
        if (writer == self ? WritingNow(name) : Running(writer)) continue;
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
