#include "platform/db/PgIdlePool.h"

#include <poll.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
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
        if (reaper_.joinable()) reaper_.join();
        CloseAll();
    }

    PGconn* Take(const std::string& key) {
        std::vector<PGconn*> dead;
        PGconn* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto it = idle_.find(key);
            while (it != idle_.end() && !it->second.empty() && !found) {
                // The one given back last: its server process ran most recently.
                PGconn* c = it->second.back().conn;
                it->second.pop_back();
                --count_;
                if (ServerGone(c)) dead.push_back(c);
                else found = c;
            }
        }
        for (PGconn* c : dead) PQfinish(c);
        return found;
    }

    void Give(const std::string& key, PGconn* conn) {
        if (!conn) return;
        bool fit = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (fit && !stopping_ && linger_.count() > 0 && count_ < kMostIdle) {
                idle_[key].push_back({conn, Clock::now()});
                ++count_;
                if (!reaper_.joinable()) reaper_ = std::thread([this] { Reap(); });
                return;
            }
        }
        PQfinish(conn);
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
    std::condition_variable cv_;
    std::map<std::string, std::deque<Idle>> idle_;
    size_t count_ = 0;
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

PGconn* Take(const std::string& key) { return ThePool().Take(key); }
void Give(const std::string& key, PGconn* conn) { ThePool().Give(key, conn); }
void CloseAll() { ThePool().CloseAll(); }
size_t IdleCount() { return ThePool().Count(); }
void SetLinger(std::chrono::milliseconds linger) { ThePool().SetLinger(linger); }

}  // namespace db::pgpool
