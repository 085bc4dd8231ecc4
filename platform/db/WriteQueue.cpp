/*
 * Serializes the writers of one database file and batches their log flushes. ForFile gives all
 * callers of one file a shared queue. lock and unlock give it a reentrant, first-come owner,
 * committed numbers commits, and makeDurable flushes once for all commits numbered so far. A
 * failed flush or failed aside work stops the file until recover's check passes. Where both
 * mutexes are held, flushMutex_ is taken before m_.
 */
#include "platform/db/WriteQueue.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace db {

std::shared_ptr<WriteQueue> WriteQueue::ForFile(const std::string& Path) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<WriteQueue>> registry;
    std::error_code ec;
    // A canonical key lets two spellings of one file share a queue; an unresolvable path keys as
    // given.
    std::string key = std::filesystem::weakly_canonical(Path, ec).string();
    if (ec || key.empty()) key = Path;
    std::lock_guard<std::mutex> lock(registryMutex);
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });  // files no longer open
    std::shared_ptr<WriteQueue> queue = registry[key].lock();
    if (!queue) {
        queue = std::make_shared<WriteQueue>();
        registry[key] = queue;
    }
    return queue;
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard<std::mutex> lock(asideMutex_);
        asideStop_ = true;
    }
    asideWake_.notify_all();
    if (asideThread_.joinable()) asideThread_.join();
}

// One slot: work not yet picked up is replaced by newer work. The thread starts at the first call.
void WriteQueue::aside(std::function<bool()> work) {
    std::lock_guard<std::mutex> lock(asideMutex_);
    if (asideStop_) return;
    asideWork_ = std::move(work);
    if (asideThread_.joinable()) {
        asideWake_.notify_one();
        return;
    }
    asideThread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(asideMutex_);
        for (;;) {
            asideWake_.wait(lock, [this] { return asideStop_ || asideWork_; });
            if (asideStop_) return;
            auto work = std::move(asideWork_);
            asideWork_ = nullptr;
            lock.unlock();
            // Runs unlocked so a hand-off is not blocked; a false result marks the file failed
            // under flushMutex_, which guards failedAt_.
            const bool ok = work();
            work = nullptr;
            if (!ok) {
                std::lock_guard<std::mutex> flush(flushMutex_);
                markFailed();
            }
            lock.lock();
        }
    });
}

void WriteQueue::lock() {
    std::unique_lock<std::mutex> lock(m_);
    const std::thread::id me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return;
    }
    // A newcomer takes the queue directly only when it is free and nobody waits.
    if (depth_ == 0 && line_.empty()) {
        owner_ = me;
        depth_ = 1;
        return;
    }
    Waiter waiter;
    waiter.who = me;
    line_.push_back(&waiter);
    waiter.wake.wait(lock, [&] { return waiter.granted; });  // unlock() made this thread the owner
}

void WriteQueue::unlock() {
    std::lock_guard<std::mutex> lock(m_);
    if (--depth_ > 0) return;
    owner_ = std::thread::id();
    if (line_.empty()) return;
    Waiter* next = line_.front();
    line_.pop_front();
    // The owner is set here, before the next writer runs, so that no newcomer slips in between.
    owner_ = next->who;
    depth_ = 1;
    next->granted = true;
    next->wake.notify_one();
}

std::uint64_t WriteQueue::committed() {
    std::lock_guard<std::mutex> lock(m_);
    return ++lastCommit_;
}

namespace {
std::atomic<long long> recoveryDelayMs{60000};
}

void WriteQueue::SetRecoveryDelay(std::chrono::milliseconds delay) { recoveryDelayMs = delay.count(); }

void WriteQueue::markFailed() {
    // Only the first failure stamps failedAt_, so the delay counts from it.
    if (!failed_.exchange(true)) failedAt_ = std::chrono::steady_clock::now();
}

bool WriteQueue::recoveryDue() const {
    if (!failed_) return false;
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(flushMutex_));
    return std::chrono::steady_clock::now() - failedAt_ >= std::chrono::milliseconds(recoveryDelayMs.load());
}

bool WriteQueue::recover(const std::function<bool()>& check) {
    if (!failed_ || !recoveryDue()) return !failed_;
    if (!check()) {
        std::lock_guard<std::mutex> lock(flushMutex_);
        failedAt_ = std::chrono::steady_clock::now();  // the next try after another delay
        return false;
    }
    std::lock_guard<std::mutex> lock(flushMutex_);
    std::lock_guard<std::mutex> queue(m_);
    durable_ = lastCommit_;  // the check flushed the file: what it holds is on disk now
    ++generation_;
    failed_ = false;
    return true;
}

// A writer finding no flush running flushes for every numbered commit: with 5 to 7 numbered, the
// writer of 5 snapshots upTo 7, and the writers of 6 and 7 then return without flushing. A commit
// numbered meanwhile loops again.
void WriteQueue::makeDurable(std::uint64_t commit, const std::function<void()>& flush) {
    std::unique_lock<std::mutex> lock(flushMutex_);
    while (durable_ < commit) {
        if (failed_) throw FlushFailed();
        if (flushing_) {
            flushed_.wait(lock);
            continue;
        }
        flushing_ = true;
        std::uint64_t upTo;
        {
            std::lock_guard<std::mutex> queue(m_);
            upTo = lastCommit_;  // each of these finished writing its commit before it was numbered
        }
        lock.unlock();
        try {
            flush();
        } catch (...) {
            lock.lock();
            // Woken waiters see failed_ and throw FlushFailed instead of flushing.
            markFailed();
            flushing_ = false;
            flushed_.notify_all();
            throw;
        }
        lock.lock();
        flushing_ = false;
        durable_ = std::max(durable_, upTo);
        flushed_.notify_all();
    }
}

}  // namespace db
