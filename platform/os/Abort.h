#pragma once
#include <exception>

namespace os {

// The silent abort: thrown to stop the current action without another message (after a
// message box was queued, or when a right is refused). The dispatcher of browser events
// swallows it; a dataset's Before event that throws it leaves the dataset as it was.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace os
