/*
 * Turns the system clock, or a moment a test pinned, into local calendar parts. One mutex guards
 * the pinned moment: SetTestClock sets it, AdvanceTestClock moves it, ClearTestClock drops it, and
 * Now reads it under the same lock.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace os {

namespace {
using Clock = std::chrono::system_clock;
std::mutex g_clockMutex;
std::optional<Clock::time_point> g_testMoment;

LocalTime ToLocal(Clock::time_point point) {
    std::time_t seconds = Clock::to_time_t(point);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count() % 1000;
    // A moment before the epoch leaves a negative remainder here, which must become the
    // milliseconds into its second (-250 becomes 750).
    if (ms < 0) ms += 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second (tm_sec 60) is reported as 59, so seconds stay within 0..59.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec,
            static_cast<int>(ms)};
}
}  // namespace

LocalTime Now() {
    Clock::time_point point = Clock::now();
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_testMoment) point = *g_testMoment;
    }
    return ToLocal(point);
}

void SetTestClock(const LocalTime& moment) {
    std::tm local{};
    local.tm_year = moment.year - 1900;
    local.tm_mon = moment.month - 1;
    local.tm_mday = moment.day;
    local.tm_hour = moment.hour;
    local.tm_min = moment.minute;
    local.tm_sec = moment.second;
    // -1 lets mktime decide whether daylight saving applies to the given moment.
    local.tm_isdst = -1;
    auto point = Clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(moment.millisecond);
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_testMoment = point;
}

void AdvanceTestClock(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // duration_cast truncates toward zero at the clock's own resolution.
    if (g_testMoment)
        *g_testMoment += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void ClearTestClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_testMoment.reset();
}

}  // namespace os
