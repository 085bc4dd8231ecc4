#include "platform/web/WorkerPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace web {

namespace {
thread_local WorkerPool* t_pool = nullptr;  // the pool whose thread this is

// The kernel's sched_attr, which the C library does not declare.
struct SchedAttr {
    uint32_t size, policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
};
}  // namespace

void SetThreadSlice(std::chrono::nanoseconds slice) {
    SchedAttr attr{};
    attr.size = sizeof(attr);
    attr.policy = SCHED_OTHER;
    errno = 0;
    attr.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    if (errno != 0) return;
    attr.runtime = uint64_t(std::max<int64_t>(slice.count(), 0));
    [[maybe_unused]] long r = ::syscall(SYS_sched_setattr, 0, &attr, 0);
}

std::chrono::nanoseconds ThreadSlice() {
    SchedAttr attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) != 0) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(attr.runtime);
}

WorkerPool::WorkerPool(WorkerPoolOptions o)
    : least_(std::max<size_t>(o.least, 1)), most_(std::max(o.most, std::max<size_t>(o.least, 1))), eager_(o.eager),
      linger_(o.linger), niceness_(o.niceness) {
    std::unique_lock<std::mutex> lock(mu_);
    StartThreads(lock, least_);
    watcher_ = std::thread([this] { Watch(); });
}

size_t WorkerPool::Working() const { return live_ - away_; }

// An eager pool grows whenever work finds no free thread; any pool grows at once while fewer
// than `least` of its threads are left for work.
bool WorkerPool::Short() const {
    return idle_ + starting_ < queue_.size() && live_ < most_ && (eager_ || Working() < least_);
}

size_t WorkerPool::Wanted() const {
    const size_t wanted = std::min(queue_.size() - idle_ - starting_, most_ - live_);
    return eager_ ? wanted : std::min(wanted, least_ - Working());
}

WorkerPool::AwayScope::AwayScope() : pool_(t_pool) {
    if (!pool_) return;
    bool grow;
    {
        std::lock_guard<std::mutex> lock(pool_->mu_);
        ++pool_->away_;
        grow = pool_->Short();
    }
    if (grow) pool_->watchCv_.notify_one();
}

WorkerPool::AwayScope::~AwayScope() {
    if (!pool_) return;
    std::lock_guard<std::mutex> lock(pool_->mu_);
    --pool_->away_;
}

// Threads are made here, not by the thread that submits: that is the server's reactor, and
// making a thread (its stack mapped while a burst's threads fault pages in) held it in the
// kernel for up to 20 ms while every connection waited.
void WorkerPool::Watch() {
    const auto stuck = std::chrono::milliseconds(500);
    std::unique_lock<std::mutex> lock(mu_);
    while (!stopping_) {
        watchCv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_ || Short(); });
        if (stopping_) break;
        while (!stopping_ && Short()) StartThreads(lock, Wanted());
        if (!eager_ && !stopping_ && !queue_.empty() && idle_ == 0 && live_ < most_ &&
            std::chrono::steady_clock::now() - lastFinish_ > stuck) {
            StartThreads(lock, 1);
            lastFinish_ = std::chrono::steady_clock::now();  // one more thread per period
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    watchCv_.notify_all();
    if (watcher_.joinable()) watcher_.join();  // it may be making threads: they are in threads_ after
    std::vector<std::thread> all;
    {
        std::lock_guard<std::mutex> lock(mu_);
        all.swap(threads_);
    }
    for (auto& t : all)
        if (t.joinable()) t.join();
}

// Making a thread maps its stack, which waited in the kernel for up to tens of milliseconds
// while a burst's threads faulted pages in: the lock is let go meanwhile, since the reactor's
// Submit and every thread that takes work wait for it.
void WorkerPool::StartThreads(std::unique_lock<std::mutex>& lock, size_t count) {
    // The threads that left are joined first, so that their handles do not pile up.
    std::vector<std::thread> left;
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (std::find(gone_.begin(), gone_.end(), it->get_id()) != gone_.end()) {
            left.push_back(std::move(*it));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    gone_.clear();
    live_ += count;
    starting_ += count;
    lock.unlock();
    for (auto& t : left) t.join();
    std::vector<std::thread> made;
    for (size_t i = 0; i < count; ++i) made.emplace_back([this] { Loop(); });
    lock.lock();
    for (auto& t : made) threads_.push_back(std::move(t));
}

void WorkerPool::Submit(std::function<void()> work) {
    bool grow;
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back(std::move(work));
        grow = Short();
    }
    cv_.notify_one();
    if (grow) watchCv_.notify_one();
}

size_t WorkerPool::Threads() const {
    std::lock_guard<std::mutex> lock(mu_);
    return live_;
}

void WorkerPool::Loop() {
    SetThreadSlice(std::chrono::nanoseconds(0));  // not the short one of a reactor that started it
    t_pool = this;
    if (niceness_ > 0) {
        const auto self = static_cast<id_t>(::syscall(SYS_gettid));
        ::setpriority(PRIO_PROCESS, self, std::min(19, ::getpriority(PRIO_PROCESS, self) + niceness_));
    }
    std::unique_lock<std::mutex> lock(mu_);
    --starting_;
    for (;;) {
        ++idle_;
        bool woke = cv_.wait_for(lock, linger_, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty() && (stopping_ || (!woke && Working() > least_))) break;
        if (queue_.empty()) continue;
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // what the work held goes before the thread waits again
        lock.lock();
        lastFinish_ = std::chrono::steady_clock::now();
    }
    --live_;
    gone_.push_back(std::this_thread::get_id());
}

}  // namespace web
