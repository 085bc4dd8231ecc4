#pragma once
// A small HTTP/1.1 server: one reactor thread owns every socket (epoll), reads and parses
// requests and writes replies; handlers run on worker pools. A connection between requests,
// and a request whose handler deferred its reply (a long poll), costs no thread, so the
// number of open browsers is bounded by memory, not by the pools.
//
// One client must not starve the others: a head has a deadline and a body a minimum rate,
// connections are capped per peer address and in total (descriptors are kept back for the
// database and the logs), each route names the largest body it takes (checked from the head,
// before any body is read), the bodies being received share one budget, and a reply whose
// reader takes nothing is given up. Wherever a count is kept per address, an IPv6 client counts
// as its /64 (CountedAddress).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/ClientAddress.h"
#include "platform/web/HttpMessage.h"

namespace web::http {

using Handler = std::function<void(const Request&, Response&)>;

struct ServerLimits {
    std::chrono::milliseconds headTimeout{10000};      // a whole request head, from its first byte
    std::chrono::milliseconds readTimeout{5000};       // a body's start, before its rate counts
    size_t minBodyRate = 16 * 1024;                    // bytes a second a body keeps up after that
    std::chrono::milliseconds keepAliveTimeout{5000};  // an idle connection between requests
    std::chrono::milliseconds writeTimeout{5000};      // a reply whose reader takes no byte
    size_t keepAliveMax = 1000;                        // requests per connection
    size_t maxBody = 64 * 1024;                        // a POST route's body unless it names its own
    // Bodies larger than maxBody being received share a budget, of which one client address
    // takes at most a part (smaller ones are bounded by the connection caps).
    size_t bodyBudget = 256 * 1024 * 1024;
    size_t bodyBudgetPerAddress = 64 * 1024 * 1024;
    size_t maxConnections = 20000;            // in total
    size_t maxPerAddress = 512;               // from one client address
    size_t reserveDescriptors = 128;          // never taken by connections (at most a quarter of the process's)
    size_t quickThreads = 4, quickMost = 64;  // handlers: pages, files, polls, answers
    // Long work handed over by handlers (events): this many run at once while they keep
    // finishing; more only while all of them wait (see WorkerPool).
    size_t longThreads = 64, longMost = 256;
    // Above 0, long work yields the processor to the quick handlers. Off by default: the nice
    // value also counts against every other program on the machine, where an event thread at
    // +10 had a tenth of a core's share, and a read of a fraction of a millisecond waited for
    // the processor tens to hundreds of times its cost.
    int longNiceness = 0;
};

struct RouteOptions {
    // The largest body taken (a larger declared length: 413); 0 for GET routes, the server's
    // maxBody when not given for a POST route.
    size_t maxBody = 0;
    // True for a request that runs on the pool for long work (an event), so that it never
    // holds up pages, polls and answers; runs on the reactor and must be quick.
    std::function<bool(const Request&)> isLong = nullptr;
    // Looks at the head before any of the body is read (on the reactor: quick); false refuses
    // the request with the reply it wrote, and the body is never kept.
    std::function<bool(const Request&, Response&)> admit = nullptr;
};

// What the server holds at the moment (for tests and measurements).
struct ServerStats {
    size_t connections = 0;
    size_t bodyBytes = 0;  // of the bodies in the budget being received
};

class Server {
public:
    explicit Server(ServerLimits limits = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Routes: a fixed path, or a prefix ending in "*" (the rest of the path is matches[1]).
    // A fixed path wins over a prefix, and a longer prefix over a shorter one.
    void Get(const std::string& path, Handler h);
    void Post(const std::string& path, Handler h, RouteOptions options = {});
    void SetDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers);
    // Before Run: the proxies whose X-Forwarded-For names the client (Request::remote_addr, the
    // body budget per address); connections are still capped per socket peer. A trusted proxy's
    // request whose header names no client that can be read is refused (400).
    void TrustProxies(TrustedProxies proxies);
    void SetExceptionHandler(std::function<void(const Request&, Response&, std::exception_ptr)> h);

    // Binds and listens; port 0 takes any free port. Returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop (from any thread, also before Run or from a handler).
    bool Run();
    void Stop();
    bool Running() const;
    // Runs `fn` on the reactor thread after `delay` (quick work only).
    void After(std::chrono::milliseconds delay, std::function<void()> fn);
    ServerStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The reply's head and body as sent: status line, the default headers the reply does not
// set itself, the reply's headers, Date and framing. A header name or value that could end
// the head early (a control character) is never sent: the reply becomes a 500.
struct ReplyTerms {
    std::string encoding;  // accepted encoding
    bool head = false;     // HEAD: no body
    bool close = false;    // close the connection after this reply
    size_t left = 0;       // requests left on this connection
    size_t keepAliveSeconds = 5;
};
std::string WriteReply(Response& res, const ReplyTerms& terms,
                       const std::vector<std::pair<std::string, std::string>>& defaults);

}  // namespace web::http
