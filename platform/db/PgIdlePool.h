#pragma once
// libpq connections this process opened and is not using at the moment, kept open a while for
// the next user with the same parameters. A server process starts for every new connection
// and reads its catalog afresh for every table it touches: a crowd of sessions that use their
// connection a few milliseconds at a time need only as many as run at once, and those stay
// warm. Only a connection that is healthy and outside any transaction is kept; one that waited
// longer than the linger time, or that the server ended meanwhile, is closed.
#include <libpq-fe.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace db::pgpool {

// An idle connection made with these parameters (the key says them), or nullptr.
PGconn* Take(const std::string& key);
// Keeps the connection for the next Take of the same key, or closes it when it is not fit to
// be used again or the pool is full. The pool owns it either way.
void Give(const std::string& key, PGconn* conn);
// Closes every idle connection (the database is about to be dropped, or the program ends).
void CloseAll();
size_t IdleCount();
// How long an idle connection is kept; zero (the default) keeps none: every connection given
// back is closed, as a program that never asked for sharing expects.
void SetLinger(std::chrono::milliseconds linger);

// Whether the server ended the connection (a restart, an administrator's termination): idle,
// it sends nothing unasked, so anything to read means it said goodbye.
bool ServerGone(PGconn* conn);

}  // namespace db::pgpool
