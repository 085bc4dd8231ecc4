#pragma once
// Failed logins slow down the next ones. An address that keeps failing waits a growing delay
// (doubling, with a ceiling) before its next check, whatever name it tries. A name that is
// guessed at gets a delay too, but only the addresses that failed on that name wait for it:
// the owner, typing the right password somewhere else, logs in at once. A check asked for
// while its delay runs is refused without reaching the account store. A success clears the
// failures of that address on that name, and only those.
//
// The failures are kept per key (an address, a name, an address on a name) and a key is
// forgotten after a quiet quarter of an hour. Each kind holds at most kMostKeys keys: past
// that, a new key drops the longest-quiet key that has not earned a delay, so that a flood
// from fresh addresses never wipes out a guesser's count; only when every key held has
// earned a delay does the longest-quiet of those go.
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class TLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;  // the login dialog's own attempts
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kAddressCeiling{60};
    static constexpr std::chrono::seconds kNameCeiling{10};
    static constexpr std::chrono::minutes kForgetAfter{15};  // a quiet key starts afresh
    static constexpr size_t kMostKeys = 20000;               // of each kind

    explicit TLoginThrottle(std::function<Clock::time_point()> Now = Clock::now) : now_(std::move(Now)) {}

    // How long a check from Address for UserName must still wait (zero: it may run now).
    std::chrono::milliseconds WaitFor(const std::string& Address, const std::string& UserName);
    void Failed(const std::string& Address, const std::string& UserName);
    void Succeeded(const std::string& Address, const std::string& UserName);
    // Forgets every failure.
    void Clear();
    // The keys held, of all kinds.
    size_t KeyCount();
    // The delay after Failures failures in a row, up to Ceiling.
    static std::chrono::milliseconds DelayAfter(int Failures, std::chrono::milliseconds Ceiling);

private:
    // The failures of one kind of key, with the keys in the order of their last failure (those
    // that have earned a delay apart), so that forgetting and making room take the oldest.
    class TKeys {
    public:
        struct TEntry {
            int failures = 0;
            Clock::time_point last, until;
        };
        const TEntry* Find(const std::string& Key) const;
        void Count(const std::string& Key, std::chrono::milliseconds Ceiling, Clock::time_point Now);
        // Takes back Failures failures; the key goes when none remain.
        void Uncount(const std::string& Key, int Failures, std::chrono::milliseconds Ceiling);
        // Drops the key; returns the failures it had.
        int Remove(const std::string& Key);
        // Drops the keys quiet for longer than kForgetAfter.
        void Forget(Clock::time_point Now);
        void Clear();
        size_t Size() const { return keys_.size(); }

    private:
        struct TItem;
        using TNode = std::pair<const std::string, TItem>;
        using TOrder = std::list<TNode*>;
        struct TItem {
            TEntry entry;
            bool delayed = false;  // has earned a delay: kept before the others
            TOrder::iterator at;
        };
        TOrder& OrderOf(const TItem& Item) { return Item.delayed ? delayed_ : fresh_; }
        void DropFirst(TOrder& Order);

        std::unordered_map<std::string, TItem> keys_;
        TOrder fresh_, delayed_;  // oldest last failure first
    };
    static std::chrono::milliseconds Left(const TKeys& Keys, const std::string& Key, Clock::time_point Now);
    Clock::time_point Forget();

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
