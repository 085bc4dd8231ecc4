#pragma once
// All live sessions of a server (or of a test harness): creation with unguessable ids,
// look-up, the idle time-out, the start and end hooks of the application, and the cache
// folder root (folders an earlier run left are swept at start; the served files of live
// sessions as their time is over).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "platform/web/ClientLog.h"
#include "platform/web/QuestionPlaces.h"
#include "platform/web/Session.h"

namespace web {

// How long a blocking question waits for its answer before it is withdrawn as if No were chosen.
constexpr std::chrono::minutes kUnansweredQuestionLimit{3};

struct SessionOptions {
    std::chrono::milliseconds idleTimeout = std::chrono::minutes(30);
    // A session whose page never sent its start event goes sooner (a page that failed to
    // load, or someone making sessions in bulk).
    std::chrono::milliseconds unstartedTimeout = std::chrono::minutes(1);
    // A session nobody logged into goes after this much idle time.
    std::chrono::milliseconds anonymousTimeout = std::chrono::minutes(5);
    // Caps on new sessions: anonymous sessions of one client address, and sessions in all, of
    // which pages nobody logged into hold at most AnonymousPlaces. With either reached, a
    // newcomer takes the place of a page nobody logged into of the client address holding most
    // of them (the newcomer counted with its own), the one of its pages a person left alone
    // longest (Session::UnattendedFor): a client's flood turns over its own pages. A logged-in
    // page never gives way; when no page may, the newcomer is refused.
    size_t maxAnonymousPerAddress = 100;
    size_t maxSessions = 1000;
    // Caps on logged-in sessions: of one user name, of one client address, and in all (0: no
    // cap in all). A cap of one user name set here stands as set (the owner's own choice); unset
    // (0) it is kDefaultLoginsPerUser, lowered to UserLoginPlaces for all but the members of the
    // administrators' group (UserLoginCap). The total is the administrator's own choice, never
    // a database's count (sessions share the database's connections between their events), and
    // keeps out no administrator. Whatever it is, logged-in sessions hold at most LoginPlaces,
    // an administrator's all but one place: a new page for a login is always to be had.
    size_t maxSignedInPerUser = 0;
    size_t maxSignedInPerAddress = 50;
    size_t maxSignedIn = 0;
    // A logged-in session whose database connection went unused this long gives it back
    // (IdleHook) and opens it again at its next use.
    std::chrono::milliseconds connectionIdle = std::chrono::minutes(2);
    // A blocking question asked while the event holds an open transaction (QuestionHook) is
    // withdrawn after this long, and the event fails, so that the transaction rolls back.
    std::chrono::milliseconds questionInTransaction = std::chrono::seconds(30);
    // A blocking question nobody answers is withdrawn after this long, as if No were chosen:
    // nothing of its action is done, a box says so, and its event's thread is free again.
    std::chrono::milliseconds questionTimeout = kUnansweredQuestionLimit;
    // Blocking questions waiting at once: of one user name across its pages, and in all (a
    // server takes at most half its event threads; the administrators' questions are held by
    // their own cap only); 0: no cap. A further question is not asked: its action stops with a
    // box that says why.
    size_t maxQuestionsPerUser = 3;
    size_t maxQuestions = 128;
    std::chrono::milliseconds sweepInterval = std::chrono::seconds(5);  // 0: no sweeper thread
    std::filesystem::path cacheRoot;                                    // empty: sessions get no cache folder
    std::string cacheUrlPrefix = "/cache/";
    // A served file of a session's cache folder (Session::AddServedFile) goes this long after
    // the browser first fetched it, and a session keeps at most this many of them.
    std::chrono::milliseconds servedFileGrace = std::chrono::minutes(5);
    size_t maxServedFiles = 10;
    std::string title;  // page title of new sessions
};

using SessionHook = std::function<void(Session&)>;
using SessionPredicate = std::function<bool(Session&)>;

// The places of a server holding `maxSessions` that pages nobody logged into may hold: about four
// fifths. However many addresses a guest brings, its pages age while only polled, and a page for
// the staff is always to be had in place of one of the client holding most.
constexpr size_t AnonymousPlaces(size_t maxSessions) {
    return maxSessions - maxSessions / 5 > 0 ? maxSessions - maxSessions / 5 : 1;
}
// The places logged-in sessions may hold: all but a few (a twentieth, at least 2), kept for new
// pages, so that the staff reach the login window whatever the logged-in pages hold. They are
// never all of them: at 2 places one is kept, at 1 none (its one page logs in).
constexpr size_t LoginPlaces(size_t maxSessions) {
    const size_t kept = maxSessions / 20 > 2 ? maxSessions / 20 : 2;
    return maxSessions > kept ? maxSessions - kept : 1;
}
// The logged-in sessions of one user name when the program ini sets no cap of its own.
constexpr size_t kDefaultLoginsPerUser = 20;
// The places one user name's logged-in sessions may hold by default: a fifth, so that one clerk's
// tabs leave the others theirs, but at least 2, so that a page that died without a goodbye (a
// tablet's battery, a lost network) locks nobody out until it times out.
constexpr size_t UserLoginPlaces(size_t maxSessions) { return maxSessions / 5 > 2 ? maxSessions / 5 : 2; }
// The cap of one user name's logged-in sessions in force (SessionOptions::maxSignedInPerUser).
constexpr size_t UserLoginCap(const SessionOptions& o, bool administrator) {
    if (o.maxSignedInPerUser) return o.maxSignedInPerUser;
    if (administrator) return kDefaultLoginsPerUser;
    const size_t fifth = UserLoginPlaces(o.maxSessions);
    return fifth < kDefaultLoginsPerUser ? fifth : kDefaultLoginsPerUser;
}
// The caps on sessions in force, in one line for the log.
std::string DescribeSessionCaps(const SessionOptions& o);

class SessionManager {
public:
    explicit SessionManager(SessionOptions options = {});
    ~SessionManager();  // ends every session

