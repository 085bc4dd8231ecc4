#include "platform/web/WorkerPool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/Eventually.h"

namespace {

int NicenessOfAThreadOf(web::WorkerPool& pool) {
    std::promise<int> seen;
    pool.Submit([&] {
        errno = 0;
        seen.set_value(::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))));
    });
    return seen.get_future().get();
}

// Events run with a lower share of the processor than the threads that answer pages and
// polls; the rest of the process keeps its own.
TEST(WorkerPool, ThreadsOfALowerPriorityPoolYieldAndOthersKeepTheirs) {
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    web::WorkerPool events({.least = 2, .most = 2, .eager = false, .niceness = 10});
    web::WorkerPool quick({.least = 1, .most = 4});
    EXPECT_EQ(NicenessOfAThreadOf(events), std::min(own + 10, 19));
    EXPECT_EQ(NicenessOfAThreadOf(quick), own);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))), own);
}

// Work that finds every thread busy gets one more, up to the most: nothing waits for a thread
// that holds its piece of work until the others run.
TEST(WorkerPool, AnEagerPoolGrowsForWorkThatFindsEveryThreadBusy) {
    web::WorkerPool pool({.least = 1, .most = 3});
    std::mutex mu;
    std::condition_variable cv;
    int running = 0, sawAll = 0;
    for (int i = 0; i < 3; ++i)
        pool.Submit([&] {
            std::unique_lock<std::mutex> lock(mu);
            ++running;
            cv.notify_all();
            if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return running == 3; })) ++sawAll;
            cv.notify_all();
        });
    std::unique_lock<std::mutex> lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return sawAll == 3; }));
    EXPECT_EQ(pool.Threads(), 3u);
}

// A thread that waits on a person (a question to its user) does not count among the threads
// kept at work: the pool puts as many to work beside it at once, though the work keeps finishing
// (which alone would never make it grow).
TEST(WorkerPool, ThreadsAwayOnAPersonLeaveTheLeastAtWork) {
    std::promise<void> answered;
    std::shared_future<void> answer = answered.get_future().share();
    web::WorkerPool pool({.least = 2, .most = 6, .eager = false});
    struct Answer {
        std::promise<void>& p;
        ~Answer() { p.set_value(); }
    } answerAtTheEnd{answered};
    std::atomic<int> away{0};
    for (int i = 0; i < 2; ++i)
        pool.Submit([&away, answer] {
            web::WorkerPool::AwayScope scope;
            ++away;
            answer.wait();
        });
    ASSERT_TRUE(testsupport::Eventually([&] { return away == 2; }));
    std::mutex mu;
    std::condition_variable cv;
    constexpr int kWork = 40;
    int running = 0, most = 0, done = 0;
    for (int i = 0; i < kWork; ++i)
        pool.Submit([&] {
            {
                std::lock_guard<std::mutex> lock(mu);
                most = std::max(most, ++running);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mu);
            --running;
            ++done;
            cv.notify_all();
        });
    std::unique_lock<std::mutex> lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done == kWork; }));
    EXPECT_EQ(most, 2);
    EXPECT_EQ(pool.Threads(), 4u);
}

uint64_t OwnSlice() { return uint64_t(web::ThreadSlice().count()); }

// The reactor asks for a short time slice; the threads of a pool it makes keep the kernel's.
TEST(WorkerPool, ThreadsDoNotKeepTheShortSliceOfTheThreadThatMadeThem) {
    std::thread([] {
        web::SetThreadSlice(std::chrono::microseconds(100));
        if (OwnSlice() != 100000) GTEST_SKIP() << "this kernel sets no slice of a thread";
        web::WorkerPool pool({.least = 2, .most = 2});
        std::promise<uint64_t> seen;
        pool.Submit([&] { seen.set_value(OwnSlice()); });
        EXPECT_NE(seen.get_future().get(), 100000u);
    }).join();
}

}  // namespace
