// One client must not starve the others: the HTTP layer's deadlines, rates, caps and budgets,
// set small here, over raw sockets from several loopback addresses.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "platform/web/HttpServer.h"
#include "tests/platform/web/RawSocket.h"

using namespace web::http;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

ServerLimits Small() {
    ServerLimits l;
    l.headTimeout = 400ms;
    l.readTimeout = 300ms;
    l.minBodyRate = 2000;
    l.keepAliveTimeout = 400ms;
    l.writeTimeout = 300ms;
    l.maxPerAddress = 4;
    l.maxConnections = 8;
    l.bodyBudget = 100000;
    l.maxBody = 1000;
    return l;
}

constexpr size_t kBig = 8 * 1024 * 1024;

class HttpLimits : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/hello", [](const Request&, Response& res) { res.set_content("hello", "text/plain"); });
        server.Get("/big", [](const Request&, Response& res) {
            res.set_content(std::string(kBig, 'b'), "application/octet-stream");
        });
        server.Post(
            "/upload",
            [](const Request& req, Response& res) { res.set_content(std::to_string(req.body.size()), "text/plain"); },
            {.maxBody = 80000});
        server.Get("/pause", [](const Request&, Response& res) {
            std::this_thread::sleep_for(100ms);
            res.set_content("paused", "text/plain");
        });
        server.Post("/small", [](const Request&, Response& res) { res.set_content("ok", "text/plain"); });
        server.Post(
            "/guarded",
            [](const Request& req, Response& res) { res.set_content(std::to_string(req.body.size()), "text/plain"); },
            {.maxBody = 80000, .admit = [](const Request& req, Response& res) {
                 if (req.get_header_value("X-Key") == "yes") return true;
                 res.status = 403;
                 return false;
             }});
        running.emplace(server);
        port = running->port;
        ASSERT_GT(port, 0);
    }
    void TearDown() override { running.reset(); }

    int Dial(const char* from = "127.0.0.1") const { return webtest::DialLoopback(port, from); }
    // Whether the server has answered or closed: something (or the end) waits to be read.
    static bool Answered(int fd) {
        char c;
        ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // The status of the reply that comes within `wait`; -1 when the connection closes without
    // one, 0 when nothing came.
    static int Status(int fd, std::chrono::milliseconds wait = 1500ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(wait.count())) <= 0) return 0;
        char buf[64] = "";
        ssize_t n = ::recv(fd, buf, sizeof(buf) - 1, 0);
        return n > 12 ? std::atoi(buf + 9) : -1;
    }
    // Sends `bytes` `chunk` at a time, `every` apart, until they are sent or the server
    // answered or closed.
    static void Dribble(int fd, const std::string& bytes, size_t chunk, std::chrono::milliseconds every) {
        for (size_t at = 0; at < bytes.size() && !Answered(fd); at += chunk) {
            if (at > 0) std::this_thread::sleep_for(every);
            if (::send(fd, bytes.data() + at, std::min(chunk, bytes.size() - at), MSG_NOSIGNAL) < 0) return;
        }
    }
    std::string Post(const std::string& path, size_t length) const {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    }

    Server server{Small()};
    std::optional<webtest::RunningHttpServer> running;
    int port = 0;
};

TEST_F(HttpLimits, SlowOrOversizedRequestsAreCutOffAndFairOnesServed) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t chunk;
        std::chrono::milliseconds every;
        int status;  // -1: closed without a reply
        std::chrono::milliseconds within;
    } cases[] = {
        {"a head sent a byte at a time",
         "GET /hello HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(200, 'a') + "\r\n\r\n", 1, 10ms, -1, 1200ms},
        {"a body below the least rate", Post("/upload", 20000) + std::string(20000, 'x'), 50, 50ms, -1, 1500ms},
        {"a body at a fair rate", Post("/upload", 6000) + std::string(6000, 'x'), 600, 100ms, 200, 2500ms},
        {"a body over its route's limit, refused from the head", Post("/small", 5000), 1000, 0ms, 413, 300ms},
        {"an upload within its route's limit", Post("/upload", 50000) + std::string(50000, 'x'), 65536, 0ms, 200,
         500ms},
        {"a body on a page", "GET /hello HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n", 1000, 0ms, 413, 300ms},
        {"a connection that sends nothing", "", 1, 0ms, -1, 1000ms},
        {"a body its route refuses from the head", Post("/guarded", 50000), 1000, 0ms, 403, 300ms},
        {"a body its route admits",
         "POST /guarded HTTP/1.1\r\nHost: x\r\nX-Key: yes\r\nContent-Length: 500\r\n\r\n" + std::string(500, 'x'), 1000,
         0ms, 200, 300ms},
    };
    for (const auto& c : cases) {
        int fd = Dial();
        auto start = Clock::now();
        Dribble(fd, c.bytes, c.chunk, c.every);
        EXPECT_EQ(Status(fd, 3000ms), c.status) << c.what;
        EXPECT_LT(Clock::now() - start, c.within) << c.what;
        ::close(fd);
    }
}

