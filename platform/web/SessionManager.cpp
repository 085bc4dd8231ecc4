#include "platform/web/SessionManager.h"

#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/web/ClientAddress.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/HttpMessage.h"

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

SessionManager::SessionManager(SessionOptions options)
    : options_(std::move(options)), questions_(options_.maxQuestionsPerUser, options_.maxQuestions) {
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
    if (cacheRootLock_ >= 0) ::close(cacheRootLock_);
}

void SessionManager::SweepStaleCache() {
    if (options_.cacheRoot.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(options_.cacheRoot, ec);
    // The folders are an earlier run's only when no live server holds the root's lock: a
    // second server started on the same program folder (and stopped by its port taken, say)
    // leaves the first one's sessions their files.
    const std::filesystem::path lock = options_.cacheRoot / ".owner";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        LogError(fd < 0 ? "Cannot open " + lock.string() + ": " + std::strerror(errno) +
                              "; the session folders of an earlier run are left there"
                        : "The cache folder " + options_.cacheRoot.string() +
                              " is in use by another running server: its session folders are left alone");
        if (fd >= 0) ::close(fd);
        return;
    }
    cacheRootLock_ = fd;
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
    const std::string address = clientAddress.empty() ? "127.0.0.1" : http::CountedAddress(clientAddress);
    std::shared_ptr<Session> evicted;
    std::shared_ptr<Session> s;
    size_t sameAddress = 0, anonymous = 0, held = 0;
    {
        std::lock_guard<std::shared_mutex> lock(mu_);
        refusal = Refusal::None;
        for (const auto& [h, other] : sessions_)
            if (!other->SignedIn()) {
                ++anonymous;
                if (other->ClientAddress() == address) ++sameAddress;
            }
        if (sameAddress >= options_.maxAnonymousPerAddress) refusal = Refusal::AddressFull;
        if (refusal == Refusal::None &&
            (sessions_.size() >= options_.maxSessions || anonymous >= AnonymousPlaces(options_.maxSessions))) {
            auto room = PageToGiveWay(address);
            if (room == sessions_.end()) {
                refusal = Refusal::ServerFull;
            } else {
                evicted = room->second;
                sessions_.erase(room);
            }
        }
        held = sessions_.size();
        if (refusal == Refusal::None) {
            std::string handle;
            do handle = RandomHex(8);
            while (sessions_.count(handle));
            s = std::make_shared<Session>(*this, handle, address);
            sessions_[handle] = s;
        }
    }
    if (refusal != Refusal::None) {
        tallies_.Note(ClientLog::kRefusedPage, address,
                      std::string("Refused a new session for ") + address + ": " +
                          (refusal == Refusal::ServerFull
                               ? "the server holds " + std::to_string(held) +
                                     " sessions, none of them a page nobody logged into that may give way"
                               : std::to_string(sameAddress) + " pages of that address are open") +
                          " (more of that address are counted, and written once a minute)");
        return nullptr;
    }
    if (evicted) {
        tallies_.Note(ClientLog::kEndedPage, evicted->ClientAddress(),
                      "Ended a page of " + evicted->ClientAddress() + " nobody logged into, for a new one of " +
                          address + " (the server holds " + std::to_string(options_.maxSessions) +
                          " sessions, pages nobody logged into at most " +
                          std::to_string(AnonymousPlaces(options_.maxSessions)) +
                          "; more of that address are counted, and written once a minute)");
        evicted->End();
    }
    return s;
}

SessionManager::SessionMap::iterator SessionManager::PageToGiveWay(const std::string& address) {
    // A page of the client holding most pages nobody logged into, the newcomer counted with its
    // own: a client's flood turns over its own pages, and a waiter's one page goes only to
    // clients holding no more. Of those, the page a person left alone longest: a guest's pages
    // age while they are only polled, and a waiter's page stays young while the waiter clicks,
    // types or chooses.
    std::unordered_map<std::string_view, size_t> held{{address, 1}};
    for (const auto& [h, s] : sessions_)
        if (!s->SignedIn()) ++held[s->ClientAddress()];
    auto chosen = sessions_.end();
    size_t most = 0;
    std::chrono::steady_clock::duration longest{};
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        const Session& s = *it->second;
        if (s.SignedIn()) continue;
        const size_t pages = held[s.ClientAddress()];
        const auto unattended = s.UnattendedFor();
        if (chosen != sessions_.end() && (pages < most || (pages == most && unattended <= longest))) continue;
        if (!s.CanTimeOut()) continue;  // its event runs
        most = pages;
        longest = unattended;
        chosen = it;
    }
    return chosen;
}

