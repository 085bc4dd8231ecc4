#pragma once
#include <string>

namespace os {

// Appends Text and a line end to the file, creating the file when it does not exist.
// The line is written with one append under a lock of its own file, so lines of
// concurrent callers never interleave. Throws std::system_error naming the file when it
// cannot be opened or written; callers decide what a lost log line means to them.
void AppendLogLine(const std::string& file, const std::string& text);

}  // namespace os
