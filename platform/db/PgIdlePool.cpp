#include "platform/db/PgIdlePool.h"

#include <poll.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/PgAllowance.h"

namespace db::pgpool {
namespace {

using Clock = std::chrono::steady_clock;

// More idle connections than this are closed as they come back: a process keeps what its
// busiest moment used, not what a crowd of logins once opened.
constexpr size_t kMostIdle = 64;

struct Idle {
    PGconn* conn;
    Clock::time_point since;
};

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
        turnCv_.notify_all();
        if (reaper_.joinable()) reaper_.join();
        CloseAll();
    }

    // A connection that looked alive may die while the server is asked what it allows (its
    // flow was dropped while idle, and no goodbye came): it goes through Finish, and the user
    // goes on with the next idle one or a new one. A second new one that dies so is the
    // caller's to report: the server drops every connection. One that does not answer within
    // the question's limit (its flow went silent) is closed too, and the user is told the
    // server cannot be reached: asking the next idle one would make him wait a limit for each
    // (TakeOnce never hands out a new one that did not answer).
    PGconn* Take(const std::string& key, const std::function<PGconn*()>& open) {
        for (int newDied = 0;;) {
            const Handed h = TakeOnce(key, open);
            if (!h.diedAsked || (h.made && ++newDied == 2)) return h.conn;
            Finish(h.conn);
            if (h.silent) throw Silent();
        }
    }

    // A question to the server of the key's connections (or a connection being made) is under
    // way; when it ends, the server answered it, gave no answer, or (a connection made) let a
    // question follow: a relay may pass a connection and swallow every question on it.
    enum class Outcome { Answered, Unanswered, Connected };
    std::uint64_t Begin(const std::string& key) {
        std::lock_guard<std::mutex> lock(contactMu_);
        contacts_[++lastContact_] = {key, Clock::now()};
        return lastContact_;
    }
    void End(std::uint64_t id, Outcome outcome) {
        std::lock_guard<std::mutex> lock(contactMu_);
        auto it = contacts_.find(id);
        if (it == contacts_.end()) return;
        if (outcome == Outcome::Answered) answered_[it->second.key] = Clock::now();
        if (outcome == Outcome::Unanswered) givenUp_[it->second.key] = Clock::now();
        contacts_.erase(it);
    }

    void Give(const std::string& key, PGconn* conn) {
        if (!conn) return;
        bool fit = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
        {
            std::lock_guard<std::mutex> lock(mu_);
            Returned(conn);
            if (fit && !stopping_ && linger_.count() > 0 && count_ < kMostIdle && (!most_ || RoomToKeep(key))) {
                idle_[key].push_back({conn, Clock::now()});
                ++count_;
                if (!reaper_.joinable()) reaper_ = std::thread([this] { Reap(); });
                return;
            }
        }
        PQfinish(conn);
    }

    void Finish(PGconn* conn) {
        if (!conn) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            Returned(conn);
        }
        PQfinish(conn);
    }

    size_t InUse() {
        std::lock_guard<std::mutex> lock(mu_);
        return Held();
    }

    void SetMostInUse(size_t most, std::chrono::milliseconds wait) {
        std::vector<PGconn*> closing;
        {
            std::lock_guard<std::mutex> lock(mu_);
            most_ = most;
            wait_ = wait;
            if (most_ == 0) allowed_.clear();
            while (most_ && Held() + count_ > most_ && count_ > 0) closing.push_back(TakeOldestIdle());
        }
        for (PGconn* c : closing) PQfinish(c);
        turnCv_.notify_all();
    }

    void SetAllowanceReport(std::function<void(long long)> report) {
        std::lock_guard<std::mutex> lock(mu_);
        report_ = std::move(report);
    }

    void SetAskAgainEvery(std::chrono::milliseconds every) {
        std::lock_guard<std::mutex> lock(mu_);
        askEvery_ = every;
    }

    void SetQuestionLimit(std::chrono::milliseconds limit) {
        std::lock_guard<std::mutex> lock(mu_);
        questionLimit_ = limit;
    }
    std::chrono::milliseconds QuestionLimit() {
        std::lock_guard<std::mutex> lock(mu_);
        return questionLimit_;
    }

    void CloseAll() {
        std::vector<PGconn*> all;
        {
            std::lock_guard<std::mutex> lock(mu_);
            for (auto& [key, list] : idle_)
                for (auto& i : list) all.push_back(i.conn);
            idle_.clear();
            count_ = 0;
        }
        for (PGconn* c : all) PQfinish(c);
    }

    size_t Count() {
        std::lock_guard<std::mutex> lock(mu_);
        return count_;
    }

    void SetLinger(std::chrono::milliseconds linger) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            linger_ = linger;
        }
        cv_.notify_all();
    }