    const SessionOptions& Options() const { return options_; }
    // The places of the blocking questions waiting (maxQuestionsPerUser, maxQuestions).
    QuestionPlaces& Questions() { return questions_; }
    // Hooks run as events of the session: start when the browser's page loads (the
    // application attaches its state and shows its main form), end when it goes.
    void SetStartHook(SessionHook hook) { onStart_ = std::move(hook); }
    void SetEndHook(SessionHook hook) { onEnd_ = std::move(hook); }
    void SetStopHandler(std::function<void()> h) { onStop_ = std::move(h); }
    // Runs at each sweep for every logged-in session while no event of it runs: the
    // application gives back a connection unused for connectionIdle (a page whose timers send
    // events is never idle itself, but its connection may be).
    void SetIdleHook(SessionHook hook) { onIdle_ = std::move(hook); }
    // Runs on the event's thread at the end of each event of a session, before the next may
    // run (the application lets others use a database connection while its user pauses).
    void SetEventEndHook(SessionHook hook) { onEventEnd_ = std::move(hook); }
    // Runs on the event's thread before one of its blocking questions waits for the answer:
    // the application lets go of what a person's pause must not hold (a database connection
    // between statements). It answers whether the event still holds an open transaction: the
    // question then waits at most questionInTransaction.
    using QuestionHook = std::function<bool(Session&)>;
    void SetQuestionHook(QuestionHook hook) { onQuestion_ = std::move(hook); }
    // Runs on the event's thread when a logged-in session's question finds the share of all
    // questions (maxQuestions) taken: whether its user is one of the administrators at this
    // moment, whose questions no share holds. A failure counts as not.
    void SetAdministratorHook(SessionPredicate hook) { isAdministrator_ = std::move(hook); }
    // Runs on the event's thread before each event of a logged-in session: whether its login
    // still stands (the application reads the account as stored, which another server on the
    // same database may have deleted). False ends the session: nothing of the event runs and the
    // page is told to reload, into the login. A failure counts as standing.
    void SetLoginCheck(SessionPredicate hook) { loginCheck_ = std::move(hook); }

