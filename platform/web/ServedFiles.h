#pragma once
// The files of one session's cache folder that its browser fetches and then needs no more (a
// report's PDF, an exported CSV). Each goes a grace time after its first fetch (a PDF viewer
// may fetch it again meanwhile), and only the newest few are kept, fetched or not, so that
// files nobody fetched cannot pile up while the session lives. Names only: the caller
// deletes the files it is handed, after the lock is let go.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace web {

class ServedFiles {
public:
    using Clock = std::chrono::steady_clock;
    ServedFiles(Clock::duration grace, size_t keep) : grace_(grace), keep_(keep ? keep : 1) {}

    // A new file; returns the names pushed out by it (beyond the newest `keep`).
    std::vector<std::string> Add(const std::string& name);
    // The browser fetched it: its first fetch starts its grace time. Unknown names are ignored.
    void Fetched(const std::string& name, Clock::time_point at);
    // Takes out the files whose grace time is over at `now`.
    std::vector<std::string> TakeExpired(Clock::time_point now);

private:
    struct Entry {
        std::string name;
        std::optional<Clock::time_point> fetched;
    };
    const Clock::duration grace_;
    const size_t keep_;
    std::mutex mu_;
    std::vector<Entry> files_;  // oldest first
};

}  // namespace web
