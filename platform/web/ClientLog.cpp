/*
 * Limits how often client problems reach the error log: the first note of a kind per counted
 * address is logged in full, later ones only counted, and once the tally's minute is over one
 * count line is written. Tallies are keyed by the Kind's address and CountedAddress and guarded by
 * mu_; lines are gathered under the lock and handed to LogError only after it is released. Past
 * kMostAddresses separate addresses, new clients share one tally with an empty address, printed as
 * "other addresses". Note and Flush sweep tallies whose minute is over; the destructor writes
 * every remaining count.
 */
#include "platform/web/ClientLog.h"

#include "platform/web/ClientAddress.h"
#include "platform/web/ErrorLog.h"

namespace web {

// In each Kind, {n} becomes the count and {of} the address; the first text is used for a count of
// one.
const ClientLog::Kind ClientLog::kRefusedPage{"Refused 1 page of {of} in the last minute",
                                              "Refused {n} pages of {of} in the last minute"};
const ClientLog::Kind ClientLog::kEndedPage{
    "Ended 1 page of {of} nobody logged into in the last minute, for a newer page",
    "Ended {n} pages of {of} nobody logged into in the last minute, each for a newer page"};
const ClientLog::Kind ClientLog::kRefusedInput{
    "Refused input for 1 control of {of} in the last minute: it was hidden, disabled or covered",
    "Refused input for {n} controls of {of} in the last minute: they were hidden, disabled or covered"};
const ClientLog::Kind ClientLog::kRefusedLogin{
    "Refused 1 login of {of} in the last minute past the caps of logged-in sessions",
    "Refused {n} logins of {of} in the last minute past the caps of logged-in sessions"};
const ClientLog::Kind ClientLog::kFailedRequest{"1 request of {of} failed in the last minute",
                                                "{n} requests of {of} failed in the last minute"};
const ClientLog::Kind ClientLog::kFailedConnect{"1 connection to the database for {of} failed in the last minute",
                                                "{n} connections to the database for {of} failed in the last minute"};
const ClientLog::Kind ClientLog::kFailedQuery{"1 statement for {of} failed at the database in the last minute",
                                              "{n} statements for {of} failed at the database in the last minute"};

namespace {
// How often a note looks for counts whose minute is over (the sweep looks too).
constexpr std::chrono::seconds kFlushEvery{1};

void Replace(std::string& text, std::string_view what, const std::string& with) {
    // The search resumes past the inserted text, so a replacement that contains the pattern is not
    // replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

ClientLog::~ClientLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // With all set, every tally is reported whatever its minute.
        lines = Due(Clock::now(), true);
    }
    for (const auto& line : lines) LogError(line);
}

void ClientLog::Note(const Kind& kind, std::string_view client, const std::string& line) {
    const auto now = Clock::now();
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Sweeping at most once per kFlushEvery keeps a burst of notes from walking the whole map
        // on each note.
        if (now - lastFlush_ >= kFlushEvery) lines = Due(now, false);
        Key key{&kind, http::CountedAddress(client)};
        auto it = tallies_.find(key);
        if (it == tallies_.end()) {
            // apart_ counts tallies with their own address; an empty client, or any new one past
            // the cap, joins the shared empty-address tally.
            if (key.second.empty() || apart_ >= kMostAddresses) key.second.clear();
            else ++apart_;
            it = tallies_.try_emplace(std::move(key), Tally{now}).first;
        }
        Tally& t = it->second;
        ++t.count;
        // Only the first note of a tally's minute writes its line; shown = 1 records that the
        // count already includes it.
        if (!t.lined) {
            t.lined = true;
            t.shown = 1;
            lines.push_back(OneLine(line));
        }
    }
    for (const auto& l : lines) LogError(l);
}

void ClientLog::Flush() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mu_);
        lines = Due(Clock::now(), false);
    }
    for (const auto& line : lines) LogError(line);
}

std::string ClientLog::OneLine(const std::string& line) {
    std::string out = line;
    if (out.size() > ClientLog::kLongestLine) {
        size_t cut = ClientLog::kLongestLine;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        out += "...";
    }
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::vector<std::string> ClientLog::Due(Clock::time_point now, bool all) {
    lastFlush_ = now;
    std::vector<std::string> lines;
    for (auto it = tallies_.begin(); it != tallies_.end();) {
        Tally& t = it->second;
        if (!all && now - t.since < minute_) {
            ++it;
            continue;
        }
        // A minute whose only line was written in full needs no count.
        if (t.count > t.shown) {
            lines.push_back(CountLine(it->first, t.count));
            // With 5 notes and one shown, a count line for 5 is written and the tally restarts at
            // count 0 with lined set, so the next minute's notes are only counted.
            if (!all) {
                // This line is the next minute's: its lines are only counted.
                t = Tally{now, 0, 0, true};
                ++it;
                continue;
            }
        }
        // Keeps apart_ equal to the number of tallies that have their own address.
        if (!it->first.second.empty()) --apart_;
        it = tallies_.erase(it);
    }
    return lines;
}

std::string ClientLog::CountLine(const Key& key, size_t count) {
    // The singular text only for a count of exactly one.
    std::string line(count == 1 ? key.first->one : key.first->many);
    Replace(line, "{n}", std::to_string(count));
    Replace(line, "{of}", key.second.empty() ? "other addresses" : key.second);
    return line;
}

}  // namespace web
