#pragma once
// The local wall clock. Every reading of "now" in the system goes through Now(), so a
// test can set the clock to a fixed moment (and move it) instead of waiting for time.
#include "platform/os/DateTime.h"

namespace os {

// The local date and time, or the time a test set.
DateTime Now();

// Makes Now() answer the given moment until ClearTestClock(); process-wide.
void SetTestClock(DateTime moment);
// Moves a set test clock forward (or back) by seconds; no effect when none is set.
void AdvanceTestClock(double seconds);
void ClearTestClock();

}  // namespace os
