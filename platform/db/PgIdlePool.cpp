#include "platform/db/PgIdlePool.h"

#include <poll.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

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

    PGconn* Take(const std::string& key, const std::function<PGconn*()>& open) {
        std::vector<PGconn*> closing;
        PGconn* found = nullptr;
        {
            std::unique_lock<std::mutex> lock(mu_);
            if (most_ && Held() >= most_) turnCv_.wait_for(lock, wait_, [this] { return Held() < most_ || stopping_; });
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
                inUse_.insert(found);
            } else {
                ++opening_;
                // A new one takes the place of another database's idle connection.
                while (most_ && Held() + count_ > most_ && count_ > 0) closing.push_back(TakeOldestIdle());
            }
        }
        for (PGconn* c : closing) PQfinish(c);
        if (found) return found;
        PGconn* made = nullptr;
        try {
            made = open();
        } catch (...) {
            Opened(nullptr);
            throw;
        }
        Opened(made);
        return made;
    }

    void Give(const std::string& key, PGconn* conn) {
        if (!conn) return;
        bool fit = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
        {
            std::lock_guard<std::mutex> lock(mu_);
            Returned(conn);
            if (fit && !stopping_ && linger_.count() > 0 && count_ < kMostIdle) {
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
        {
            std::lock_guard<std::mutex> lock(mu_);
            most_ = most;
            wait_ = wait;
        }
        turnCv_.notify_all();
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
    // Under mu_: the connections handed out, and those being made for a user.
    size_t Held() const { return inUse_.size() + opening_; }
    void Opened(PGconn* made) {
        std::lock_guard<std::mutex> lock(mu_);
        --opening_;
        if (made && PQstatus(made) == CONNECTION_OK) inUse_.insert(made);
        else turnCv_.notify_one();
    }
    // Under mu_: a connection back from its user lets the next waiting user take a turn.
    void Returned(PGconn* conn) {
        if (inUse_.erase(conn)) turnCv_.notify_one();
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
    std::unordered_set<PGconn*> inUse_;
    size_t opening_ = 0;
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

}  // namespace db::pgpool