bool SessionManager::SignIn(Session& s, const std::string& userName, Refusal& refusal, bool administrator,
                            const std::string& account) {
    // Logins are counted and marked one at a time, but the map's lock is held only for a copy
    // of it: counting takes each session's own lock, which an event holds while it keeps its
    // reply, and every request's look-up would wait behind that.
    std::lock_guard<std::mutex> one(signInMu_);
    refusal = Refusal::None;
    size_t all = 0, sameUser = 0, sameAddress = 0;
    for (const auto& other : Snapshot()) {
        if (other.get() == &s || !other->SignedIn()) continue;
        ++all;
        if (strcasecmp(other->UserName().c_str(), userName.c_str()) == 0) ++sameUser;
        if (other->ClientAddress() == s.ClientAddress()) ++sameAddress;
    }
    const size_t perUser = UserLoginCap(options_, administrator);
    // Past the places kept for new pages only an administrator, and never into the last one.
    const size_t places = !administrator             ? LoginPlaces(options_.maxSessions)
                          : options_.maxSessions > 1 ? options_.maxSessions - 1
                                                     : 1;
    if (sameUser >= perUser) refusal = Refusal::UserFull;
    else if (options_.maxSignedInPerAddress && sameAddress >= options_.maxSignedInPerAddress)
        refusal = Refusal::AddressLoginsFull;
    else if (options_.maxSignedIn && !administrator && all >= options_.maxSignedIn) refusal = Refusal::LoginsFull;
    else if (all >= places) refusal = Refusal::LoginPlacesFull;
    if (refusal != Refusal::None) {
        tallies_.Note(
            ClientLog::kRefusedLogin, s.ClientAddress(),
            "Refused a login of " + userName + " from " + s.ClientAddress() + ": " +
                (refusal == Refusal::UserFull     ? std::to_string(sameUser) + " sessions of that user are logged in"
                 : refusal == Refusal::LoginsFull ? std::to_string(all) + " sessions are logged in"
                 : refusal == Refusal::LoginPlacesFull
                     ? std::to_string(all) + " sessions are logged in, the other places are kept for new pages"
                     : std::to_string(sameAddress) + " sessions of that address are logged in"));
        return false;
    }
    s.SetSignedIn(true, userName, account);
    return true;
}

size_t SessionManager::EndLoginsOf(const std::string& account, const Session* except) {
    if (account.empty()) return 0;
    // Asked of each session without the map's lock (see SignIn); the lock is taken only to take
    // them out.
    std::vector<std::shared_ptr<Session>> of, gone;
    for (auto& s : Snapshot())
        if (s.get() != except && s->SignedIn() && s->Account() == account) of.push_back(std::move(s));
    if (!of.empty()) {
        std::lock_guard<std::shared_mutex> lock(mu_);
        for (auto& s : of)
            if (auto it = sessions_.find(s->Handle()); it != sessions_.end() && it->second == s) {
                sessions_.erase(it);
                gone.push_back(std::move(s));
            }
    }
    for (auto& s : gone) s->End();
    return gone.size();
}

bool SessionManager::FireLoginCheck(Session& s) {
    if (!loginCheck_) return true;
    // A check that cannot read (the database away or busy) lets the event run: its own
    // statements meet the same failure and tell it once.
    try {
        return loginCheck_(s);
    } catch (...) {
        return true;
    }
}

std::string DescribeSessionCaps(const SessionOptions& o) {
    auto n = [](size_t v) { return std::to_string(v); };
    return "Sessions: at most " + n(o.maxSessions) + " pages, of them " + n(AnonymousPlaces(o.maxSessions)) +
           " nobody logged into (" + n(o.maxAnonymousPerAddress) + " of one address) and " +
           n(LoginPlaces(o.maxSessions)) + " logged in (an administrator's " +
           n(o.maxSessions > 1 ? o.maxSessions - 1 : 1) + "); logins of one user name " +
           n(UserLoginCap(o, false)) + " (an administrator's " + n(UserLoginCap(o, true)) + "), of one address " +
           (o.maxSignedInPerAddress ? n(o.maxSignedInPerAddress) : std::string("no cap")) + ", in all " +
           (o.maxSignedIn ? n(o.maxSignedIn) + " (administrators pass it)" : std::string("no cap but the places"));
}

