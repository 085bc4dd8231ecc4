#include "platform/web/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <queue>
#include <unordered_map>

#include "platform/web/HttpCompress.h"
#include "platform/web/WorkerPool.h"

namespace web::http {
namespace {

using Clock = std::chrono::steady_clock;

const char* Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

// What the reply's encoding and framing depend on, taken from its request.
struct ReplyTerms {
    std::string encoding;  // accepted encoding
    bool head = false;     // HEAD: no body
    bool close = false;    // close the connection after this reply
    size_t left = 0;       // requests left on this connection
};

struct Route {
    std::regex pattern;
    Handler handler;
    std::function<bool(const Request&)> isLong;
};

// A finished reply waiting for the reactor to write it.
struct Outgoing {
    uint64_t conn;
    std::string wire;
    bool close;
};

// Where workers and deferred replies leave finished replies; the reactor takes them. Posts
// after the server stopped are dropped.
struct Outbox {
    std::mutex mu;
    std::vector<Outgoing> items;
    int wake = -1;  // eventfd
    bool closed = false;
    // How replies are framed; set before the server runs.
    std::vector<std::pair<std::string, std::string>> defaults;
    size_t keepAliveSeconds = 5;

    void Post(Outgoing o) {
        std::lock_guard<std::mutex> lock(mu);
        if (closed) return;
        items.push_back(std::move(o));
        Wake();
    }
    void Wake() const {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof(one));
    }
};

struct Conn {
    enum State { Reading, Draining, Busy, Writing };
    int fd = -1;
    uint64_t id = 0;
    std::string peer;
    State state = Reading;
    std::string in;
    size_t headEnd = 0;      // end of the parsed head in `in` (0: not parsed yet)
    size_t bodyLength = 0;
    uint64_t drainLeft = 0;  // bytes of a refused body still to skip
    Request req;
    std::string out;
    size_t outPos = 0;
    bool closeAfter = false;
    size_t served = 0;
    Clock::time_point last = Clock::now();
};

std::string Finish(Response& res, const ReplyTerms& terms, const Outbox& framing) {
    const auto& defaults = framing.defaults;
    if (res.status == -1) res.status = 200;
    bool plain = true;
    if (!res.body.empty() && !terms.encoding.empty() && Compressible(res.get_header_value("Content-Type"))) {
        std::string packed;
        if (Compress(terms.encoding, res.body, packed)) {
            res.body.swap(packed);
            plain = false;
        }
    }
    std::string w;
    w.reserve(256 + (terms.head ? 0 : res.body.size()));
    w += "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
    for (const auto& [k, v] : defaults)
        if (res.get_header_value(k).empty()) w += k + ": " + v + "\r\n";
    for (const auto& [k, v] : res.headers) w += k + ": " + v + "\r\n";
    if (!plain) w += "Content-Encoding: " + terms.encoding + "\r\n";
    w += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    if (terms.close) w += "Connection: close\r\n";
    else
        w += "Connection: Keep-Alive\r\nKeep-Alive: timeout=" + std::to_string(framing.keepAliveSeconds) +
             ", max=" + std::to_string(terms.left) + "\r\n";
    w += "\r\n";
    if (!terms.head) w += res.body;
    return w;
}

}  // namespace

struct Server::Impl {
    ServerLimits limits;
    std::vector<Route> gets, posts;
    std::function<void(const Request&, Response&, std::exception_ptr)> onException;

    int listenFd = -1, epollFd = -1, wakeFd = -1;
    std::shared_ptr<Outbox> outbox = std::make_shared<Outbox>();
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns;
    std::unordered_map<int, uint64_t> byFd;
    uint64_t nextId = 1;
    std::atomic<bool> stopping{false}, running{false};
    bool acceptPaused = false;

