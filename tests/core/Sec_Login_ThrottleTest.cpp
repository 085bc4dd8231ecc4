#include "core/Sec_Login_Throttle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

class LoginThrottleTest : public ::testing::Test {
protected:
    TLoginThrottle::Clock::time_point now{};
    TLoginThrottle throttle{[this] { return now; }};
};

TEST(LoginThrottleDelay, GrowsAfterTheFreeAttemptsUpToItsCeiling) {
    struct Case {
        int failures;
        ms ceiling, delay;
    } cases[] = {
        {1, 60s, 0s},  {3, 60s, 0s},   {4, 60s, 1s},   {5, 60s, 2s},  {6, 60s, 4s},
        {9, 60s, 32s}, {10, 60s, 60s}, {50, 60s, 60s}, {8, 10s, 10s}, {1000, 10s, 10s},
    };
    for (const auto& c : cases) EXPECT_EQ(TLoginThrottle::DelayAfter(c.failures, c.ceiling), c.delay) << c.failures;
}

// The check is refused while the delay runs and allowed once it has run out; the delay of an
// address and that of a name are separate, a name's stays short and holds only the addresses
// that failed on it.
TEST_F(LoginThrottleTest, ChecksWaitWhileTheDelayRuns) {
    for (int i = 0; i < 3; ++i) throttle.Failed("10.0.0.9", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 0ms);
    throttle.Failed("10.0.0.9", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 1000ms);
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "sara"), 1000ms);  // the address waits
    EXPECT_EQ(throttle.WaitFor("10.0.0.7", " ADMIN"), 0ms);   // an address that never failed does not
    throttle.Failed("10.0.0.7", " ADMIN");
    EXPECT_EQ(throttle.WaitFor("10.0.0.7", "admin"), 2000ms);  // the name waits, whatever its case
    EXPECT_EQ(throttle.WaitFor("10.0.0.7", "sara"), 0ms);
    throttle.Succeeded("10.0.0.7", "admin");
    now += 400ms;
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 600ms);
    now += 600ms;
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 0ms);

    // Guessing on at many names from one address: the address's delay climbs to a minute; a
    // name guessed at from everywhere makes its owner wait ten seconds at most.
    for (int i = 0; i < 20; ++i) throttle.Failed("10.0.0.9", "guess" + std::to_string(i));
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "x"), 60000ms);
    for (int i = 0; i < 20; ++i) throttle.Failed("10.1.0." + std::to_string(i), "admin");
    EXPECT_EQ(throttle.WaitFor("10.1.0.5", "admin"), 10000ms);
    now += 10s;
    EXPECT_EQ(throttle.WaitFor("10.1.0.5", "admin"), 0ms);
}

// Guessers slow themselves, never the owner: the owner's address logs in at once while they
// guess on, and a guesser's own account does not wipe out his failures on another name.
TEST_F(LoginThrottleTest, TheDelaySlowsTheGuesserNeverTheOwner) {
    const std::string owner = "10.0.0.1", guesser = "10.0.0.66";
    for (int round = 0; round < 12; ++round)
        for (int a = 0; a < 8; ++a) throttle.Failed("10.2.0." + std::to_string(a), "admin");
    for (int i = 0; i < 6; ++i) throttle.Failed(guesser, "admin");
    throttle.Succeeded(guesser, "bob");  // his own valid account
    now += 100ms;
    struct Case {
        const char* who;
        std::string address, name;
        bool waits;
    } cases[] = {
        {"owner, right away", owner, "admin", false},
        {"a guessing address", "10.2.0.3", "admin", true},
        {"a guessing address on another name", "10.2.0.3", "sara", true},
        {"the guesser after his own login", guesser, "admin", true},
        {"the guesser's own name", guesser, "bob", true},
        {"anyone else on another name", "10.0.0.2", "sara", false},
    };
    for (const auto& c : cases) EXPECT_EQ(throttle.WaitFor(c.address, c.name) > 0ms, c.waits) << c.who;

    // The owner's success takes back only the owner's own slips.
    throttle.Failed(owner, "admin");
    EXPECT_GT(throttle.WaitFor(owner, "admin"), 0ms);  // having failed, the owner shares the name's delay
    throttle.Succeeded(owner, "admin");
    EXPECT_EQ(throttle.WaitFor(owner, "admin"), 0ms);
    EXPECT_GT(throttle.WaitFor("10.2.0.3", "admin"), 0ms);
    EXPECT_GT(throttle.WaitFor(guesser, "admin"), 0ms);
}

