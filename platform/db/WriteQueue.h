#pragma once
// The writers of one SQLite file queue here, first come first served, before they ask the
// engine for its single write lock: a transaction from before BEGIN to its end, an
// autocommit write for its one statement. Without it a waiting writer polls with the busy
// handler's growing sleeps and may starve while others take turns. The thread holding the
// queue may enter it again (a statement on a second connection of the same session).
#include <condition_variable>
#include <deque>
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
    // A writer waiting for its turn. The one leaving hands the turn to the first in line and
    // wakes that writer alone: with many writers queued, waking them all for one to go on
    // made every handover slower than most of the writes themselves.
    struct Waiter {
        std::thread::id who;
        std::condition_variable wake;
        bool granted = false;
    };

    std::mutex m_;
    std::deque<Waiter*> line_;
    std::thread::id owner_;
    int depth_ = 0;
};

}  // namespace db