TEST_F(HttpLimits, ConnectionsAreCappedPerAddressAndInTotal) {
    std::vector<int> held;
    // Half a head keeps a connection open (the deadline is well ahead).
    auto hold = [&](const char* from) {
        int fd = Dial(from);
        ::send(fd, "GET /hello HTTP/1.1\r\n", 21, MSG_NOSIGNAL);
        held.push_back(fd);
    };
    for (int i = 0; i < 4; ++i) hold("127.0.0.2");
    int over = Dial("127.0.0.2");
    EXPECT_EQ(Status(over, 300ms), 503) << "a fifth from one address";
    ::close(over);
    int other = Dial("127.0.0.3");
    ::send(other, "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 32, MSG_NOSIGNAL);
    EXPECT_EQ(Status(other, 300ms), 200) << "another address is served";
    ::close(other);
    for (int i = 0; i < 4; ++i) hold("127.0.0.3");
    int full = Dial("127.0.0.4");
    EXPECT_EQ(Status(full, 300ms), 503) << "over the total";
    ::close(full);
    for (int fd : held) ::close(fd);
    // Once they are gone, the address is served again.
    std::this_thread::sleep_for(100ms);
    int again = Dial("127.0.0.2");
    ::send(again, "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 32, MSG_NOSIGNAL);
    EXPECT_EQ(Status(again, 300ms), 200);
    ::close(again);
}

// A refused body that piled up while its connection waited on a handler is drained many
// kilobytes at a time (into a buffer of its own size), and the client still reads its refusal.
TEST_F(HttpLimits, ARefusedBodyThatPiledUpIsDrained) {
    int fd = Dial();
    const std::string bytes =
        "GET /pause HTTP/1.1\r\nHost: x\r\n\r\n" + Post("/small", 4 << 20) + std::string(4 << 20, 'x');
    std::thread sender([&] {
        for (size_t at = 0; at < bytes.size();) {
            ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += size_t(n);
        }
    });
    const std::string replies = webtest::ReadUntilQuiet(fd, 1000ms);
    sender.join();
    const size_t paused = replies.find("HTTP/1.1 200"), refused = replies.find("HTTP/1.1 413");
    EXPECT_NE(paused, std::string::npos) << replies;
    EXPECT_NE(refused, std::string::npos) << replies;
    EXPECT_LT(paused, refused);
    ::close(fd);
}

// Bodies being received share one budget: one that would overflow it is refused from its
// head (and may come again), and what was counted is given back.
TEST_F(HttpLimits, BodiesInFlightShareOneBudget) {
    int first = Dial("127.0.0.2");
    std::string head = Post("/upload", 60000);
    ::send(first, head.data(), head.size(), MSG_NOSIGNAL);
    ::send(first, std::string(1000, 'x').data(), 1000, MSG_NOSIGNAL);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.Stats().bodyBytes, 60000u);
    int second = Dial("127.0.0.3");
    ::send(second, head.data(), head.size(), MSG_NOSIGNAL);
    EXPECT_EQ(Status(second, 300ms), 503);
    ::close(second);
    ::send(first, std::string(59000, 'x').data(), 59000, MSG_NOSIGNAL);
    EXPECT_EQ(Status(first), 200);
    ::close(first);
    EXPECT_EQ(server.Stats().bodyBytes, 0u);
    int third = Dial("127.0.0.3");
    std::string whole = head + std::string(60000, 'x');
    ::send(third, whole.data(), whole.size(), MSG_NOSIGNAL);
    EXPECT_EQ(Status(third), 200);
    ::close(third);
}

// A reply is given up when its reader takes nothing for the write time-out, however recently
// it was handed to the kernel; a slow reader that keeps taking gets all of it.
TEST_F(HttpLimits, AReplyIsCutOffOnlyWhenItsReaderStopsTaking) {
    int stalled = Dial("127.0.0.2");
    ::send(stalled, "GET /big HTTP/1.1\r\nHost: x\r\n\r\n", 30, MSG_NOSIGNAL);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Stats().connections, 1u);
    auto until = Clock::now() + 2s;
    while (server.Stats().connections > 0 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.Stats().connections, 0u) << "a reader that takes nothing";
    ::close(stalled);

    int slow = Dial("127.0.0.3");
    int small = 16 * 1024;
    ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ::send(slow, "GET /big HTTP/1.1\r\nHost: x\r\n\r\n", 30, MSG_NOSIGNAL);
    size_t got = 0;
    char buf[64 * 1024];
    auto start = Clock::now();
    while (Clock::now() - start < 10s) {  // about 6 MB a second, far slower than the server writes
        std::this_thread::sleep_for(10ms);
        ssize_t n = ::recv(slow, buf, sizeof(buf), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN)) break;
        if (n > 0) got += size_t(n);
        if (got > kBig) break;
    }
    EXPECT_GT(got, kBig) << "a slow reader that keeps taking";
    ::close(slow);
}

// Connections never take the descriptors kept for the database, the logs and the files.
TEST_F(HttpLimits, DescriptorsAreKeptBackForTheRestOfTheProgram) {
    ServerLimits kept;
    kept.reserveDescriptors = 4;
    Server own(kept);
    own.Get("/hello", [](const Request&, Response& res) { res.set_content("hello", "text/plain"); });
    int ownPort = own.Bind("127.0.0.1", 0);
    std::thread run([&] { own.Run(); });
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const int next = ::open("/dev/null", O_RDONLY);
    ::close(next);
    // Room for about one connection: its client's descriptor and the server's.
    rlimit tight = before;
    tight.rlim_cur = rlim_t(next) + kept.reserveDescriptors + 3;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::swap(port, ownPort);
    std::vector<int> held, seen;
    for (int i = 0; i < 4; ++i) {
        int fd = Dial(("127.0.0." + std::to_string(10 + i)).c_str());
        ::send(fd, "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 32, MSG_NOSIGNAL);
        seen.push_back(Status(fd, 300ms));
        held.push_back(fd);
    }
    std::swap(port, ownPort);
    // The program still opens files while connections are refused.
    int file = ::open("/dev/null", O_RDONLY);
    EXPECT_GE(file, 0);
    ::close(file);
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    own.Stop();
    run.join();
    EXPECT_EQ(seen, (std::vector<int>{200, 503, 503, 503}));
}

}  // namespace
