#include "platform/web/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <queue>
#include <unordered_map>

#include "platform/web/ErrorLog.h"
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
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

// The current time as an HTTP date, in English whatever the process's locale.
std::string HttpDate() {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local std::time_t last = 0;
    thread_local char text[40];
    std::time_t now = std::time(nullptr);
    if (now != last) {
        std::tm t{};
        ::gmtime_r(&now, &t);
        std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday], t.tm_mday,
                      months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
        last = now;
    }
    return text;
}

// The kernel grows a process's table of descriptors as it fills, and with more than one thread
// it then waits for every processor to pass a quiescent point: an accept during a burst of
// logins held the reactor 17-32 ms so. The table is grown once, before the browsers come, to
// what the process may open (at most 65,536: half a megabyte).
void GrowDescriptorTable(int any) {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return;
    const rlim_t most = r.rlim_cur == RLIM_INFINITY ? 65536 : std::min<rlim_t>(r.rlim_cur, 65536);
    if (most < 2) return;
    const int high = ::fcntl(any, F_DUPFD_CLOEXEC, int(most - 1));
    if (high >= 0) ::close(high);
}

bool SafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c <= 32 || c >= 127 || c == ':') return false;
    for (unsigned char c : value)
        if ((c < 32 && c != '\t') || c == 127) return false;
    return true;
}

struct Route {
    std::string path;  // without the "*" of a prefix
    bool prefix = false;
    Handler handler;
    RouteOptions options;
};

// A connection's socket as the thread that made its reply sees it: that thread writes what
// the socket takes at once, so that the reply does not wait for the reactor to be scheduled.
// The reactor closes the socket only under the lock.
struct SharedSocket {
    std::mutex mu;
    int fd = -1;  // -1 once closed

    // Sends what the socket takes without waiting; returns the bytes sent.
    size_t SendNow(const std::string& wire) {
        std::lock_guard<std::mutex> lock(mu);
        size_t sent = 0;
        while (fd >= 0 && sent < wire.size()) {
            ssize_t n = ::send(fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += size_t(n);
            else if (n < 0 && errno == EINTR) continue;
            else break;  // full, or failed: the reactor sends the rest, or finds the failure
        }
        return sent;
    }
};

// A finished reply for the reactor to finish writing.
struct Outgoing {
    uint64_t conn;
    std::string wire;
    bool close;
    size_t sent = 0;  // already written by the thread that made it
};

// Where workers and deferred replies leave finished replies; the reactor takes them. Posts
// after the server stopped are dropped. The wake-up descriptor lives as long as the box, since
// a late reply may still ring it.
struct Outbox {
    std::mutex mu;
    std::vector<Outgoing> items;
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool closed = false;
    // How replies are framed; set before the server runs.
    std::vector<std::pair<std::string, std::string>> defaults;

    // The reactor is woken outside the lock, and only by the reply that finds the box empty:
    // woken under it, the reactor ran at once and slept again on the lock it had to take.
    void Post(Outgoing o) {
        bool first;
        {
            std::lock_guard<std::mutex> lock(mu);
            if (closed) return;
            first = items.empty();
            items.push_back(std::move(o));
        }
        if (first) Wake();
    }
    void Wake() const {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof(one));
    }
    ~Outbox() { ::close(wake); }
};

struct Conn {
    enum State {
        Reading,   // a head or an allowed body
        Busy,      // its handler runs, or its reply was deferred
        Writing,   // a reply goes out
        Draining,  // after a last reply: what the client still sends is read and dropped
    };
    int fd = -1;
    uint64_t id = 0;
    std::string peer;
    std::string counted;  // the peer as its connections are counted (CountedAddress)
    std::string client;   // of the request being read, as counted: the peer, or whom a trusted proxy forwards
    State state = Reading;
    std::string in;
    RequestReader reader;
    const Route* route = nullptr;
    bool inBody = false;
    uint64_t bodyLength = 0, bodyRead = 0;  // also while draining: what may still come, and came
    size_t budgeted = 0;                    // of the server's body budget
    std::string out;
    size_t outPos = 0, taken = 0;  // sent, and taken by the client
    bool closeAfter = false;
    std::shared_ptr<SharedSocket> socket = std::make_shared<SharedSocket>();
    size_t served = 0;
    Clock::time_point idleSince = Clock::now(), started, progress;
};

}  // namespace

