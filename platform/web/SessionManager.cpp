#include "platform/web/SessionManager.h"

#include <malloc.h>
#include <sys/random.h>

#include <regex>
#include <stdexcept>

#include "platform/web/ErrorLog.h"

namespace web {

std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random numbers available");
        }
        got += size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool SecretsMatch(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

SessionManager::SessionManager(SessionOptions options) : options_(std::move(options)) {
    os::SetPromptHostResolver([]() -> os::PromptHost* { return CurrentSession(); });
    SweepStaleCache();
    if (options_.sweepInterval.count() > 0) sweeper_ = std::thread([this] { SweeperLoop(); });
}

SessionManager::~SessionManager() {
    {
        std::lock_guard<std::mutex> lock(sweepMu_);
        stopping_ = true;
    }
    sweepCv_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    EndAll();
}

void SessionManager::SweepStaleCache() {
    if (options_.cacheRoot.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(options_.cacheRoot, ec);
    // Only folders named like a session handle are ours to remove.
    static const std::regex handle("^[0-9a-f]{16}$");
    for (auto& e : std::filesystem::directory_iterator(options_.cacheRoot, ec))
        if (e.is_directory() && std::regex_match(e.path().filename().string(), handle))
            std::filesystem::remove_all(e.path(), ec);
}

std::shared_ptr<Session> SessionManager::Create(const std::string& clientAddress) {
    Refusal refusal;
    return Create(clientAddress, refusal);
}

std::shared_ptr<Session> SessionManager::Create(const std::string& clientAddress, Refusal& refusal) {
    std::lock_guard<std::shared_mutex> lock(mu_);
    refusal = Refusal::None;
    if (sessions_.size() >= options_.maxSessions) refusal = Refusal::ServerFull;
    size_t sameAddress = 0;
    for (const auto& [h, s] : sessions_)
        if (!s->SignedIn() && s->ClientAddress() == clientAddress) ++sameAddress;
    if (refusal == Refusal::None && sameAddress >= options_.maxAnonymousPerAddress) refusal = Refusal::AddressFull;
    if (refusal != Refusal::None) {
        LogError(std::string("Refused a new session for ") + clientAddress + ": " +
                 (refusal == Refusal::ServerFull ? "the server holds " + std::to_string(sessions_.size()) + " sessions"
                                                 : std::to_string(sameAddress) + " pages of that address are open"));
        return nullptr;
    }
    std::string handle;
    do handle = RandomHex(8);
    while (sessions_.count(handle));
    auto s = std::make_shared<Session>(*this, handle, clientAddress);
    sessions_[handle] = s;
    return s;
}

json SessionManager::RefusalText(Refusal refusal) {
    if (refusal == Refusal::AddressFull)
        return {{"en", "Too many pages of this program are open on this computer. Close some of them and try again."},
                {"ar", "عدد كبير من صفحات البرنامج مفتوح على هذا الجهاز. أغلق بعضها ثم حاول مرة أخرى."}};
    return {{"en", "The server has as many users as it can hold. Please try again in a few minutes."},
            {"ar", "الخادم ممتلئ بالمستخدمين حالياً. يرجى المحاولة مرة أخرى بعد دقائق."}};
}

bool SessionManager::EndOnRequest(const std::string& handle, const std::string& secret, const std::string& token) {
    auto s = Find(handle);
    if (!s || !s->Owns(secret, token)) return false;
    End(handle);
    return true;
}

std::shared_ptr<Session> SessionManager::Find(const std::string& handle) const {
    std::shared_lock<std::shared_mutex> lock(mu_);
    auto it = sessions_.find(handle);
    return it == sessions_.end() ? nullptr : it->second;
}

size_t SessionManager::Count() const {
    std::shared_lock<std::shared_mutex> lock(mu_);
    return sessions_.size();
}

void SessionManager::End(const std::string& handle) {
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::shared_mutex> lock(mu_);
        auto it = sessions_.find(handle);
        if (it == sessions_.end()) return;
        s = it->second;
        sessions_.erase(it);
    }
    s->End();
}

void SessionManager::EndAll() {
    std::map<std::string, std::shared_ptr<Session>> all;
    {
        std::lock_guard<std::shared_mutex> lock(mu_);
        all.swap(sessions_);
    }
    for (auto& [h, s] : all) s->End();
    for (auto& [h, s] : all) s->WaitFinished();
}

void SessionManager::SweepIdle() {
    std::vector<std::shared_ptr<Session>> gone;
    {
        std::lock_guard<std::shared_mutex> lock(mu_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            auto& s = it->second;
            auto limit = !s->Started()   ? std::min(options_.idleTimeout, options_.unstartedTimeout)
                         : !s->SignedIn() ? std::min(options_.idleTimeout, options_.anonymousTimeout)
                                          : options_.idleTimeout;
            if (s->Ended() || (s->CanTimeOut() && s->IdleFor() > limit)) {
                gone.push_back(s);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : gone) s->End();
}

void SessionManager::SweeperLoop() {
    std::unique_lock<std::mutex> lock(sweepMu_);
    while (!stopping_) {
        sweepCv_.wait_for(lock, options_.sweepInterval, [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        SweepIdle();
        // Each event's reply and its working data are freed on the many worker threads' own
        // heaps, where the pages stay with the process: give them back, so that what a server
        // holds is what its sessions hold.
        malloc_trim(0);
        lock.lock();
    }
}

}  // namespace web
