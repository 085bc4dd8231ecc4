#pragma once
// The threads that run session events. A handler may wait on a question for minutes, so
// the pool grows when every thread is busy and shrinks back when threads stay idle.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace web {

class EventPool {
public:
    static EventPool& Instance();
    void Submit(std::function<void()> job);
    size_t Threads() const;

private:
    EventPool() = default;
    void Worker();

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    size_t threads_ = 0;
    size_t idle_ = 0;
};

}  // namespace web