std::string WriteReply(Response& res, const ReplyTerms& terms,
                       const std::vector<std::pair<std::string, std::string>>& defaults) {
    if (res.status == -1) res.status = 200;
    bool safe = true;
    for (const auto& [k, v] : res.headers)
        if (!SafeHeader(k, v)) {
            std::string name = k.substr(0, 40);
            for (auto& c : name)
                if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
            LogError("HTTP reply refused: header " + name + " would hold a control character");
            safe = false;
        }
    if (!safe) {
        res = Response();
        res.status = 500;
    }
    const std::string type = res.get_header_value("Content-Type");
    const bool encoded = !res.get_header_value("Content-Encoding").empty();
    const bool negotiable = encoded || (!res.body.empty() && Compressible(type));
    bool plain = true;
    if (negotiable && !encoded && !terms.encoding.empty()) {
        std::string packed;
        if (Compress(terms.encoding, res.body, packed)) {
            res.body.swap(packed);
            plain = false;
        }
    }
    std::string w;
    w.reserve(320 + (terms.head ? 0 : res.body.size()));
    w += "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
    for (const auto& [k, v] : defaults)
        if (res.get_header_value(k).empty() && SafeHeader(k, v)) w += k + ": " + v + "\r\n";
    for (const auto& [k, v] : res.headers) w += k + ": " + v + "\r\n";
    w += "Date: " + HttpDate() + "\r\n";
    if (!plain) w += "Content-Encoding: " + terms.encoding + "\r\n";
    if (negotiable && res.get_header_value("Vary").empty()) w += "Vary: Accept-Encoding\r\n";
    if (res.status != 304 && res.status != 204) w += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    if (terms.close) w += "Connection: close\r\n";
    else
        w += "Connection: Keep-Alive\r\nKeep-Alive: timeout=" + std::to_string(terms.keepAliveSeconds) +
             ", max=" + std::to_string(terms.left) + "\r\n";
    w += "\r\n";
    if (!terms.head && res.status != 304 && res.status != 204) w += res.body;
    return w;
}

struct Server::Impl {
    ServerLimits limits;
    std::vector<Route> gets, posts;
    std::function<void(const Request&, Response&, std::exception_ptr)> onException;

