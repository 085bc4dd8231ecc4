#pragma once
// Failed logins slow down the next ones. An address that keeps failing waits a growing delay
// (doubling, with a ceiling) before its next check, whatever name it tries. A name that is
// guessed at gets a delay too, but only the addresses that failed on that name wait for it:
// the owner, typing the right password somewhere else, logs in at once. A check asked for
// while its delay runs is refused without reaching the account store. A success clears the
// failures of that address on that name, and only those.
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
    // Forgets every failure.
    void Clear();
    // The delay after Failures failures in a row, up to Ceiling.
    static std::chrono::milliseconds DelayAfter(int Failures, std::chrono::milliseconds Ceiling);

private:
    struct TEntry {
        int failures = 0;
        Clock::time_point last, until;
    };
    using TKeys = std::map<std::string, TEntry>;
    static std::chrono::milliseconds Left(const TKeys& Keys, const std::string& Key, Clock::time_point Now);
    static void Count(TKeys& Keys, const std::string& Key, std::chrono::milliseconds Ceiling, Clock::time_point Now);
    static void Uncount(TKeys& Keys, const std::string& Key, int Failures, std::chrono::milliseconds Ceiling);
    static void Forget(TKeys& Keys, Clock::time_point Now);
    bool FailedOn(const std::string& PairKey, Clock::time_point Now) const;

    std::function<Clock::time_point()> now_;
    std::mutex mu_;
    // Failures from an address (any name), on a name (any address), and of one address on one
    // name: the last marks who waits for a name's delay and what a success takes back.
    TKeys byAddress_, byName_, byPair_;
};

// The server's one throttle, shared by every session.
TLoginThrottle& LoginThrottle();
// "Too many failed logins. Please wait N seconds and try again." in the session's language.
std::string LoginWaitText(std::chrono::milliseconds Wait, bool RightToLeft);
