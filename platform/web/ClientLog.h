#pragma once
// Log lines a client can cause as often as it likes (a page refused or ended to make room, an
// input for a control it cannot reach, a login past the caps, a request that failed, a database
// that did not open for it or failed its statements), written at most once a minute per client
// and kind: the first at once, in full, the rest counted and written as one line when its minute
// is over. A client is counted as everywhere else per address (an IPv6 client as its /64). A
// flood from many addresses writes a line or two a minute for each, and what is kept is bounded
// whatever the number of addresses: those past the bound are counted together, per kind.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

class ClientLog {
public:
    // A kind of line: what its count line says, for one and for more, with {n} standing for the
    // count and {of} for the client ("other addresses" for those past the bound). A kind is a
    // constant that lives as long as the program: it is told apart by its address.
    struct Kind {
        std::string_view one, many;
    };
    static const Kind kRefusedPage;    // a new page refused by the caps
    static const Kind kEndedPage;      // a page nobody logged into ended for a newer one
    static const Kind kRefusedInput;   // values or events for a control hidden, disabled or covered
    static const Kind kRefusedLogin;   // a login past the caps of logged-in sessions
    static const Kind kFailedRequest;  // a request whose handler failed
    static const Kind kFailedConnect;  // a page start or login that found the database unreachable or busy
    static const Kind kFailedQuery;    // a statement of a session's action that failed at the database

    // Clients counted apart in a minute, all kinds together.
    static constexpr size_t kMostAddresses = 1024;
    // The longest line written in full; the rest is cut off.
    static constexpr size_t kLongestLine = 400;
    // The line as the log takes a text a client wrote: on one line, at most kLongestLine bytes
    // (cut where a character starts).
    static std::string OneLine(const std::string& line);

    explicit ClientLog(std::chrono::milliseconds minute = std::chrono::minutes(1)) : minute_(minute) {}
    ~ClientLog();  // writes what was counted
    ClientLog(const ClientLog&) = delete;
    ClientLog& operator=(const ClientLog&) = delete;

    // `client` (its usual address) caused a line of `kind`; `line` says so in full, and is
    // written when it is the first of its client and kind within a minute. Control characters in
    // it are written as '?', so that no text a client sent can start a line of its own.
    void Note(const Kind& kind, std::string_view client, const std::string& line);
    // Writes the counts whose minute is over.
    void Flush();

private:
    using Clock = std::chrono::steady_clock;
    struct Tally {
        Clock::time_point since;  // the minute's start
        size_t count = 0;         // lines in it
        size_t shown = 0;         // of them written in full (the first, when the minute had no line yet)
        bool lined = false;       // the minute has its line
    };
    using Key = std::pair<const Kind*, std::string>;  // an empty client: the clients past the bound
    // Under mu_: the lines of the counts whose minute is over (all of them with `all`).
    std::vector<std::string> Due(Clock::time_point now, bool all);
    static std::string CountLine(const Key& key, size_t count);

    const Clock::duration minute_;
    std::mutex mu_;
    std::map<Key, Tally> tallies_;
    size_t apart_ = 0;  // clients counted apart
    Clock::time_point lastFlush_{};
};

}  // namespace web
