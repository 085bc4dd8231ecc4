#pragma once
// Threads that run request handlers. The pool keeps `least` threads and grows, up to `most`,
// when work waits and no thread is free; a thread above `least` that found nothing to do for
// a while goes. With `eager` off, work waits for a busy thread as long as the busy ones keep
// finishing work (a burst of heavy work runs a few at a time instead of all at once and
// all slowly), and the pool grows only when nothing finished for a while (every thread waits
// on something else: a question to its user, a lock). A thread that says it waits on a person
// (AwayScope) does not count among the `least`: the pool keeps that many for its other work
// beside the threads away, within `most`.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

struct WorkerPoolOptions {
    size_t least = 1, most = 1;
    bool eager = true;
    std::chrono::milliseconds linger = std::chrono::seconds(30);
    // Above 0 lowers the threads' share of the processor against the process's other
    // threads (the kernel's nice value, per thread).
    int niceness = 0;
};

// Asks the kernel for this time slice for the calling thread (zero: the kernel's default),
// keeping its nice value. Kernels before Linux 6.12 refuse and nothing changes. A thread made
// by this one inherits its slice.
void SetThreadSlice(std::chrono::nanoseconds slice);
// The calling thread's slice as the kernel keeps it (zero where it keeps none).
std::chrono::nanoseconds ThreadSlice();

class WorkerPool {
public:
    explicit WorkerPool(WorkerPoolOptions options);
    ~WorkerPool();  // runs what was queued, then joins every thread
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::function<void()> work);
    size_t Threads() const;

    // Held by a thread of a pool while it waits on a person (a question to its user): the pool
    // starts a thread in its place when work waits. Does nothing on any other thread.
    class AwayScope {
    public:
        AwayScope();
        ~AwayScope();
        AwayScope(const AwayScope&) = delete;
        AwayScope& operator=(const AwayScope&) = delete;

    private:
        WorkerPool* pool_;
    };

private:
    void Loop();
    void Watch();        // grows the pool: an eager one when work finds no free thread, else one whose threads all wait
    // Under mu_: whether work waits, no thread is free and the pool grows at once; by how many
    // threads; the threads not away.
    bool Short() const;
    size_t Wanted() const;
    size_t Working() const;
    void StartThreads(std::unique_lock<std::mutex>& lock, size_t count);  // holding mu_ before and after

    const size_t least_, most_;
    const bool eager_;
    const std::chrono::milliseconds linger_;
    const int niceness_;
    std::chrono::steady_clock::time_point lastFinish_ = std::chrono::steady_clock::now();
    std::thread watcher_;
    mutable std::mutex mu_;
    std::condition_variable cv_, watchCv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> gone_;          // threads that left, to be joined
    size_t live_ = 0, idle_ = 0, starting_ = 0;  // starting: made, not yet waiting for work
    size_t away_ = 0;                            // threads waiting on a person (AwayScope)
    bool stopping_ = false;
};

}  // namespace web
