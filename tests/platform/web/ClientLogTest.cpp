// What clients cause is written once a minute per client and kind: the first line at once, in
// full and on one line, the rest as a count when the minute is over; an IPv6 client counts as
// its /64, and the clients counted apart are bounded for all kinds together.
#include "platform/web/ClientLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/web/ErrorLog.h"

using namespace web;
using namespace std::chrono_literals;

namespace {

class LogCapture {
public:
    LogCapture() {
        SetErrorLogger([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mu_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { SetErrorLogger(nullptr); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mu_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mu_;
    std::vector<std::string> lines_;
};

// Flushes until `lines` lines were written, or a few seconds passed; the lines written, sorted.
std::vector<std::string> FlushUntilWritten(ClientLog& tally, LogCapture& log, size_t lines) {
    std::vector<std::string> got;
    for (auto until = std::chrono::steady_clock::now() + 5s;
         got.size() < lines && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(10ms);
        tally.Flush();
        for (auto& line : log.Take()) got.push_back(std::move(line));
    }
    std::sort(got.begin(), got.end());
    return got;
}

using Lines = std::vector<std::string>;

TEST(ClientLog, TheFirstLineOfAMinuteIsWrittenAndTheRestCounted) {
    LogCapture log;
    ClientLog tally(100ms);
    const auto& input = ClientLog::kRefusedInput;
    for (int i = 0; i < 5; ++i) tally.Note(input, "10.0.0.1", "input " + std::to_string(i) + " of 10.0.0.1");
    tally.Note(ClientLog::kRefusedLogin, "10.0.0.1", "a login of 10.0.0.1");  // another kind
    tally.Note(input, "2001:db8:1:2::5", "input of 2001:db8:1:2::5");
    tally.Note(input, "2001:db8:1:2:aaaa::6", "input of 2001:db8:1:2:aaaa::6");  // the same /64
    tally.Note(input, "2001:db8:1:3::1", "input of 2001:db8:1:3::1");
    EXPECT_EQ(log.Take(), (Lines{"input 0 of 10.0.0.1", "a login of 10.0.0.1", "input of 2001:db8:1:2::5",
                                 "input of 2001:db8:1:3::1"}));
    // A count only where more came than was written.
    EXPECT_EQ(FlushUntilWritten(tally, log, 2),
              (Lines{"Refused input for 2 controls of 2001:db8:1:2::/64 in the last minute: they were hidden, "
                     "disabled or covered",
                     "Refused input for 5 controls of 10.0.0.1 in the last minute: they were hidden, disabled or "
                     "covered"}));
    // The client went on into the next minute: only counted; a minute with nothing ends its tally.
    tally.Note(input, "10.0.0.1", "input 5 of 10.0.0.1");
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(FlushUntilWritten(tally, log, 1),
              Lines{"Refused input for 1 control of 10.0.0.1 in the last minute: it was hidden, disabled or covered"});
    std::this_thread::sleep_for(150ms);
    tally.Flush();
    tally.Note(input, "10.0.0.1", "input 6 of 10.0.0.1");
    EXPECT_EQ(log.Take(), Lines{"input 6 of 10.0.0.1"});
}

// A line carrying what a client sent stays one line of bounded length, whatever it sent.
TEST(ClientLog, AClientsTextNeitherStartsALineNorStretchesOne) {
    LogCapture log;
    ClientLog tally;
    const std::string arabic = "\xd8\xb9";  // two bytes
    tally.Note(ClientLog::kRefusedInput, "10.0.0.2",
               "Refused click\nForged line\r\x1b[2J" + std::string(ClientLog::kLongestLine - 31, 'x') + arabic +
                   std::string(100000, 'y'));
    const Lines got = log.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("Refused click?Forged line??[2J", 0), 0u) << got[0];
    EXPECT_LE(got[0].size(), ClientLog::kLongestLine + 3);
    EXPECT_EQ(got[0].substr(got[0].size() - 4), "x...");  // not half a character
}

// However many clients come, the ones counted apart are bounded for all kinds together; the
// rest of each kind are counted as one.
TEST(ClientLog, ClientsPastTheBoundAreCountedTogether) {
    LogCapture log;
    {
        ClientLog tally;
        for (size_t i = 0; i < ClientLog::kMostAddresses; ++i)
            tally.Note(ClientLog::kRefusedPage, "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250),
                       "page");
        EXPECT_EQ(log.Take().size(), ClientLog::kMostAddresses);
        for (int i = 0; i < 3; ++i) tally.Note(ClientLog::kRefusedInput, "10.3.0." + std::to_string(i), "input");
        tally.Note(ClientLog::kRefusedLogin, "10.3.1.1", "login");
        EXPECT_EQ(log.Take(), (Lines{"input", "login"}));
    }
    const Lines counted = log.Take();
    EXPECT_EQ(std::count(counted.begin(), counted.end(),
                         "Refused input for 3 controls of other addresses in the last minute: they were hidden, "
                         "disabled or covered"),
              1);
    EXPECT_EQ(counted.size(), 1u);
}

}  // namespace
