#pragma once
// Threads that run request handlers. The pool keeps `least` threads and grows, up to `most`,
// whenever work arrives and no thread is free (a handler may wait long: a question to its
// user, a lock); a thread above `least` that found nothing to do for a while goes.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

class WorkerPool {
public:
    WorkerPool(size_t least, size_t most, std::chrono::milliseconds linger = std::chrono::seconds(30));
    ~WorkerPool();  // runs what was queued, then joins every thread
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::function<void()> work);
    size_t Threads() const;

private:
    void Loop();
    void StartThread();  // under mu_

    const size_t least_, most_;
    const std::chrono::milliseconds linger_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> gone_;  // threads that left, to be joined
    size_t live_ = 0, idle_ = 0;
    bool stopping_ = false;
};

}  // namespace web
