/*
 * Records failed logins under one mutex in three TKeys tables, keyed by address, by normalised
 * name and by the address on that name, and turns them into waits. WaitFor, Failed, Succeeded and
 * KeyCount first drop the keys that have gone quiet and use that same instant for the rest of the
 * call. WaitFor adds a name's delay only where the pair table shows that this address failed on
 * that name. Failed counts on all three tables, and Succeeded removes the pair key and subtracts
 * its failures from the address and name keys. Each TKeys pairs a hash map with two lists of
 * pointers to its nodes, ordered by last failure, and each item keeps its own position in its
 * list.
 */
#include "core/Sec_Login_Throttle.h"

#include <algorithm>
#include <cstdio>

#include "platform/os/CountText.h"
#include "platform/os/Text.h"

namespace {
// A name is known by its first bytes and, when longer, a digest of the rest: a typed name of
// any length costs a key of bounded size.
constexpr size_t kNameKeyBytes = 64, kNameKeyKept = 48;

// Trimmed and upper-cased (ASCII only), so "bob " and "BOB" share one count. A key of up to 64
// bytes is the name itself. A longer name keeps its first 48 bytes and appends its std::hash in
// hex, so long names sharing their first 48 bytes differ unless their hashes collide.
std::string NameKey(const std::string& UserName) {
    std::string key = os::AsciiUpper(os::Trim(UserName));
    if (key.size() <= kNameKeyBytes) return key;
    char digest[17];
    // snprintf into 17 bytes writes at most 16 digits plus the terminator, so the key never
    // exceeds 64 bytes.
    std::snprintf(digest, sizeof(digest), "%016zx", std::hash<std::string>{}(key));
    return key.substr(0, kNameKeyKept) + digest;
}
std::string PairKey(const std::string& Address, const std::string& UserName) {
    return Address + '\n' + NameKey(UserName);
}
}  // namespace

// The first kFreeFailures failures cost nothing, the next one waits kFirstDelay, and each further
// one doubles it. With 6 failures and a 60 s ceiling, d doubles at i = 4 and 5, giving 4 s. With 8
// failures and a 10 s ceiling it goes 1, 2, 4, 8, 16 s and is cut to 10 s. The loop stops once d
// reaches the ceiling, so a huge count neither loops long nor overflows d.
std::chrono::milliseconds TLoginThrottle::DelayAfter(int Failures, std::chrono::milliseconds Ceiling) {
    if (Failures <= kFreeFailures) return std::chrono::milliseconds(0);
    std::chrono::milliseconds d = kFirstDelay;
    for (int i = kFreeFailures + 1; i < Failures && d < Ceiling; ++i) d *= 2;
    return std::min(d, Ceiling);
}

const TLoginThrottle::TKeys::TEntry* TLoginThrottle::TKeys::Find(const std::string& Key) const {
    auto it = keys_.find(Key);
    return it == keys_.end() ? nullptr : &it->second.entry;
}

void TLoginThrottle::TKeys::Count(const std::string& Key, std::chrono::milliseconds Ceiling, Clock::time_point Now) {
    auto it = keys_.find(Key);
    if (it == keys_.end()) {
        // A new key in a full table evicts the longest-quiet fresh key, or the longest-quiet
        // delayed one when none are fresh. The table holds keys here, so DropFirst always has a
        // front to take.
        if (keys_.size() >= kMostKeys) DropFirst(fresh_.empty() ? delayed_ : fresh_);
        it = keys_.try_emplace(Key).first;
    } else {
        // An existing key leaves its list first, so that after this failure it is queued again at
        // the back of the list it now belongs to.
        OrderOf(it->second).erase(it->second.at);
    }
    TItem& item = it->second;
    TEntry& e = item.entry;
    ++e.failures;
    e.last = Now;
    e.until = Now + DelayAfter(e.failures, Ceiling);
    // Once delayed, an item stays in the delayed list even after Uncount lowers its count.
    item.delayed = item.delayed || e.failures > kFreeFailures;
    TOrder& order = OrderOf(item);
    // The list stores the map node's address. std::unordered_map keeps element addresses valid
    // across rehashing, so the pointer lasts until the key is erased.
    item.at = order.insert(order.end(), &*it);
}

