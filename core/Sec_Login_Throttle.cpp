#include "core/Sec_Login_Throttle.h"

#include <algorithm>

#include "platform/os/Text.h"

namespace {
constexpr size_t kPruneAbove = 10000;  // keys kept before quiet ones are dropped

std::string NameKey(const std::string& UserName) { return os::AsciiUpper(os::Trim(UserName)); }
std::string PairKey(const std::string& Address, const std::string& UserName) {
    return Address + '\n' + NameKey(UserName);
}
}  // namespace

std::chrono::milliseconds TLoginThrottle::DelayAfter(int Failures, std::chrono::milliseconds Ceiling) {
    if (Failures <= kFreeFailures) return std::chrono::milliseconds(0);
    std::chrono::milliseconds d = kFirstDelay;
    for (int i = kFreeFailures + 1; i < Failures && d < Ceiling; ++i) d *= 2;
    return std::min(d, Ceiling);
}

std::chrono::milliseconds TLoginThrottle::Left(const TKeys& Keys, const std::string& Key, Clock::time_point Now) {
    auto it = Keys.find(Key);
    if (it == Keys.end() || it->second.until <= Now) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.until - Now);
}

bool TLoginThrottle::FailedOn(const std::string& Key, Clock::time_point Now) const {
    auto it = byPair_.find(Key);
    return it != byPair_.end() && it->second.failures > 0 && Now - it->second.last <= kForgetAfter;
}

std::chrono::milliseconds TLoginThrottle::WaitFor(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto now = now_();
    auto wait = Left(byAddress_, Address, now);
    if (FailedOn(PairKey(Address, UserName), now)) wait = std::max(wait, Left(byName_, NameKey(UserName), now));
    return wait;
}

void TLoginThrottle::Count(TKeys& Keys, const std::string& Key, std::chrono::milliseconds Ceiling,
                           Clock::time_point Now) {
    if (Keys.size() > kPruneAbove) Forget(Keys, Now);
    TEntry& e = Keys[Key];
    if (e.failures > 0 && Now - e.last > kForgetAfter) e.failures = 0;
    ++e.failures;
    e.last = Now;
    e.until = Now + DelayAfter(e.failures, Ceiling);
}

// Takes back failures that a success showed to be the owner's own typing; the delay left is
// that of the failures that remain, from the last one.
void TLoginThrottle::Uncount(TKeys& Keys, const std::string& Key, int Failures, std::chrono::milliseconds Ceiling) {
    auto it = Keys.find(Key);
    if (it == Keys.end()) return;
    TEntry& e = it->second;
    e.failures -= Failures;
    if (e.failures <= 0) {
        Keys.erase(it);
        return;
    }
    e.until = std::min(e.until, e.last + DelayAfter(e.failures, Ceiling));
}

void TLoginThrottle::Forget(TKeys& Keys, Clock::time_point Now) {
    std::erase_if(Keys, [&](const auto& kv) { return Now - kv.second.last > kForgetAfter && kv.second.until <= Now; });
}

void TLoginThrottle::Failed(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto now = now_();
    Count(byAddress_, Address, kAddressCeiling, now);
    Count(byName_, NameKey(UserName), kNameCeiling, now);
    Count(byPair_, PairKey(Address, UserName), kAddressCeiling, now);
}

void TLoginThrottle::Succeeded(const std::string& Address, const std::string& UserName) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = byPair_.find(PairKey(Address, UserName));
    if (it == byPair_.end()) return;
    const int failures = it->second.failures;
    byPair_.erase(it);
    Uncount(byAddress_, Address, failures, kAddressCeiling);
    Uncount(byName_, NameKey(UserName), failures, kNameCeiling);
}

void TLoginThrottle::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    byAddress_.clear();
    byName_.clear();
    byPair_.clear();
}

TLoginThrottle& LoginThrottle() {
    static TLoginThrottle throttle;
    return throttle;
}

std::string LoginWaitText(std::chrono::milliseconds Wait, bool RightToLeft) {
    const std::string seconds = std::to_string(std::max<long long>(1, (Wait.count() + 999) / 1000));
    return RightToLeft ? "محاولات دخول فاشلة كثيرة. يرجى الانتظار " + seconds + " ثانية ثم المحاولة مرة أخرى."
                       : "Too many failed logins. Please wait " + seconds + " seconds and try again.";
}
