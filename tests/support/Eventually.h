#pragma once
// Waits for something another thread brings about: polls until `done` holds or the deadline
// passes, and answers whether it holds. A loaded machine only makes the wait longer.
#include <chrono>
#include <thread>

namespace testsupport {

template <class Done>
bool Eventually(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testsupport
