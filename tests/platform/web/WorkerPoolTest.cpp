#include "platform/web/WorkerPool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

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

}  // namespace