std::string SessionManager::RefusalText(Refusal refusal, bool rightToLeft) {
    return RefusalText(refusal)[rightToLeft ? "ar" : "en"].get<std::string>();
}

json SessionManager::RefusalText(Refusal refusal) {
    if (refusal == Refusal::UserFull)
        return {{"en", "This user name is logged in on too many pages. Log out of some of them and try again."},
                {"ar", "اسم المستخدم هذا مسجل الدخول في صفحات كثيرة. سجّل الخروج من بعضها ثم حاول مرة أخرى."}};
    if (refusal == Refusal::AddressLoginsFull)
        return {
            {"en", "Too many users are logged in from this computer. Log out of some pages and try again."},
            {"ar", "عدد كبير من المستخدمين مسجل الدخول من هذا الجهاز. سجّل الخروج من بعض الصفحات ثم حاول مرة أخرى."}};
    if (refusal == Refusal::LoginsFull)
        return {
            {"en", "The server has as many logged-in users as it is set to hold. Please try again in a few minutes."},
            {"ar", "عدد المستخدمين المسجلين بلغ الحد المضبوط للخادم. يرجى المحاولة مرة أخرى بعد دقائق."}};
    if (refusal == Refusal::LoginPlacesFull)
        return {{"en",
                 "The server holds as many logged-in pages as it can. Log out of pages you no longer use, or "
                 "try again in a few minutes."},
                {"ar",
                 "الخادم يحمل أكبر عدد يمكنه من الصفحات المسجلة الدخول. سجّل الخروج من الصفحات التي لم تعد "
                 "تستخدمها، أو حاول مرة أخرى بعد دقائق."}};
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

size_t SessionManager::SignedInCount() const {
    // A user on several pages counts once; a page that ended stays listed until the next sweep.
    // Asked of each session without the map's lock (see SignIn).
    std::set<std::string, http::CaseLess> users;  // names compare as at the login
    for (const auto& s : Snapshot())
        if (s->SignedIn() && !s->Ended()) users.insert(s->UserName());
    return users.size();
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

std::vector<std::shared_ptr<Session>> SessionManager::Snapshot() const {
    std::shared_lock<std::shared_mutex> lock(mu_);
    std::vector<std::shared_ptr<Session>> all;
    all.reserve(sessions_.size());
    for (const auto& [h, s] : sessions_) all.push_back(s);
    return all;
}

void SessionManager::SweepIdle() {
    // Which sessions are idle is asked of each without the map's lock (see SignIn); the lock
    // is taken only to take them out.
    std::vector<std::shared_ptr<Session>> idle, gone;
    for (auto& s : Snapshot()) {
        auto limit = !s->Started()    ? std::min(options_.idleTimeout, options_.unstartedTimeout)
                     : !s->SignedIn() ? std::min(options_.idleTimeout, options_.anonymousTimeout)
                                      : options_.idleTimeout;
        if (s->Ended() || (s->CanTimeOut() && s->IdleFor() > limit)) idle.push_back(std::move(s));
    }
    if (!idle.empty()) {
        std::lock_guard<std::shared_mutex> lock(mu_);
        for (auto& s : idle)
            if (auto it = sessions_.find(s->Handle()); it != sessions_.end() && it->second == s) {
                sessions_.erase(it);
                gone.push_back(std::move(s));  // not one that was ended and taken out meanwhile
            }
    }
    for (auto& s : gone) s->End();
    tallies_.Flush();
    ReleaseIdleConnections();
}

void SessionManager::SweepServedFiles(std::chrono::steady_clock::time_point now) {
    for (auto& s : Snapshot()) s->PruneServedFiles(now);
}

void SessionManager::ReleaseIdleConnections() {
    if (!onIdle_) return;
    for (auto& s : Snapshot())
        if (s->SignedIn()) s->RunWhileIdle(onIdle_);
}

void SessionManager::SweeperLoop() {
    std::unique_lock<std::mutex> lock(sweepMu_);
    while (!stopping_) {
        sweepCv_.wait_for(lock, options_.sweepInterval, [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        SweepIdle();
        SweepServedFiles(std::chrono::steady_clock::now());
        // Each event's reply and its working data are freed on the many worker threads' own
        // heaps, where the pages stay with the process: give them back, so that what a server
        // holds is what its sessions hold.
        malloc_trim(0);
        lock.lock();
    }
}

}  // namespace web
