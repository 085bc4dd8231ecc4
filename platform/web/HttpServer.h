#pragma once
// A small HTTP/1.1 server: one reactor thread owns every socket (epoll), reads and parses
// requests and writes replies; handlers run on worker pools. A connection between requests,
// and a request whose handler deferred its reply (a long poll), costs no thread, so the
// number of open browsers is bounded by memory, not by the pools.
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/web/HttpMessage.h"

namespace web::http {

using Handler = std::function<void(const Request&, Response&)>;

struct ServerLimits {
    size_t maxBody = 32 * 1024 * 1024;       // larger: 413
    std::chrono::milliseconds readTimeout{5000};     // a request that stalls half-way
    std::chrono::milliseconds keepAliveTimeout{5000};  // an idle connection between requests
    std::chrono::milliseconds writeTimeout{5000};    // a reader that takes nothing
    size_t keepAliveMax = 1000;              // requests per connection
    size_t quickThreads = 4, quickMost = 64;  // handlers: pages, files, polls, answers
    // Long work handed over by handlers (events): this many run at once while they keep
    // finishing; more only while all of them wait (see WorkerPool).
    size_t longThreads = 64, longMost = 256;
    // Long work yields the processor to the quick handlers: while every core runs events (a
    // crowd logging in), a new page, a poll or an answer is still served at once.
    int longNiceness = 10;
};

class Server {
public:
    explicit Server(ServerLimits limits = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Routes, tried in order; the pattern must match the whole decoded path. A request for
    // which `isLong` says so (an event) runs on the pool for long work, so that it never
    // holds up pages, polls and answers; `isLong` runs on the reactor and must be quick.
    void Get(const std::string& pattern, Handler h);
    void Post(const std::string& pattern, Handler h, std::function<bool(const Request&)> isLong = nullptr);
    void SetDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers);
    void SetExceptionHandler(std::function<void(const Request&, Response&, std::exception_ptr)> h);

    // Binds and listens; port 0 takes any free port. Returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop (from any thread, also before Run or from a handler).
    bool Run();
    void Stop();
    bool Running() const;
    // Runs `fn` on the reactor thread after `delay` (quick work only).
    void After(std::chrono::milliseconds delay, std::function<void()> fn);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace web::http
