#pragma once
// The local wall clock. Every reading of "now" in the system goes through Now(), so a
// test can set the clock to a fixed moment (and move it) instead of waiting for time.
namespace os {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The local date and time, or the time a test set.
LocalTime Now();

// Makes Now() answer the given local moment until ClearTestClock(); process-wide.
void SetTestClock(const LocalTime& moment);
// Moves a set test clock forward (or back) by seconds; no effect when none is set.
void AdvanceTestClock(double seconds);
void ClearTestClock();

}  // namespace os
