#pragma once
// What the server did to the pages of each client address (refused new ones, ended old ones to
// make room), written to the log at most once a minute per address and kind: the first at once,
// in full, the rest counted and written as one line when its minute is over. A flood of pages
// from many addresses writes a few lines a minute, and what is kept is bounded whatever the
// number of addresses (those past the bound are counted together).
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace web {

class PageLog {
public:
    enum class Kind { Refused, Ended };
    // Addresses counted apart, of each kind, in a minute.
    static constexpr size_t kMostAddresses = 1024;

    PageLog() = default;
    ~PageLog();  // writes what was counted
    PageLog(const PageLog&) = delete;
    PageLog& operator=(const PageLog&) = delete;

    // A page of `address` was refused or ended; `line` says so in full, and is written when it
    // is the first of its address and kind within a minute.
    void Note(Kind kind, const std::string& address, const std::string& line);
    // Writes the counts whose minute is over.
    void Flush();

private:
    using Clock = std::chrono::steady_clock;
    struct Tally {
        Clock::time_point since;  // the minute's start
        size_t count = 0;         // pages in it
        size_t shown = 0;         // of them written in full (the first, when the minute had no line yet)
        bool lined = false;       // the minute has its line
    };
    using Key = std::pair<Kind, std::string>;  // an empty address: the addresses past the bound
    // Under mu_: the lines of the counts whose minute is over (all of them with `all`).
    std::vector<std::string> Due(Clock::time_point now, bool all);
    static std::string CountLine(const Key& key, size_t count);

    std::mutex mu_;
    std::map<Key, Tally> tallies_;
    size_t apart_[2] = {0, 0};  // addresses counted apart, by kind
    Clock::time_point lastFlush_{};
};

}  // namespace web
