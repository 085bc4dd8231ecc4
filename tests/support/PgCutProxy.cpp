/*
 * Relays PostgreSQL connections through a loopback listener, using one background thread that
 * polls every socket, so that a test can cut or silence a connection at a chosen statement. The
 * constructor binds a port the system picks and starts Serve, and Params hands out parameters
 * aimed at it. CutAfterAnswerTo and SwallowFrom set their words under mu_, and Serve reads them as
 * the program's bytes pass. cut_ and the swallow counters are atomics the test reads. A pipe wakes
 * the poll: the byte 'x' ends the loop, and any other byte drops the swallowed links.
 */
#include "tests/support/PgCutProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "platform/db/Variant.h"

namespace testsupport {
namespace {

// One program connection and its connection to the server.
struct Link {
    // Set to -1 by drop, and Serve erases links whose client is below 0.
    int client = -1;
    int server = -1;
    bool holding = false;  // the answer is being held back, to be dropped with the connection
    // The server's bytes collected while holding, until they end with ready-for-query; they are
    // never sent on.
    std::string held = {};
    bool swallowing = false;  // nothing passes either way, and the flow stays open
};

bool SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE, and the loop
        // covers partial sends.
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Whether the server's bytes end with its ready-for-query message ('Z', length 5, status).
bool EndsReady(const std::string& b) {
    // Looks at the last six bytes: 'Z', the four length bytes of the value 5, then any status
    // byte.
    const size_t n = b.size();
    return n >= 6 && b[n - 6] == 'Z' && b[n - 5] == 0 && b[n - 4] == 0 && b[n - 3] == 0 && b[n - 2] == 5;
}

int ConnectTo(const std::string& host, const std::string& port) {
    // An empty host, or one starting with '/', names a Unix socket folder, and an empty one falls
    // back to /var/run/postgresql. For example, "/tmp" with port 5432 gives "/tmp/.s.PGSQL.5432".
    if (host.empty() || host[0] == '/') {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = (host.empty() ? "/var/run/postgresql" : host) + "/.s.PGSQL." + port;
        // At most the size minus 1 is copied into the zeroed address, so the path stays
        // zero-terminated.
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    // Only the first address that getaddrinfo returns is tried.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

}  // namespace

// The port defaults to "5432" when Server names none. serverHost_ stays "" without a host, and
// ConnectTo then uses the default socket folder.
TPgCutProxy::TPgCutProxy(const db::ConnectionParams& Server) : server_(Server), serverPort_("5432") {
    for (auto& [k, v] : server_) {
        if (k == "host") serverHost_ = v;
        if (k == "port") serverPort_ = v;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // No port is set, so bind gets port 0, the system chooses one, and getsockname reads it back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe(wake_) != 0)
        throw std::runtime_error("the proxy cannot listen");
    port_ = ntohs(a.sin_port);
    // The thread starts last, after every member that Serve uses is set.
    thread_ = std::thread([this] { Serve(); });
}

TPgCutProxy::~TPgCutProxy() {
    (void)!::write(wake_[1], "x", 1);  // ends the proxy
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

db::ConnectionParams TPgCutProxy::Params() const {
    db::ConnectionParams p;
    // The host, address, port and SSL settings are replaced so that the connection reaches the
    // proxy unencrypted; the other parameters pass unchanged.
    for (auto& kv : server_)
        if (kv.first != "host" && kv.first != "hostaddr" && kv.first != "port" && kv.first != "sslmode")
            p.push_back(kv);
    p.emplace_back("host", "127.0.0.1");
    p.emplace_back("port", std::to_string(port_));
    p.emplace_back("sslmode", "disable");
    p.emplace_back("gssencmode", "disable");
    return p;
}

void TPgCutProxy::CutAfterAnswerTo(const std::string& Words) {
    std::lock_guard<std::mutex> lock(mu_);
    words_ = db::LowerText(Words);
    // cut_ is reset so that Cut() reports only a cut made for this request.
    cut_ = false;
}

void TPgCutProxy::SwallowFrom(const std::string& Words) {
    std::lock_guard<std::mutex> lock(mu_);
    swallowWords_ = db::LowerText(Words);
}

// Any byte other than 'x' makes Serve drop the swallowed links on its next pass.
void TPgCutProxy::EndSwallowed() { (void)!::write(wake_[1], "e", 1); }

void TPgCutProxy::Serve() {
    std::vector<Link> links;
    // drop keeps swallowing_ in step and marks the link as ended; its entry is erased after the
    // pass.
    auto drop = [this](Link& l) {
        if (l.swallowing) --swallowing_;
        ::close(l.client);
        ::close(l.server);
        l.client = l.server = -1;
        l.swallowing = false;
    };
    char buf[65536];
    for (;;) {
        // Rebuilt on each pass: fds[0] is the wake pipe, fds[1] the listener, then each link's
        // client and server at 2+2i and 3+2i.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (auto& l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char what = 'x';
            (void)!::read(wake_[0], &what, 1);
            if (what == 'x') break;
            for (auto& l : links)
                if (l.swallowing) drop(l);
        }
        const size_t before = links.size();
        // Only the links polled on this pass are visited, so each index still matches its fds
        // entries.
        for (size_t i = 0; i < before; ++i) {
            Link& l = links[i];
            if (l.client < 0) continue;  // ended above
            const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[3 + 2 * i].revents;
            if (fromClient) {
                ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
                if (n <= 0) {
                    drop(l);
                    continue;
                }
                const std::string chunk(buf, static_cast<size_t>(n));
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    // The cut words are cleared on the first match, so one CutAfterAnswerTo holds
                    // only one connection.
                    if (!words_.empty() && db::LowerText(chunk).find(words_) != std::string::npos) {
                        words_.clear();
                        l.holding = true;
                    }
                    // The swallow words stay set, so each later connection that sends them is
                    // swallowed too, and each is counted once.
                    if (!l.swallowing && !swallowWords_.empty() &&
                        db::LowerText(chunk).find(swallowWords_) != std::string::npos) {
                        l.swallowing = true;
                        ++swallowing_;
                        ++swallowed_;
                    }
                }
                // The matching chunk is not forwarded either, so a swallowed statement never
                // reaches the server.
                if (l.swallowing) continue;
                if (!SendAll(l.server, chunk.data(), chunk.size())) {
                    drop(l);
                    continue;
                }
            }
            // l.server >= 0 skips a link that was dropped while its client side was handled.
            if (fromServer && l.server >= 0) {
                ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
                if (n <= 0) {
                    drop(l);
                    continue;
                }
                if (l.swallowing) {
                    // goes nowhere
                } else if (l.holding) {
                    l.held.append(buf, static_cast<size_t>(n));
                    // The connection is closed only once the whole answer has arrived, that is,
                    // after the statement finished on the server.
                    if (EndsReady(l.held)) {
                        cut_ = true;  // before the program can see its connection end
                        drop(l);
                    }
                } else if (!SendAll(l.client, buf, static_cast<size_t>(n))) {
                    drop(l);
                }
            }
        }
        // Dropped links are removed after the loop, so the indices stayed valid during it.
        std::erase_if(links, [](const Link& l) { return l.client < 0; });
        if (fds[1].revents) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            int server = ConnectTo(serverHost_, serverPort_);
            // When the server cannot be reached, the program's new connection is closed at once.
            if (server < 0) ::close(client);
            else links.push_back({client, server});
        }
    }
    // On stop, every link still open is closed before the thread ends.
    for (auto& l : links) drop(l);
}

}  // namespace testsupport
