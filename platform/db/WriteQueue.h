#pragma once
// The writers of one SQLite file queue here, first come first served, before they ask the
// engine for its single write lock: a transaction from before BEGIN to its end, an
// autocommit write for its one statement. Without it a waiting writer polls with the busy
// handler's growing sleeps and may starve while others take turns. The thread holding the
// queue may enter it again (a statement on a second connection of the same session).
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace db {

class WriteQueue {
public:
    // The queue of the database file at Path (one per file in the process).
    static std::shared_ptr<WriteQueue> ForFile(const std::string& Path);

    void lock();
    void unlock();

private:
    std::mutex m_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0, serving_ = 0;
    std::thread::id owner_;
    int depth_ = 0;
};

}  // namespace db