    struct Timer {
        Clock::time_point at;
        uint64_t seq;
        std::function<void()> fn;
        bool operator>(const Timer& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    std::mutex timerMu;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers;
    uint64_t timerSeq = 0;

    std::unique_ptr<WorkerPool> quick, longWork;

    explicit Impl(ServerLimits l) : limits(l) {
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        outbox->wake = wakeFd;
        outbox->keepAliveSeconds = size_t(limits.keepAliveTimeout.count() / 1000);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0;  // 0: the wake-up, 1: the listener, else a connection id + 1
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
        quick = std::make_unique<WorkerPool>(limits.quickThreads, limits.quickMost);
        longWork = std::make_unique<WorkerPool>(limits.longThreads, limits.longMost, false, std::chrono::seconds(30),
                                                limits.longNiceness);
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(outbox->mu);
            outbox->closed = true;
        }
        quick.reset();
        longWork.reset();
        for (auto& [id, c] : conns) ::close(c->fd);
        if (listenFd >= 0) ::close(listenFd);
        ::close(epollFd);
        ::close(wakeFd);
    }

    void Watch(Conn& c, uint32_t events, int op = EPOLL_CTL_MOD) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id + 1;
        ::epoll_ctl(epollFd, op, c.fd, &ev);
    }

    void Close(uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second->fd, nullptr);
        ::close(it->second->fd);
        conns.erase(it);
    }

    void SetListening(bool on) {
        epoll_event ev{};
        ev.events = on ? uint32_t(EPOLLIN) : 0u;
        ev.data.u64 = 1;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
        acceptPaused = !on;
    }

    void Accept() {
        for (;;) {
            sockaddr_storage addr{};
            socklen_t len = sizeof(addr);
            int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: try again a little later instead of spinning.
                    SetListening(false);
                    AddTimer(std::chrono::milliseconds(100), [this] {
                        if (listenFd >= 0) SetListening(true);
                    });
                }
                return;
            }
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->id = ++nextId;
            char host[INET6_ADDRSTRLEN] = "";
            if (addr.ss_family == AF_INET)
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(addr).sin_addr, host, sizeof(host));
            else if (addr.ss_family == AF_INET6)
                ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr, host, sizeof(host));
            c->peer = host;
            Watch(*c, EPOLLIN, EPOLL_CTL_ADD);
            conns.emplace(c->id, std::move(c));
        }
    }

    // A request refused before any handler: the status with an empty body, then the connection closes.
    void Refuse(Conn& c, int status) {
        Response r;
        r.status = status;
        ReplyTerms terms;
        terms.close = true;
        c.state = Conn::Busy;
        Write(c, Finish(r, terms, *outbox), true);
    }

    void OnReadable(Conn& c) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(c.fd, buf, sizeof(buf), 0);
            if (n > 0) {
                c.last = Clock::now();
                if (c.state == Conn::Draining) {
                    uint64_t skip = std::min<uint64_t>(c.drainLeft, uint64_t(n));
                    c.drainLeft -= skip;
                    if (c.drainLeft == 0) return Refuse(c, 413);
                    continue;
                }
                c.in.append(buf, size_t(n));
                if (c.in.size() > limits.maxBody + kMaxHeaderBytes) break;
                if (n < ssize_t(sizeof(buf))) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            return Close(c.id);  // the peer left, or the connection failed
        }
        Advance(c);
    }

    // Parses what has arrived: a whole request goes to its handler.
    void Advance(Conn& c) {
        if (c.state != Conn::Reading) return;
        if (c.headEnd == 0) {
            size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) {
                size_t eol = c.in.find('\n');
                if ((eol == std::string::npos ? c.in.size() : eol) > kMaxRequestLine) return Refuse(c, 414);
                if (c.in.size() > kMaxHeaderBytes) return Refuse(c, 431);
                return;
            }
            if (end + 4 > kMaxHeaderBytes) return Refuse(c, 431);
            c.req = Request();
            if (int status = ParseHead(std::string_view(c.in).substr(0, end), c.req)) return Refuse(c, status);
            c.headEnd = end + 4;
            // Only bodies with a declared length: the browser and our clients send nothing else.
            if (c.req.has_header("Transfer-Encoding")) return Refuse(c, 400);
            std::string length = c.req.get_header_value("Content-Length");
            c.bodyLength = 0;
            if (!length.empty()) {
                if (length.size() > 15 || length.find_first_not_of("0123456789") != std::string::npos)
                    return Refuse(c, 400);
                c.bodyLength = size_t(std::stoull(length));
            }
            if (c.bodyLength > limits.maxBody) {
                // As a browser sends the whole body before it reads, it is taken and dropped first.
                size_t have = c.in.size() - c.headEnd;
                c.in.clear();
                c.headEnd = 0;
                c.drainLeft = c.bodyLength - std::min(have, c.bodyLength);
                if (c.drainLeft == 0) return Refuse(c, 413);
                c.state = Conn::Draining;
                return;
            }
            if (::strcasecmp(c.req.get_header_value("Expect").c_str(), "100-continue") == 0 &&
                c.in.size() - c.headEnd < c.bodyLength) {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] ssize_t n = ::send(c.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL);
            }
        }
        if (c.in.size() - c.headEnd < c.bodyLength) return;
        c.req.body = c.in.substr(c.headEnd, c.bodyLength);
        c.in.erase(0, c.headEnd + c.bodyLength);
        if (c.in.empty() && c.in.capacity() > 65536) c.in = std::string();  // an upload's room goes with it
        c.headEnd = 0;
        Dispatch(c);
    }

    void Dispatch(Conn& c) {
        Request req = std::move(c.req);
        req.remote_addr = c.peer;
        ++c.served;
        std::string connection = req.get_header_value("Connection");
        ReplyTerms terms;
        terms.head = req.method == "HEAD";
        terms.close = ::strcasecmp(connection.c_str(), "close") == 0 ||
                      (req.version == "HTTP/1.0" && ::strcasecmp(connection.c_str(), "keep-alive") != 0) ||
                      c.served >= limits.keepAliveMax || stopping;
        terms.left = limits.keepAliveMax - c.served;
        terms.encoding = ChooseEncoding(req.get_header_value("Accept-Encoding"));
        c.state = Conn::Busy;
        Watch(c, 0);  // nothing more is read until this reply is out

        static const std::vector<Route> none;
        const std::vector<Route>& routes = req.method == "GET" || terms.head ? gets : req.method == "POST" ? posts : none;
        const Route* route = nullptr;
        std::smatch m;
        for (const auto& r : routes)
            if (std::regex_match(req.path, m, r.pattern)) {
                route = &r;
                break;
            }
        if (!route) {
            Response res;
            res.status = 404;
            return Write(c, Finish(res, terms, *outbox), terms.close);
        }
        req.matches.assign(m.begin(), m.end());
        (route->isLong && route->isLong(req) ? longWork : quick)->Submit([this, id = c.id, terms, req = std::move(req), route]() {
            // The reply may be delivered after the server is gone (a parked poll answered as
            // the sessions end): the delivery holds only the outbox.
            Response res;
            try {
                route->handler(req, res);
            } catch (...) {
                res = Response();
                if (onException) onException(req, res, std::current_exception());
                else res.status = 500;
            }
            auto box = outbox;
            auto deliver = [box, id, terms](Response&& r) { box->Post({id, Finish(r, terms, *box), terms.close}); };
            if (res.deferred) res.deferred->Attach(std::move(deliver));
            else deliver(std::move(res));
        });
    }

    void Write(Conn& c, std::string wire, bool close) {
        c.out = std::move(wire);
        c.outPos = 0;
        c.closeAfter = close;
        c.state = Conn::Writing;
        c.last = Clock::now();
        Flush(c);
    }

    void Flush(Conn& c) {
        while (c.outPos < c.out.size()) {
            ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += size_t(n);
                c.last = Clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Watch(c, EPOLLOUT);
            return Close(c.id);
        }
        if (c.closeAfter) return Close(c.id);
        c.out = std::string();
        c.state = Conn::Reading;
        c.last = Clock::now();
        Watch(c, EPOLLIN);
        Advance(c);  // a request sent right behind the last one
    }

    void TakeOutbox() {
        uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof(count));
        std::vector<Outgoing> items;
        {
            std::lock_guard<std::mutex> lock(outbox->mu);
            items.swap(outbox->items);
        }
        for (auto& o : items) {
            auto it = conns.find(o.conn);
            if (it == conns.end()) continue;  // the browser left meanwhile
            Write(*it->second, std::move(o.wire), o.close);
        }
    }

    void AddTimer(std::chrono::milliseconds delay, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(timerMu);
        timers.push({Clock::now() + delay, ++timerSeq, std::move(fn)});
    }

    // Runs the timers that are due; returns the milliseconds until the next one (at most 500).
    int RunTimers() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(timerMu);
                if (timers.empty()) return 500;
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(timers.top().at - Clock::now());
                if (wait.count() > 0) return int(std::min<long>(wait.count() + 1, 500));
                fn = std::move(const_cast<Timer&>(timers.top()).fn);
                timers.pop();
            }
            fn();
        }
    }

    // Connections that stalled: an idle one past the keep-alive time, a half-sent request or a
    // reply nobody reads past their time-outs. A connection waiting on its handler stays.
    void SweepStalled() {
        auto now = Clock::now();
        std::vector<uint64_t> gone;
        for (auto& [id, c] : conns) {
            auto idle = now - c->last;
            bool stalled = (c->state == Conn::Reading &&
                            idle > (c->in.empty() ? limits.keepAliveTimeout : limits.readTimeout)) ||
                           (c->state == Conn::Draining && idle > limits.readTimeout) ||
                           (c->state == Conn::Writing && idle > limits.writeTimeout);
            if (stalled) gone.push_back(id);
        }
        for (uint64_t id : gone) Close(id);
    }

    void Loop() {
        std::vector<epoll_event> events(256);
        auto lastSweep = Clock::now();
        Clock::time_point stopBy{};
        for (;;) {
            if (stopping && stopBy == Clock::time_point{}) {
                // Stop: take no new connections; replies being written get a moment to go out.
                stopBy = Clock::now() + std::chrono::seconds(1);
                ::epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                std::vector<uint64_t> idle;
                for (auto& [id, c] : conns)
                    if (c->state == Conn::Reading || c->state == Conn::Draining) idle.push_back(id);
                for (uint64_t id : idle) Close(id);
            }
            if (stopping) {
                bool writing = false;
                for (auto& [id, c] : conns) writing |= c->state == Conn::Writing;
                if (!writing || Clock::now() > stopBy) break;
            }
            int wait = RunTimers();
            int n = ::epoll_wait(epollFd, events.data(), int(events.size()), stopping ? std::min(wait, 20) : wait);
            for (int i = 0; i < n; ++i) {
                uint64_t key = events[i].data.u64;
                if (key == 0) {
                    TakeOutbox();
                    continue;
                }
                if (key == 1) {
                    if (!stopping) Accept();
                    continue;
                }
                auto it = conns.find(key - 1);
                if (it == conns.end()) continue;
                Conn& c = *it->second;
                if (events[i].events & (EPOLLERR | EPOLLHUP)) {
                    Close(c.id);
                    continue;
                }
                if ((events[i].events & EPOLLOUT) && c.state == Conn::Writing) Flush(c);
                else if ((events[i].events & EPOLLIN) && (c.state == Conn::Reading || c.state == Conn::Draining))
                    OnReadable(c);
            }
            if (Clock::now() - lastSweep > std::chrono::milliseconds(500)) {
                lastSweep = Clock::now();
                SweepStalled();
            }
        }
        for (auto& [id, c] : conns) ::close(c->fd);
        conns.clear();
        ::close(listenFd);
        listenFd = -1;
    }
};