    int listenFd = -1, epollFd = -1, wakeFd = -1;
    std::shared_ptr<Outbox> outbox = std::make_shared<Outbox>();
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns;
    std::unordered_map<std::string, size_t> perAddress;
    size_t bodyBytes = 0;
    std::unordered_map<std::string, size_t> bodyBytesOf;  // by client address
    TrustedProxies proxies;
    std::atomic<size_t> statConnections{0}, statBodyBytes{0};
    uint64_t nextId = 1;
    std::atomic<bool> stopping{false}, running{false};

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
        wakeFd = outbox->wake;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0;  // 0: the wake-up, 1: the listener, else a connection id + 1
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
        quick = std::make_unique<WorkerPool>(WorkerPoolOptions{.least = limits.quickThreads, .most = limits.quickMost});
        longWork = std::make_unique<WorkerPool>(WorkerPoolOptions{
            .least = limits.longThreads, .most = limits.longMost, .eager = false, .niceness = limits.longNiceness});
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(outbox->mu);
            outbox->closed = true;
        }
        quick.reset();
        longWork.reset();
        for (auto& [id, c] : conns) CloseSocket(*c);
        if (listenFd >= 0) ::close(listenFd);
        ::close(epollFd);
    }

    ReplyTerms Terms(bool close) const {
        ReplyTerms t;
        t.close = close;
        t.keepAliveSeconds = size_t(limits.keepAliveTimeout.count() / 1000);
        return t;
    }

    void Watch(Conn& c, uint32_t events, int op = EPOLL_CTL_MOD) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id + 1;
        ::epoll_ctl(epollFd, op, c.fd, &ev);
    }

    void ReleaseBudget(Conn& c) {
        if (c.budgeted == 0) return;
        bodyBytes -= c.budgeted;
        if (auto a = bodyBytesOf.find(c.client); a != bodyBytesOf.end() && (a->second -= c.budgeted) == 0)
            bodyBytesOf.erase(a);
        c.budgeted = 0;
        statBodyBytes = bodyBytes;
    }

    // A body over the small size takes its length from the budget, when the server's and its
    // address's share have room.
    bool TakeBudget(Conn& c, uint64_t length) {
        if (length <= limits.maxBody) return true;
        size_t& mine = bodyBytesOf[c.client];
        if (bodyBytes + length > limits.bodyBudget || mine + length > limits.bodyBudgetPerAddress) {
            if (mine == 0) bodyBytesOf.erase(c.client);
            return false;
        }
        mine += size_t(length);
        c.budgeted = size_t(length);
        bodyBytes += c.budgeted;
        statBodyBytes = bodyBytes;
        return true;
    }

    static void CloseSocket(Conn& c) {
        std::lock_guard<std::mutex> lock(c.socket->mu);
        ::close(c.fd);
        c.socket->fd = -1;
    }

    void Close(uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        Conn& c = *it->second;
        ReleaseBudget(c);
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        CloseSocket(c);
        if (auto a = perAddress.find(c.counted); a != perAddress.end() && --a->second == 0) perAddress.erase(a);
        conns.erase(it);
        statConnections = conns.size();
    }

    void SetListening(bool on) {
        epoll_event ev{};
        ev.events = on ? uint32_t(EPOLLIN) : 0u;
        ev.data.u64 = 1;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
    }

    // The highest descriptor a connection may take: the rest stays for the database files,
    // the logs and the reports (at most a quarter of what the process may open).
    static size_t DescriptorCeiling(size_t reserve) {
        rlimit r{};
        if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
        return size_t(r.rlim_cur) - std::min(reserve, size_t(r.rlim_cur / 4));
    }

    void Accept() {
        const size_t ceiling = DescriptorCeiling(limits.reserveDescriptors);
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
            char host[INET6_ADDRSTRLEN] = "";
            if (addr.ss_family == AF_INET)
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(addr).sin_addr, host, sizeof(host));
            else if (addr.ss_family == AF_INET6)
                ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr, host, sizeof(host));
            // A client with many IPv6 addresses is one client: its /64.
            std::string counted = CountedAddress(host);
            size_t& mine = perAddress[counted];
            if (size_t(fd) >= ceiling || conns.size() >= limits.maxConnections || mine >= limits.maxPerAddress) {
                if (mine == 0) perAddress.erase(counted);
                static const char kBusy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 5\r\nConnection: close\r\n\r\n";
                [[maybe_unused]] ssize_t n = ::send(fd, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                continue;
            }
            ++mine;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->socket->fd = fd;
            c->id = ++nextId;
            c->peer = host;
            c->client = counted;
            c->counted = std::move(counted);
            Watch(*c, EPOLLIN, EPOLL_CTL_ADD);
            conns.emplace(c->id, std::move(c));
            statConnections = conns.size();
        }
    }

    // A request not served: the status, then the connection closes (what the client still
    // sends of its body is read and dropped, so that it sees the reply).
    void Refuse(Conn& c, int status, uint64_t bodyLeft = 0) {
        Response r;
        r.status = status;
        if (status == 405) r.set_header("Allow", "GET, HEAD, POST");
        if (status == 503) r.set_header("Retry-After", "1");
        Refuse(c, r, bodyLeft, "");
    }
    void Refuse(Conn& c, Response& r, uint64_t bodyLeft, const std::string& encoding) {
        ReplyTerms terms = Terms(true);
        terms.encoding = encoding;
        ReleaseBudget(c);
        c.inBody = false;
        c.bodyLength = bodyLeft;
        c.bodyRead = 0;
        Write(c, WriteReply(r, terms, outbox->defaults), true);
    }

    void OnReadable(Conn& c) {
        char buf[65536];
        // A few reads per wake-up: a client that sends as fast as the network goes does not
        // hold the reactor while others wait (the rest is reported again at once).
        for (int reads = 0; reads < 4; ++reads) {
            // What is drained is dropped in the kernel, never copied here (MSG_TRUNC on TCP).
            const bool drop = c.state == Conn::Draining;
            ssize_t n = ::recv(c.fd, buf, sizeof(buf), drop ? MSG_TRUNC : 0);
            if (n > 0) {
                if (c.state == Conn::Draining) {
                    c.bodyRead += uint64_t(n);
                    if (c.bodyRead > c.bodyLength + sizeof(buf)) return Close(c.id);  // more than it declared
                    continue;
                }
                if (!c.reader.Started() && c.in.empty()) c.started = Clock::now();
                if (c.inBody) c.bodyRead += uint64_t(n);
                c.in.append(buf, size_t(n));
                // A whole request goes to its handler before the next read, so that one followed
                // by the client's half-close is answered.
                const uint64_t id = c.id;
                Advance(c);
                auto still = conns.find(id);  // a refusal that could not be sent closed it
                if (still == conns.end() || still->second->state != Conn::Reading) return;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return Close(c.id);  // the client left (or sent all it will, in the middle of a request)
        }
    }

    // Parses what has arrived: a head is checked against its route, a whole request goes to
    // its handler.
    void Advance(Conn& c) {
        while (c.state == Conn::Reading) {
            if (c.in.empty() && !c.reader.Started()) return;
            switch (c.reader.Feed(c.in)) {
                case RequestReader::Step::More: return;
                case RequestReader::Step::Refused: return Refuse(c, c.reader.Refusal());
                case RequestReader::Step::Head: {
                    if (!OnHead(c)) return;
                    continue;
                }
                case RequestReader::Step::Done: Dispatch(c); return;
            }
        }
    }

    // The head is whole: the route is found and the body allowed when its length is within
    // the route's limit and the server's budget. False when the request was refused.
    bool OnHead(Conn& c) {
        const Request& head = c.reader.Head();
        const uint64_t length = c.reader.BodyLength();
        const uint64_t left = length - std::min<uint64_t>(length, c.in.size());
        const std::optional<std::string> client = proxies.ClientOf(c.peer, head.headers);
        if (!client) {
            Refuse(c, 400, left);  // a trusted proxy's request that names no client it can read
            return false;
        }
        c.client = CountedAddress(*client);
        c.route = FindRoute(head);
        if (!c.route) {
            Refuse(c, 404, left);
            return false;
        }
        if (length > c.route->options.maxBody) {
            Refuse(c, 413, left);
            return false;
        }
        if (c.route->options.admit) {
            Response r;
            if (!c.route->options.admit(head, r)) {
                Refuse(c, r, left, ChooseEncoding(head.get_header_value("Accept-Encoding")));
                return false;
            }
        }
        if (!TakeBudget(c, length)) {
            Refuse(c, 503, left);
            return false;
        }
        c.inBody = true;
        c.bodyLength = length;
        c.bodyRead = length - left;
        c.started = c.progress = Clock::now();
        if (left > 0 && ::strcasecmp(head.get_header_value("Expect").c_str(), "100-continue") == 0) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] ssize_t n = ::send(c.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL);
        }
        c.reader.AllowBody();
        return true;
    }

    const Route* FindRoute(const Request& req) const {
        const std::vector<Route>& routes = req.method == "POST" ? posts : gets;
        const Route* best = nullptr;
        for (const auto& r : routes) {
            if (!r.prefix && r.path == req.path) return &r;
            if (r.prefix && req.path.compare(0, r.path.size(), r.path) == 0 &&
                (!best || r.path.size() > best->path.size()))
                best = &r;
        }
        return best;
    }

    void Dispatch(Conn& c) {
        Request req = c.reader.Take();
        const Route* route = c.route;
        c.inBody = false;
        ReleaseBudget(c);
        if (c.in.empty() && c.in.capacity() > 65536) c.in = std::string();  // an upload's room goes with it
        req.remote_addr = c.client;
        req.matches = {req.path};
        if (route->prefix) req.matches.push_back(req.path.substr(route->path.size()));
        ++c.served;
        std::string connection = req.get_header_value("Connection");
        ReplyTerms terms = Terms(::strcasecmp(connection.c_str(), "close") == 0 ||
                                 (req.version == "HTTP/1.0" && ::strcasecmp(connection.c_str(), "keep-alive") != 0) ||
                                 c.served >= limits.keepAliveMax || stopping);
        terms.head = req.method == "HEAD";
        terms.left = limits.keepAliveMax - c.served;
        terms.encoding = ChooseEncoding(req.get_header_value("Accept-Encoding"));
        c.state = Conn::Busy;
        Watch(c, 0);  // nothing more is read until this reply is out

        (route->options.isLong && route->options.isLong(req) ? longWork : quick)
            ->Submit([this, id = c.id, socket = c.socket, terms, req = std::move(req), route]() {
                // The reply may be delivered after the server is gone (a parked poll answered as
                // the sessions end): the delivery holds only the outbox and the socket.
                Response res;
                try {
                    route->handler(req, res);
                } catch (...) {
                    res = Response();
                    if (onException) onException(req, res, std::current_exception());
                    else res.status = 500;
                }
                auto box = outbox;
                // The reactor takes the reply over once it is on its way: it sends what the
                // socket did not take and reads the connection's next request.
                auto deliver = [box, id, socket, terms](Response&& r) {
                    std::string wire = WriteReply(r, terms, box->defaults);
                    const size_t sent = socket->SendNow(wire);
                    box->Post({id, std::move(wire), terms.close, sent});
                };
                if (res.deferred) res.deferred->Attach(std::move(deliver));
                else deliver(std::move(res));
            });
    }

    void Write(Conn& c, std::string wire, bool close, size_t sent = 0) {
        c.out = std::move(wire);
        c.outPos = sent;
        c.taken = 0;
        c.closeAfter = close;
        c.state = Conn::Writing;
        c.progress = Clock::now();
        Flush(c);
    }

    void Flush(Conn& c) {
        while (c.outPos < c.out.size()) {
            ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Watch(c, EPOLLOUT);
            return Close(c.id);
        }
        c.out = std::string();
        if (c.closeAfter) {
            // Our side is done; the client's unread bytes are taken and dropped until it closes,
            // so that closing does not reset the connection under the reply.
            ::shutdown(c.fd, SHUT_WR);
            c.state = Conn::Draining;
            c.started = Clock::now();
            c.bodyRead = 0;
            Watch(c, EPOLLIN);
            return;
        }
        c.state = Conn::Reading;
        c.idleSince = Clock::now();
        c.started = c.idleSince;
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
            Write(*it->second, std::move(o.wire), o.close, o.sent);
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

    // A body (or what is drained after a last reply) is late once it falls behind the
    // minimum rate after its start.
    bool BodyLate(const Conn& c, Clock::time_point now) const {
        auto allowed = limits.readTimeout;
        if (limits.minBodyRate > 0) allowed += std::chrono::milliseconds(c.bodyRead * 1000 / limits.minBodyRate);
        return now - c.started > allowed;
    }

    // A reply is late when its reader took nothing for the write time-out: what the kernel
    // still holds unacknowledged was not taken, however long ago it was sent.
    bool WriteLate(Conn& c, Clock::time_point now) const {
        int queued = 0;
        size_t taken = c.outPos;
        if (::ioctl(c.fd, SIOCOUTQ, &queued) == 0) taken -= std::min(taken, size_t(queued));
        if (taken > c.taken) {
            c.taken = taken;
            c.progress = now;
        }
        return now - c.progress > limits.writeTimeout;
    }

    // Connections that stalled: an idle one past the keep-alive time, a head past its deadline,
    // a body below its rate, a reply nobody reads. A connection waiting on its handler stays.
    void SweepStalled() {
        auto now = Clock::now();
        std::vector<uint64_t> gone;
        for (auto& [id, cp] : conns) {
            Conn& c = *cp;
            bool stalled = false;
            switch (c.state) {
                case Conn::Reading:
                    if (c.inBody) stalled = BodyLate(c, now);
                    else if (c.reader.Started() || !c.in.empty()) stalled = now - c.started > limits.headTimeout;
                    else stalled = now - c.idleSince > limits.keepAliveTimeout;
                    break;
                case Conn::Draining: stalled = BodyLate(c, now); break;
                case Conn::Writing: stalled = WriteLate(c, now); break;
                case Conn::Busy: break;
            }
            if (stalled) gone.push_back(id);
        }
        for (uint64_t id : gone) Close(id);
    }

    std::chrono::milliseconds SweepEvery() const {
        auto least = std::min({limits.headTimeout, limits.readTimeout, limits.keepAliveTimeout, limits.writeTimeout});
        return std::clamp(least / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(500));
    }

    void Loop() {
        // With a short slice the reactor is due soon after it is woken, among the event threads
        // and other programs sharing its processor (during a login burst its waits for a
        // processor after a wake-up took about a third of the time).
        SetThreadSlice(std::chrono::microseconds(100));
        std::vector<epoll_event> events(256);
        auto lastSweep = Clock::now();
        const auto sweepEvery = SweepEvery();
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
            int wait = std::min<int>(RunTimers(), int(sweepEvery.count()));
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
                if (events[i].events & EPOLLERR) {
                    Close(c.id);
                    continue;
                }
                if ((events[i].events & EPOLLOUT) && c.state == Conn::Writing) Flush(c);
                else if ((events[i].events & EPOLLIN) && (c.state == Conn::Reading || c.state == Conn::Draining))
                    OnReadable(c);
                else if (events[i].events & EPOLLHUP)
                    Close(c.id);  // gone while its handler runs: the reply has nowhere to go
            }
            if (Clock::now() - lastSweep >= sweepEvery) {
                lastSweep = Clock::now();
                SweepStalled();
            }
        }
        for (auto& [id, c] : conns) CloseSocket(*c);
        conns.clear();
        perAddress.clear();
        statConnections = 0;
        ::close(listenFd);
        listenFd = -1;
    }
};

Server::Server(ServerLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

Server::~Server() = default;

namespace {

Route MakeRoute(const std::string& path, Handler h, RouteOptions options) {
    Route r;
    r.prefix = !path.empty() && path.back() == '*';
    r.path = r.prefix ? path.substr(0, path.size() - 1) : path;
    r.handler = std::move(h);
    r.options = std::move(options);
    return r;
}

}  // namespace

void Server::Get(const std::string& path, Handler h) { impl_->gets.push_back(MakeRoute(path, std::move(h), {})); }

void Server::Post(const std::string& path, Handler h, RouteOptions options) {
    if (options.maxBody == 0) options.maxBody = impl_->limits.maxBody;
    impl_->posts.push_back(MakeRoute(path, std::move(h), std::move(options)));
}

void Server::TrustProxies(TrustedProxies proxies) { impl_->proxies = std::move(proxies); }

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
    GrowDescriptorTable(fd);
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

ServerStats Server::Stats() const { return {impl_->statConnections.load(), impl_->statBodyBytes.load()}; }

}  // namespace web::http