private:
    // A connection handed out: made for this user (else idle), and whether it died while the
    // server was asked (it was alive before), or gave no answer within the question's limit.
    struct Handed {
        PGconn* conn;
        bool made;
        bool diedAsked;
        bool silent = false;  // an idle one that did not answer the pool's question
    };
    DbError Silent() {
        return DbError("The database server did not answer within " + Seconds(QuestionLimit()),
                       sqlstate::kCannotConnect);
    }
    static std::string Seconds(std::chrono::milliseconds d) {
        const long long ms = d.count();
        return std::to_string(ms / 1000) + (ms % 1000 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
    }
    // Whether the server of the key's connections has answered nothing since `since` though it
    // was asked: a question to it was under way from then on, or one got no answer meanwhile.
    // The connections in use are not busy then, but stuck on a network that went silent (or
    // the server is gone).
    bool Unanswered(const std::string& key, Clock::time_point since) {
        std::lock_guard<std::mutex> lock(contactMu_);
        if (auto it = answered_.find(key); it != answered_.end() && it->second >= since) return false;
        if (auto it = givenUp_.find(key); it != givenUp_.end() && it->second >= since) return true;
        for (auto& [id, c] : contacts_)
            if (c.key == key && c.since <= since) return true;
        return false;
    }
    // The server's answer to what it allows, asked on `conn` within the question's limit.
    std::optional<ServerSlots> AskSlots(const std::string& key, PGconn* conn, const std::vector<int>& own,
                                        bool& silent) {
        const std::uint64_t asking = Begin(key);
        std::optional<ServerSlots> slots = AskServerSlots(conn, own, QuestionLimit(), silent);
        End(asking, !silent && PQstatus(conn) == CONNECTION_OK ? Outcome::Answered : Outcome::Unanswered);
        return slots;
    }
    Handed TakeOnce(const std::string& key, const std::function<PGconn*()>& open) {
        std::vector<PGconn*> closing;
        PGconn* found = nullptr;
        bool measure = false, askAgain = false;
        std::vector<int> own;
        {
            std::unique_lock<std::mutex> lock(mu_);
            // A turn: below the bound, and not while the first connection to this database asks
            // the server what it allows.
            auto turn = [&] { return stopping_ || !most_ || (!measuring_.count(key) && HasTurn(key)); };
            const Clock::time_point waited = Clock::now();
            if (!turnCv_.wait_for(lock, wait_, turn)) {
                // What the server allowed may be an answer of a crowded moment long gone: the
                // next connection handed out asks again.
                if (auto it = allowed_.find(key); it != allowed_.end()) it->second.askAgain = true;
                // No turn because every connection is stuck on a silent network, or is being
                // made or asks through one: the database cannot be reached, whatever is in use.
                if (Unanswered(key, waited))
                    throw DbError("The database server answered nothing for " + Seconds(wait_) +
                                      " while the program's connections to it waited for answers",
                                  sqlstate::kCannotConnect);
                throw DbError("All " + std::to_string(BoundOf(key)) +
                                  " database server connections this program may hold are in use",
                              sqlstate::kTooManyConnections);
            }
            auto it = idle_.find(key);
            while (it != idle_.end() && !it->second.empty() && !found) {
                // The one given back last: its server process ran most recently.
                PGconn* c = it->second.back().conn;
                it->second.pop_back();
                --count_;
                if (ServerGone(c)) closing.push_back(c);
                else found = c;
            }
            if (found) {
                inUse_[found] = key;
            } else {
                measure = most_ && !HoldsAny(key);
                if (measure) measuring_.insert(key);
                ++opening_[key];
                // A new one takes the place of another database's idle connection.
                while (most_ && Held() + count_ > most_ && count_ > 0) closing.push_back(TakeOldestIdle());
            }
            askAgain = !measure && AskAgainNow(key);
            if (measure || askAgain) own = OwnBackends();
        }
        for (PGconn* c : closing) PQfinish(c);
        bool silent = false;
        if (found) {
            if (askAgain) Asked(key, AskSlots(key, found, own, silent), found, silent);
            return {found, false, silent || PQstatus(found) != CONNECTION_OK, silent};
        }
        PGconn* made = nullptr;
        const std::uint64_t connecting = Begin(key);
        try {
            made = open();
        } catch (...) {
            End(connecting, Outcome::Unanswered);
            Opened(key, nullptr, measure, {});
            if (askAgain) Asked(key, std::nullopt, nullptr, false);
            throw;
        }
        const bool alive = made && PQstatus(made) == CONNECTION_OK;
        End(connecting, alive ? Outcome::Connected : Outcome::Unanswered);
        std::optional<ServerSlots> slots;
        if ((measure || askAgain) && alive) slots = AskSlots(key, made, own, silent);
        // One that did not answer is closed before the next user takes a turn, so that he asks
        // the server in its place.
        Opened(key, silent ? nullptr : made, measure, slots);
        if (askAgain) Asked(key, slots, made, silent);
        if (silent) {
            PQfinish(made);
            throw Silent();
        }
        return {made, true, alive && PQstatus(made) != CONNECTION_OK};
    }

    // Under mu_: the connections handed out, and those being made for a user.
    size_t Held() const {
        size_t n = inUse_.size();
        for (auto& [key, opening] : opening_) n += opening;
        return n;
    }
    // Under mu_: the bound, lowered to what the server allows for connections with this key.
    size_t BoundOf(const std::string& key) const {
        auto it = allowed_.find(key);
        return it == allowed_.end() ? most_ : std::min(most_, it->second.most);
    }
    // Under mu_: those with this key handed out or being made.
    size_t HeldOf(const std::string& key) const {
        auto it = opening_.find(key);
        size_t n = it == opening_.end() ? 0 : it->second;
        for (auto& [conn, k] : inUse_) n += k == key;
        return n;
    }
    size_t IdleOf(const std::string& key) const {
        auto it = idle_.find(key);
        return it == idle_.end() ? 0 : it->second.size();
    }
    // Under mu_: whether one more may be handed out for this key, and whether one more with it
    // may be kept idle: within the bound, and within what the server allows for the key.
    bool HasTurn(const std::string& key) const {
        auto it = allowed_.find(key);
        return Held() < most_ && (it == allowed_.end() || HeldOf(key) < it->second.most);
    }
    bool RoomToKeep(const std::string& key) const {
        auto it = allowed_.find(key);
        return Held() + count_ < most_ && (it == allowed_.end() || HeldOf(key) + IdleOf(key) < it->second.most);
    }
    // Under mu_: whether the pool holds a connection with this key, in use, idle or being made.
    bool HoldsAny(const std::string& key) const {
        if (auto it = idle_.find(key); it != idle_.end() && !it->second.empty()) return true;
        if (auto it = opening_.find(key); it != opening_.end() && it->second > 0) return true;
        for (auto& [conn, k] : inUse_)
            if (k == key) return true;
        return false;
    }
    // Under mu_: the server processes of every connection the pool holds.
    std::vector<int> OwnBackends() const {
        std::vector<int> pids;
        for (auto& [conn, k] : inUse_) pids.push_back(PQbackendPID(conn));
        for (auto& [k, list] : idle_)
            for (auto& i : list) pids.push_back(PQbackendPID(i.conn));
        return pids;
    }
    void Opened(const std::string& key, PGconn* made, bool measured, const std::optional<ServerSlots>& slots) {
        std::function<void()> report;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (--opening_[key] == 0) opening_.erase(key);
            if (made && PQstatus(made) == CONNECTION_OK) inUse_[made] = key;
            if (measured) {
                measuring_.erase(key);
                if (slots) report = Record(key, *slots);
            }
        }
        turnCv_.notify_all();
        if (report) report();
    }
    // Under mu_: what the server allows connections with this key now; the report to make of it.
    std::function<void()> Record(const std::string& key, const ServerSlots& slots) {
        const long long allowed = AllowedConnections(slots);
        Allowance& a = allowed_[key];
        a.most = size_t(allowed);
        a.askedAt = Clock::now();
        if (!report_) return {};
        return [report = report_, allowed] { report(allowed); };
    }
    // Under mu_: whether the connection handed out now asks the server again what it allows: a
    // wait for this database ran out since the last answer, or the answer is older than
    // askEvery_. One user asks at a time, and turns go on meanwhile.
    bool AskAgainNow(const std::string& key) {
        auto it = allowed_.find(key);
        if (!most_ || it == allowed_.end() || it->second.asking) return false;
        Allowance& a = it->second;
        if (!a.askAgain && Clock::now() - a.askedAt < askEvery_) return false;
        a.asking = true;
        a.askAgain = false;
        a.askedAt = Clock::now();
        return true;
    }
    // The answer to AskAgainNow's question, asked on `conn`; nothing when the server did not
    // say (the old answer stands until the next time, which is the next connection handed out
    // when this one died asking).
    void Asked(const std::string& key, const std::optional<ServerSlots>& slots, PGconn* conn, bool silent) {
        std::function<void()> report;
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto it = allowed_.find(key);
            if (it == allowed_.end()) return;  // the bound was lifted meanwhile
            it->second.asking = false;
            if (slots) report = Record(key, *slots);
            else if (silent || (conn && PQstatus(conn) != CONNECTION_OK)) it->second.askAgain = true;
        }
        turnCv_.notify_all();
        if (report) report();
    }
    // Under mu_: a connection back from its user lets the next waiting user take a turn.
    void Returned(PGconn* conn) {
        if (inUse_.erase(conn)) turnCv_.notify_all();
    }
    // Under mu_: the idle connection that waited longest, of any key; count_ > 0.
    PGconn* TakeOldestIdle() {
        auto oldest = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it)
            if (!it->second.empty() &&
                (oldest == idle_.end() || it->second.front().since < oldest->second.front().since))
                oldest = it;
        PGconn* c = oldest->second.front().conn;
        oldest->second.pop_front();
        --count_;
        return c;
    }

    // Closes what waited longer than the linger time, and sleeps until the next one is due.
    void Reap() {
        std::unique_lock<std::mutex> lock(mu_);
        while (!stopping_) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::max(linger_, std::chrono::milliseconds(1000));
            std::vector<PGconn*> expired;
            for (auto& [key, list] : idle_) {
                // Oldest first: each list is in the order the connections came back.
                while (!list.empty() && now - list.front().since >= linger_) {
                    expired.push_back(list.front().conn);
                    list.pop_front();
                    --count_;
                }
                if (!list.empty()) next = std::min(next, list.front().since + linger_);
            }
            if (!expired.empty()) {
                lock.unlock();
                for (PGconn* c : expired) PQfinish(c);
                lock.lock();
                continue;
            }
            cv_.wait_until(lock, next);
        }
    }

    std::mutex mu_;
    std::condition_variable cv_;      // the reaper's
    std::condition_variable turnCv_;  // users waiting for a turn
    std::map<std::string, std::deque<Idle>> idle_;
    size_t count_ = 0;
    std::unordered_map<PGconn*, std::string> inUse_;  // with the key each was made with
    std::map<std::string, size_t> opening_;           // being made, by key
    std::set<std::string> measuring_;                 // keys whose server is being asked
    struct Allowance {
        size_t most = 0;  // what the server allowed
        Clock::time_point askedAt;
        bool askAgain = false;  // a wait ran out since
        bool asking = false;
    };
    std::map<std::string, Allowance> allowed_;  // by key
    std::function<void(long long)> report_;
    std::chrono::milliseconds askEvery_ = std::chrono::minutes(1);
    std::chrono::milliseconds questionLimit_ = std::chrono::seconds(10);
    // Questions to the server under way (statements, connections being made, the pool's own
    // questions), and when each key's server last answered one, and last left one unanswered.
    struct Contact {
        std::string key;
        Clock::time_point since;
    };
    std::mutex contactMu_;
    std::unordered_map<std::uint64_t, Contact> contacts_;
    std::uint64_t lastContact_ = 0;
    std::map<std::string, Clock::time_point> answered_, givenUp_;
    size_t most_ = 0;
    std::chrono::milliseconds wait_{0};
    std::chrono::milliseconds linger_{0};
    bool stopping_ = false;
    std::thread reaper_;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

