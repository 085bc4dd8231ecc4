#include "platform/os/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace os {

namespace {
std::mutex g_clockMutex;
std::optional<DateTime> g_testMoment;
}  // namespace

DateTime Now() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_testMoment) return *g_testMoment;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime date, time;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, ms, time);
    return DateTime{date.value + time.value};
}

void SetTestClock(DateTime moment) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_testMoment = moment;
}

void AdvanceTestClock(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_testMoment) g_testMoment->value += seconds / 86400.0;
}

void ClearTestClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_testMoment.reset();
}

}  // namespace os