Server::Server(ServerLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

Server::~Server() = default;

void Server::Get(const std::string& pattern, Handler h) {
    impl_->gets.push_back({std::regex(pattern), std::move(h), nullptr});
}

void Server::Post(const std::string& pattern, Handler h, std::function<bool(const Request&)> isLong) {
    impl_->posts.push_back({std::regex(pattern), std::move(h), std::move(isLong)});
}

void Server::SetDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers) {
    impl_->outbox->defaults = std::move(headers);
}

void Server::SetExceptionHandler(std::function<void(const Request&, Response&, std::exception_ptr)> h) {
    impl_->onException = std::move(h);
}

int Server::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        // A shift starting means many browsers connecting at once: a deep backlog keeps them all.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 4096) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int bound = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
    impl_->listenFd = fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 1;
    ::epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, fd, &ev);
    return bound;
}

bool Server::Run() {
    if (impl_->listenFd < 0) return false;
    impl_->running = true;
    if (!impl_->stopping) impl_->Loop();
    impl_->running = false;
    return true;
}

void Server::Stop() {
    impl_->stopping = true;
    impl_->outbox->Wake();
}

bool Server::Running() const { return impl_->running; }

void Server::After(std::chrono::milliseconds delay, std::function<void()> fn) {
    impl_->AddTimer(delay, std::move(fn));
    impl_->outbox->Wake();
}

}  // namespace web::http
