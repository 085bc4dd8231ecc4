#pragma once
// The least work behind a step, timed beside a crowd: its slowest 1 % are what this machine
// gives that work at that moment, the floor under a step's p99.
#include <filesystem>
#include <string>

namespace load {

// The least a request can cost the server: revalidating one of the client's files, answered
// 304 by a pool thread behind the reactor, the way an event is answered but with no session,
// no lock and no database.
class BareRequest {
public:
    explicit BareRequest(int port);
    ~BareRequest();
    BareRequest(const BareRequest&) = delete;
    BareRequest& operator=(const BareRequest&) = delete;
    // One revalidation in milliseconds, or a negative number when it was not answered 304.
    double Once();
    // After standing idle longer than the server keeps a connection open (as a waiter's).
    void Rest();

private:
    bool Connect();
    double Try();

    const int port_;
    int fd_ = -1;
    std::string request_;
};

// The least a saved step waits for on the embedded engine: one page written to a file beside
// the database and flushed to the disk, as a commit flushes the engine's log.
class BareFlush {
public:
    explicit BareFlush(const std::filesystem::path& folder);
    ~BareFlush();
    BareFlush(const BareFlush&) = delete;
    BareFlush& operator=(const BareFlush&) = delete;
    // One write and flush in milliseconds, or a negative number when it failed.
    double Once();

private:
    const std::filesystem::path path_;
    int fd_ = -1;
    long offset_ = 0;
};

}  // namespace load