TEST_F(LoginThrottleTest, ASuccessOrAQuietQuarterOfAnHourStartsAfresh) {
    for (int i = 0; i < 5; ++i) throttle.Failed("10.0.0.9", "admin");
    throttle.Succeeded("10.0.0.9", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 0ms);
    throttle.Failed("10.0.0.9", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 0ms);  // counting began again

    for (int i = 0; i < 5; ++i) throttle.Failed("10.0.0.8", "sara");
    now += 16min;
    throttle.Failed("10.0.0.8", "sara");
    EXPECT_EQ(throttle.WaitFor("10.0.0.8", "sara"), 0ms);
}

// A key counts for a quiet quarter of an hour, then it is forgotten and its room given back;
// a success takes back only failures that still count.
TEST_F(LoginThrottleTest, KeysAreForgottenAtTheirTime) {
    for (int i = 0; i < 5; ++i) throttle.Failed("10.0.0.9", "admin");
    EXPECT_EQ(throttle.KeyCount(), 3u);
    now += TLoginThrottle::kForgetAfter;
    throttle.Failed("10.0.0.9", "admin");  // the sixth in a row
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 4000ms);
    now += TLoginThrottle::kForgetAfter + 1ms;
    EXPECT_EQ(throttle.KeyCount(), 0u);
    throttle.Failed("10.0.0.9", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.9", "admin"), 0ms);

    // Failures on "admin", forgotten; then four on other names, which make the address wait.
    for (int i = 0; i < 5; ++i) throttle.Failed("10.0.0.8", "admin");
    now += 16min;
    for (int i = 0; i < 4; ++i) throttle.Failed("10.0.0.8", "guess" + std::to_string(i));
    throttle.Succeeded("10.0.0.8", "admin");
    EXPECT_EQ(throttle.WaitFor("10.0.0.8", "guess0"), 1000ms);
}

// A flood of failures from fresh addresses on fresh names holds at most kMostKeys keys of each
// kind, and the keys dropped to make room are those that have earned no delay: a guesser's
// count goes on as if there had been no flood, until it goes quiet for a quarter of an hour.
TEST_F(LoginThrottleTest, AFloodOfFreshKeysStaysBoundedAndKeepsAGuessersCount) {
    const std::string guesser = "10.0.0.66";
    for (int i = 0; i < 9; ++i) throttle.Failed(guesser, "admin");
    const size_t most = TLoginThrottle::kMostKeys;
    auto flood = [&](const std::string& net, size_t addresses, int failures) {
        for (size_t i = 0; i < addresses; ++i)
            for (int f = 0; f < failures; ++f) throttle.Failed(net + std::to_string(i), net + std::to_string(i));
    };
    now += 1min;
    flood("172.16.", most + 100, 1);
    EXPECT_EQ(throttle.KeyCount(), 3 * most);
    now += 13min;  // fourteen quiet minutes for the guesser
    EXPECT_EQ(throttle.WaitFor(guesser, "admin"), 0ms);
    throttle.Failed(guesser, "admin");  // the tenth
    EXPECT_EQ(throttle.WaitFor(guesser, "anyone"), 60000ms);
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", "admin"), 0ms);  // the owner elsewhere
    now += TLoginThrottle::kForgetAfter + 1ms;
    throttle.Failed(guesser, "admin");
    EXPECT_EQ(throttle.WaitFor(guesser, "admin"), 0ms);

    // Keys that have all earned a delay are bounded too: the longest quiet goes.
    flood("192.168.", most + 100, TLoginThrottle::kFreeFailures + 1);
    EXPECT_EQ(throttle.KeyCount(), 3 * most);
    EXPECT_EQ(throttle.WaitFor("192.168." + std::to_string(most + 99), "x"), 1000ms);
    EXPECT_EQ(throttle.WaitFor("192.168.0", "x"), 0ms);
}

}  // namespace
