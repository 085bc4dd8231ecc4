/*
 * Limits log lines about refused and ended pages per address and kind. Note writes the first line
 * of a minute at once and only counts the rest, and Due turns each finished minute's count into
 * one line. Lines are gathered under the mutex and written after it is let go, so LogError never
 * runs under the lock. Note sweeps finished minutes at most once a second, Flush sweeps when
 * called, and the destructor writes every remaining count.
 */
#include "platform/web/PageLog.h"

#include "platform/web/ErrorLog.h"

namespace web {
namespace {
constexpr std::chrono::minutes kMinute{1};
// How often a note looks for counts whose minute is over (the sweep looks too).
constexpr std::chrono::seconds kFlushEvery{1};
}  // namespace

PageLog::~PageLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        lines = Due(Clock::now(), true);
    }
    for (const auto& line : lines) LogError(line);
}

void PageLog::Note(Kind kind, const std::string& address, const std::string& line) {
    const auto now = Clock::now();
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (now - lastFlush_ >= kFlushEvery) lines = Due(now, false);
        Key key{kind, address};
        auto it = tallies_.find(key);
        if (it == tallies_.end()) {
            // A new address takes a slot of its kind; once 1024 are in use, or when the address is
            // empty, the key's address is cleared and the page joins the shared "other addresses"
            // tally.
            size_t& apart = apart_[int(kind)];
            if (address.empty() || apart >= kMostAddresses) key.second.clear();
            else ++apart;
            it = tallies_.try_emplace(std::move(key), Tally{now}).first;
        }
        Tally& t = it->second;
        ++t.count;
        if (!t.lined) {
            t.lined = true;
            t.shown = 1;
            lines.push_back(line);
        }
    }
    for (const auto& l : lines) LogError(l);
}

void PageLog::Flush() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        lines = Due(Clock::now(), false);
    }
    for (const auto& line : lines) LogError(line);
}

std::vector<std::string> PageLog::Due(Clock::time_point now, bool all) {
    lastFlush_ = now;
    std::vector<std::string> lines;
    for (auto it = tallies_.begin(); it != tallies_.end();) {
        Tally& t = it->second;
        if (!all && now - t.since < kMinute) {
            ++it;
            continue;
        }
        // A minute whose only page was written in full needs no count.
        if (t.count > t.shown) {
            lines.push_back(CountLine(it->first, t.count));
            if (!all) {
                // This line is the next minute's: its pages are only counted.
                t = Tally{now, 0, 0, true};
                ++it;
                continue;
            }
        }
        if (!it->first.second.empty()) --apart_[int(it->first.first)];
        it = tallies_.erase(it);
    }
    return lines;
}

std::string PageLog::CountLine(const Key& key, size_t count) {
    const std::string pages = std::to_string(count) + (count == 1 ? " page" : " pages");
    const std::string of = key.second.empty() ? "other addresses" : key.second;
    if (key.first == Kind::Refused) return "Refused " + pages + " of " + of + " in the last minute";
    return "Ended " + pages + " of " + of + " nobody logged into in the last minute, each for a newer page";
}

}  // namespace web
