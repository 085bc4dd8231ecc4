#pragma once
// Process ids for files named after their writer: one that names no process any more (a child
// that ended and was reaped), and one of a process that runs until the object goes.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The id of a child that ended and was reaped: no process has it (until the system hands it
// out again, which takes a turn of the whole id range). -1 when no child could be made.
inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return child;
}

// A child that runs, doing nothing, until the object goes (its end of a pipe closes).
class RunningProcess {
public:
    RunningProcess() {
        int hold[2];
        if (::pipe(hold) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char c;
            ::close(hold[1]);
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(hold[0]);
        hold_ = hold[1];
    }
    ~RunningProcess() {
        if (hold_ >= 0) ::close(hold_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    pid_t Id() const { return pid_; }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
};

}  // namespace testsupport
