#pragma once
// Crash tests: work in a forked child process, killed with SIGKILL at a random moment, then
// a check of what the work left in the database; repeated for a few rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace testsupport {

// `work` runs in the child and must never return (it loops until killed); `check(round)`
// runs in the test's process after each kill.
template <class Work, class Check>
void KillAtRandomMoments(int rounds, unsigned seed, Work work, Check check) {
    std::mt19937 rnd(seed);
    for (int round = 0; round < rounds; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            work(round);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rnd() % 250));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the work ended by itself in round " << round;
        check(round);
    }
}

}  // namespace testsupport