bool ServerGone(PGconn* conn) {
    if (PQstatus(conn) != CONNECTION_OK) return true;
    pollfd p{PQsocket(conn), POLLIN, 0};
    if (p.fd < 0) return true;
    return ::poll(&p, 1, 0) != 0;
}

PGconn* Take(const std::string& key, const std::function<PGconn*()>& open) { return ThePool().Take(key, open); }
void Give(const std::string& key, PGconn* conn) { ThePool().Give(key, conn); }
void Finish(PGconn* conn) { ThePool().Finish(conn); }
size_t InUseCount() { return ThePool().InUse(); }
void SetMostInUse(size_t most, std::chrono::milliseconds wait) { ThePool().SetMostInUse(most, wait); }
void CloseAll() { ThePool().CloseAll(); }
size_t IdleCount() { return ThePool().Count(); }
void SetLinger(std::chrono::milliseconds linger) { ThePool().SetLinger(linger); }
void SetAllowanceReport(std::function<void(long long)> report) { ThePool().SetAllowanceReport(std::move(report)); }
void SetAskAgainEvery(std::chrono::milliseconds every) { ThePool().SetAskAgainEvery(every); }
void SetQuestionLimit(std::chrono::milliseconds limit) { ThePool().SetQuestionLimit(limit); }
std::chrono::milliseconds QuestionLimit() { return ThePool().QuestionLimit(); }

Asking::Asking(const std::string& key) : id_(ThePool().Begin(key)) {}
Asking::~Asking() {
    if (!ended_) ThePool().End(id_, Pool::Outcome::Unanswered);
}
void Asking::Answered() {
    if (!ended_) ThePool().End(id_, Pool::Outcome::Answered);
    ended_ = true;
}

}  // namespace db::pgpool
