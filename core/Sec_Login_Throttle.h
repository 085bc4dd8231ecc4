#pragma once
// Failed logins slow down the next ones, per client address and per user name: after a few
// failures in a row each further check must wait a growing delay (doubling, with a ceiling),
// and a check asked for while the delay runs is refused without reaching the account store.
// The ceiling of a user name's delay is short, so someone guessing at a name slows its owner
// down by seconds at most and never locks the owner out; a success clears both.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class TLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;  // the login dialog's own attempts
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kAddressCeiling{60};
    static constexpr std::chrono::seconds kNameCeiling{10};
    static constexpr std::chrono::minutes kForgetAfter{15};  // a quiet key starts afresh

    explicit TLoginThrottle(std::function<Clock::time_point()> Now = Clock::now) : now_(std::move(Now)) {}

    // How long a check from Address for UserName must still wait (zero: it may run now).
    std::chrono::milliseconds WaitFor(const std::string& Address, const std::string& UserName);
    void Failed(const std::string& Address, const std::string& UserName);
    void Succeeded(const std::string& Address, const std::string& UserName);
    // The delay after Failures failures in a row, up to Ceiling.
    static std::chrono::milliseconds DelayAfter(int Failures, std::chrono::milliseconds Ceiling);

private:
    struct TEntry {
        int failures = 0;
        Clock::time_point last, until;
    };
    std::chrono::milliseconds Left(std::map<std::string, TEntry>& Keys, const std::string& Key, Clock::time_point Now);
    void Count(std::map<std::string, TEntry>& Keys, const std::string& Key, std::chrono::milliseconds Ceiling,
               Clock::time_point Now);
    void Forget(std::map<std::string, TEntry>& Keys, Clock::time_point Now);

    std::function<Clock::time_point()> now_;
    std::mutex mu_;
    std::map<std::string, TEntry> byAddress_, byName_;
};

// The server's one throttle, shared by every session.
TLoginThrottle& LoginThrottle();
// "Too many failed logins. Please wait N seconds and try again." in the session's language.
std::string LoginWaitText(std::chrono::milliseconds Wait, bool RightToLeft);
