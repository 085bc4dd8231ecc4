#pragma once
// libpq connections this process opened and is not using at the moment, kept open a while for
// the next user with the same parameters. A server process starts for every new connection
// and reads its catalog afresh for every table it touches: a crowd of sessions that use their
// connection a few milliseconds at a time need only as many as run at once, and those stay
// warm. Only a connection that is healthy and outside any transaction is kept; one that waited
// longer than the linger time, or that the server ended meanwhile, is closed.
//
// The pool also bounds the connections the process holds at once, in use and idle together
// (SetMostInUse): a user who finds them all in use waits for one to come back, and is told the
// database is busy when none comes back within the wait. The bound is never above what the
// database server allows the process (PgAllowance.h), asked on the first connection of a
// database while the pool holds none to it, and asked again on a connection handed out once a
// wait for a turn ran out, or when the last answer is older than a minute: a low answer of a
// crowded moment does not hold once the others have gone.
#include <libpq-fe.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace db::pgpool {

// A connection made with these parameters (the key says them): an idle one, or else what Open
// makes (nullptr or a failed one is the caller's to report and give to Finish). Every
// connection handed out counts as in use until it comes back through Give or Finish; none is
// closed any other way. One that dies while the server is asked is closed here, and another
// is handed out in its place; so is one that does not answer within the question limit, and a
// new one that does not raises DbError with sqlstate::kCannotConnect. When the bound is
// reached, it waits its turn; when no turn comes within the bound's wait, it raises DbError
// with sqlstate::kTooManyConnections (the database is busy) and makes none, or with
// sqlstate::kCannotConnect when the server answered nothing during the wait while a question to
// it (a statement, a connection being made, the pool's own) was under way all along: the
// connections are stuck on a network that went silent, not busy.
PGconn* Take(const std::string& key, const std::function<PGconn*()>& open);
// Keeps the connection for the next Take of the same key, or closes it when it is not fit to
// be used again or the bound leaves no room for it beside those in use. The pool owns it
// either way.
void Give(const std::string& key, PGconn* conn);
// Closes a connection that was in use (the server ended it, or its transaction ends with it).
void Finish(PGconn* conn);
// Closes every idle connection (the database is about to be dropped, or the program ends).
void CloseAll();
size_t IdleCount();
size_t InUseCount();
// How long an idle connection is kept; zero (the default) keeps none: every connection given
// back is closed, as a program that never asked for sharing expects.
void SetLinger(std::chrono::milliseconds linger);
// At most this many connections at once, in use and idle (0, the default: no bound, and the
// server is not asked), and how long a user waits for a turn. Idle ones beyond it close.
void SetMostInUse(size_t most, std::chrono::milliseconds wait);
// Told what the server allows each time it is asked (for the log).
void SetAllowanceReport(std::function<void(long long allowed)> report);
// How old the server's answer may grow before a connection handed out asks again (a minute).
void SetAskAgainEvery(std::chrono::milliseconds every);
// How long the program's own short questions wait for the server's answer (10 s): the pool's
// question of what the server allows, a new connection's settings (PgQuestion.h).
void SetQuestionLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds QuestionLimit();

// A question to the server on a connection made with the key (a statement) is under way from
// construction until the end of the scope; Answered() when the server answered it, its refusal
// included. Without it the question got no answer (the connection died, or it was given up).
class Asking {
public:
    explicit Asking(const std::string& key);
    ~Asking();
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;
    void Answered();

private:
    std::uint64_t id_;
    bool ended_ = false;
};

// Whether the server ended the connection (a restart, an administrator's termination): idle,
// it sends nothing unasked, so anything to read means it said goodbye.
bool ServerGone(PGconn* conn);

}  // namespace db::pgpool