// Takes back failures that a success showed to be the owner's own typing; the delay left is
// that of the failures that remain, from the last one.
void TLoginThrottle::TKeys::Uncount(const std::string& Key, int Failures, std::chrono::milliseconds Ceiling) {
    auto it = keys_.find(Key);
    if (it == keys_.end()) return;
    TEntry& e = it->second.entry;
    e.failures -= Failures;
    if (e.failures <= 0) {
        Remove(Key);
        return;
    }
    // min never lengthens a running wait. For example, 6 failures end at last + 4 s; taking back 2
    // leaves 4 failures and last + 1 s.
    e.until = std::min(e.until, e.last + DelayAfter(e.failures, Ceiling));
}

int TLoginThrottle::TKeys::Remove(const std::string& Key) {
    auto it = keys_.find(Key);
    if (it == keys_.end()) return 0;
    const int failures = it->second.entry.failures;
    OrderOf(it->second).erase(it->second.at);
    keys_.erase(it);
    return failures;
}

// The list entry and the map entry go together, so every list pointer names a held key.
void TLoginThrottle::TKeys::DropFirst(TOrder& Order) {
    auto it = keys_.find(Order.front()->first);
    Order.pop_front();
    keys_.erase(it);
}

// The last failure only moves forward, so the keys to forget are the first of each order.
void TLoginThrottle::TKeys::Forget(Clock::time_point Now) {
    // Each list is cut at its first key still inside kForgetAfter, because every key behind it
    // failed later.
    for (TOrder* order : {&fresh_, &delayed_})
        while (!order->empty() && Now - order->front()->second.entry.last > kForgetAfter)
            DropFirst(*order);
}

void TLoginThrottle::TKeys::Clear() {
    keys_.clear();
    fresh_.clear();
    delayed_.clear();
}

std::chrono::milliseconds TLoginThrottle::Left(const TKeys& Keys, const std::string& Key, Clock::time_point Now) {
    const TKeys::TEntry* e = Keys.Find(Key);
    if (!e || e->until <= Now) return std::chrono::milliseconds(0);
    // Rounded up, so 0.3 ms still to run is reported as 1 ms rather than as a zero that would let
    // the check through.
    return std::chrono::ceil<std::chrono::milliseconds>(e->until - Now);
}

// Every step first drops what has gone quiet, so a key still held is a key that counts.
TLoginThrottle::Clock::time_point TLoginThrottle::Forget() {
    const auto now = now_();
    for (TKeys* keys : {&byAddress_, &byName_, &byPair_}) keys->Forget(now);
    return now;
}

std::chrono::milliseconds TLoginThrottle::WaitFor(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto now = Forget();
    auto wait = Left(byAddress_, Address, now);
    // A name's delay reaches only an address holding a pair entry for that name, that is, one that
    // failed on it and was neither forgotten nor cleared by a success.
    if (byPair_.Find(PairKey(Address, UserName))) wait = std::max(wait, Left(byName_, NameKey(UserName), now));
    return wait;
}

void TLoginThrottle::Failed(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto now = Forget();
    byAddress_.Count(Address, kAddressCeiling, now);
    byName_.Count(NameKey(UserName), kNameCeiling, now);
    // Pair keys wait under the address ceiling, not the name ceiling.
    byPair_.Count(PairKey(Address, UserName), kAddressCeiling, now);
}

void TLoginThrottle::Succeeded(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    Forget();
    // Remove returns 0 only for an absent pair, since a held key has at least one failure. In that
    // case there is nothing to give back.
    const int failures = byPair_.Remove(PairKey(Address, UserName));
    if (failures == 0) return;
    byAddress_.Uncount(Address, failures, kAddressCeiling);
    byName_.Uncount(NameKey(UserName), failures, kNameCeiling);
}

void TLoginThrottle::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    for (TKeys* keys : {&byAddress_, &byName_, &byPair_}) keys->Clear();
}

size_t TLoginThrottle::KeyCount() {
    std::lock_guard<std::mutex> lock(mu_);
    Forget();
    return byAddress_.Size() + byName_.Size() + byPair_.Size();
}

TLoginThrottle& LoginThrottle() {
    static TLoginThrottle throttle;
    return throttle;
}

std::string LoginWaitText(std::chrono::milliseconds Wait, bool RightToLeft) {
    static constexpr os::CountNouns kSeconds{"second", "seconds", "ثانية واحدة", "ثانيتين", "ثوانٍ", "ثانية", "ثانية"};
    const std::string seconds =
        os::CountText(std::max<long long>(1, (Wait.count() + 999) / 1000), kSeconds, RightToLeft);
    return RightToLeft ? "محاولات دخول فاشلة كثيرة. يرجى الانتظار " + seconds + " ثم المحاولة مرة أخرى."
                       : "Too many failed logins. Please wait " + seconds + " and try again.";
}
