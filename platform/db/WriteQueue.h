#pragma once
// The writers of one SQLite file queue here, first come first served, before they ask the
// engine for its single write lock: a transaction from before BEGIN to its end, an
// autocommit write for its one statement. Without it a waiting writer polls with the busy
// handler's growing sleeps and may starve while others take turns. The thread holding the
// queue may enter it again (a statement on a second connection of the same session).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace db {

// A commit that a failed flush was to cover, or that waited for a flush after one failed.
struct FlushFailed : std::runtime_error {
    FlushFailed() : std::runtime_error("an earlier flush of the database file failed") {}
};

class WriteQueue {
public:
    // The queue of the database file at Path (one per file in the process).
    static std::shared_ptr<WriteQueue> ForFile(const std::string& Path);

    void lock();
    void unlock();

    // Group commit. A writer's commit is written to the log under its turn but flushed to disk
    // after it: committed() (called while holding the queue, right after the commit) numbers
    // it; makeDurable() (after leaving the queue) returns once a flush that began after that
    // commit has ended. One writer at a time flushes, with its own handle of the log (a flush
    // covers every write made to the file before it began); the ones that committed meanwhile
    // wait for it and the next flush, instead of each holding the lock through one of its own.
    // A flush that fails throws from the writer that ran it, and from every writer whose
    // commit it was to cover or that waits later: once a flush failed, no later flush vouches
    // for what the kernel may have dropped.
    std::uint64_t committed();
    void makeDurable(std::uint64_t commit, const std::function<void()>& flush);

    // Fail-stop after a failed flush: the file takes no writes (its users ask writable() once
    // they hold the queue) until a check of the file, made while holding the queue, succeeds
    // (recover). The check is tried no sooner than RecoveryDelay after the failure. Each
    // successful check starts a new generation: connections opened before it open again.
    bool writable() const { return !failed_.load(); }
    bool recoveryDue() const;
    bool recover(const std::function<bool()>& check);
    std::uint64_t generation() const { return generation_.load(); }
    static void SetRecoveryDelay(std::chrono::milliseconds delay);

    // Work kept out of every writer's turn (the log's checkpoint, which flushes the file twice)
    // runs on the queue's own thread; asking while it is pending asks once. Work that returns
    // false failed to flush: the file stops as after a failed commit flush. The work must not
    // hold the queue itself (it outlives no writer: the queue's end waits for it).
    void aside(std::function<bool()> work);

    WriteQueue() = default;
    ~WriteQueue();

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

    std::uint64_t lastCommit_ = 0;  // under m_

    std::mutex flushMutex_;
    std::condition_variable flushed_;
    bool flushing_ = false;
    std::uint64_t durable_ = 0;  // every commit up to this one is on disk

    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> generation_{0};
    std::chrono::steady_clock::time_point failedAt_;  // under flushMutex_
    void markFailed();                                // under flushMutex_

    std::mutex asideMutex_;
    std::condition_variable asideWake_;
    std::function<bool()> asideWork_;
    bool asideStop_ = false;
    std::thread asideThread_;
};

}  // namespace db