    // A new session; nullptr when a cap refuses it (Refusal then says why).
    std::shared_ptr<Session> Create(const std::string& clientAddress);
    enum class Refusal { None, AddressFull, ServerFull, UserFull, AddressLoginsFull, LoginsFull, LoginPlacesFull };
    std::shared_ptr<Session> Create(const std::string& clientAddress, Refusal& refusal);
    // The text a refused browser shows, in both languages ({"en": ..., "ar": ...}).
    static json RefusalText(Refusal refusal);
    static std::string RefusalText(Refusal refusal, bool rightToLeft);
    // Marks the session logged in as UserName (Account: the application's key of the stored
    // account) unless a cap of logged-in sessions refuses it (Refusal says which); nothing of
    // the user's is ended. The session itself is not counted. An administrator (a member of the
    // administrators' group) passes the cap of logged-in sessions in all and the places kept for
    // new pages but the last, and is held per user name by maxSignedInPerUser only (see
    // UserLoginCap); never the cap per address.
    bool SignIn(Session& s, const std::string& userName, Refusal& refusal, bool administrator = false,
                const std::string& account = {});
    // Ends at once the logged-in sessions of Account (an account deleted, or its password
    // changed), but Except: their places are free, and their pages reload into the login at
    // their next request. Answers how many ended.
    size_t EndLoginsOf(const std::string& account, const Session* except = nullptr);
    // Ends a session at its browser's request (the page closed for good): only with the
    // session's own cookie secret and token. False when they do not match or it is gone.
    bool EndOnRequest(const std::string& handle, const std::string& secret, const std::string& token);
    std::shared_ptr<Session> Find(const std::string& handle) const;
    size_t Count() const;
    // The users logged in at this moment: distinct user names (letter case aside) of the live
    // sessions someone is logged into.
    size_t SignedInCount() const;
    void End(const std::string& handle);
    void EndAll();
    // Ends the sessions idle for longer than the time-out (the sweeper calls it).
    void SweepIdle();
    // Deletes the served files whose grace time is over at `now` (the sweeper calls it).
    void SweepServedFiles(std::chrono::steady_clock::time_point now);
    // Writes a log line that a client can cause at will (a refused input, a refused request):
    // the first of its kind from that client within a minute, the rest as one count a minute.
    void LogForClient(const ClientLog::Kind& kind, const std::string& clientAddress, const std::string& line) {
        tallies_.Note(kind, clientAddress, line);
    }

    // Used by sessions.
    void FireStart(Session& s) {
        if (onStart_) onStart_(s);
    }
    void FireEnd(Session& s) {
        if (onEnd_) onEnd_(s);
    }
    void FireEventEnd(Session& s) {
        if (onEventEnd_) onEventEnd_(s);
    }
    bool FireQuestion(Session& s) { return onQuestion_ && onQuestion_(s); }
    bool FireAdministrator(Session& s) { return isAdministrator_ && isAdministrator_(s); }
    bool FireLoginCheck(Session& s);
    void RequestStop() {
        if (onStop_) onStop_();
    }

private:
    void SweepStaleCache();
    void ReleaseIdleConnections();
    // The sessions at this moment, taken under the map's lock and used without it.
    std::vector<std::shared_ptr<Session>> Snapshot() const;
    using SessionMap = std::map<std::string, std::shared_ptr<Session>>;
    // Under the map's lock: the page that gives way to a newcomer of client `address`, or end().
    SessionMap::iterator PageToGiveWay(const std::string& address);
    void SweeperLoop();

    SessionOptions options_;
    QuestionPlaces questions_;
    SessionHook onStart_, onEnd_, onIdle_, onEventEnd_;
    QuestionHook onQuestion_;
    SessionPredicate isAdministrator_, loginCheck_;
    std::function<void()> onStop_;
    // Every request looks its session up: readers share the lock.
    mutable std::shared_mutex mu_;
    SessionMap sessions_;
    ClientLog tallies_;    // what clients caused, a line per address, kind and minute
    std::mutex signInMu_;  // one login counted and marked at a time
    std::mutex sweepMu_;
    std::condition_variable sweepCv_;
    bool stopping_ = false;
    std::thread sweeper_;
    int cacheRootLock_ = -1;  // held while this manager owns the cache root (see SweepStaleCache)
};

// Random bytes from the kernel, as lower-case hex.
std::string RandomHex(size_t bytes);
// Compares two secrets in constant time; an empty one matches nothing.
bool SecretsMatch(const std::string& a, const std::string& b);

}  // namespace web
