#pragma once
// The process's limit of open files. Every socket, database file and log held open counts;
// the usual soft limit (1,024) is far below what the system allows a server.
#include <cstdint>
#include <string>

namespace os {

struct OpenFilesLimit {
    std::uint64_t before = 0;  // soft limit found
    std::uint64_t now = 0;     // soft limit after raising
    std::uint64_t hard = 0;
    bool ok = true;  // false: the limit could not be read or raised
};

// Raises the soft limit to the hard limit.
OpenFilesLimit RaiseOpenFilesLimit();
// "Open files: 1024 raised to 1048576 (hard limit 1048576)" and the like.
std::string DescribeOpenFilesLimit(const OpenFilesLimit& limit);

}  // namespace os
