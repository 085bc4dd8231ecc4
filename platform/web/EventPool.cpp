/*
 * Runs submitted jobs on detached threads that share one queue, mutex and condition variable.
 * Submit starts a thread only when the idle workers cannot cover the queued jobs.
 */
#include "platform/web/EventPool.h"

#include <chrono>
#include <thread>

namespace web {
namespace {
constexpr size_t kKeepThreads = 8;
constexpr auto kIdleExit = std::chrono::seconds(30);
}  // namespace

EventPool& EventPool::Instance() {
    // Never destroyed: detached workers may still touch it while the process exits.
    static EventPool* pool = new EventPool();
    return *pool;
}

size_t EventPool::Threads() const {
    std::lock_guard<std::mutex> lock(mu_);
    return threads_;
}

void EventPool::Submit(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mu_);
    jobs_.push_back(std::move(job));
    // With two idle workers and two queued jobs, a notify is enough; a third queued job starts a
    // new thread.
    if (idle_ >= jobs_.size()) {
        lock.unlock();
        cv_.notify_one();
        return;
    }
    ++threads_;
    lock.unlock();
    std::thread([this] { Worker(); }).detach();
}

void EventPool::Worker() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        if (jobs_.empty()) {
            ++idle_;
            bool got = cv_.wait_for(lock, kIdleExit, [this] { return !jobs_.empty(); });
            --idle_;
            // On a 30-second timeout only threads beyond eight exit; the rest go on waiting.
            if (!got && threads_ > kKeepThreads) break;
            if (!got) continue;
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is released around the job so that submits and other workers can proceed while
        // it runs.
        lock.unlock();
        job();
        lock.lock();
    }
    --threads_;
}

}  // namespace web
