// The HTTP layer on its own, over raw sockets: what it refuses before any handler, requests
// sent back to back on one connection, HEAD, compression, and a reply deferred to another
// thread.
#include "platform/web/HttpServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/platform/web/RawSocket.h"

using namespace web::http;

namespace {

const std::pair<std::string, std::string> kUnsafeHeaders[] = {
    {"Set-Cookie", "a=1\r\nX-Injected: yes"},
    {"Set-Cookie", "a=1\nX-Injected: yes"},
    {"Set-Cookie", "a=1\rX-Injected: yes"},
    {"Set-Cookie", std::string("a=1") + '\0' + "X-Injected: yes"},
    {"X-Injected: yes\r\nX-A", "1"},
    {"X-A:", "1"},
    {"", "1"},
};

// Larger than a loopback socket's buffers hold, and never the same at two places.
const std::string& BigBody() {
    static const std::string body = [] {
        std::string b;
        for (int i = 0; b.size() < 12 * 1024 * 1024; ++i) b += std::to_string(i) + ",";
        return b;
    }();
    return body;
}

class HttpLayer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/big",
                   [](const Request&, Response& res) { res.set_content(BigBody(), "application/octet-stream"); });
        server.Get("/hello", [](const Request& req, Response& res) {
            res.set_content("hello " + req.get_param_value("name"), "text/plain");
        });
        server.Post("/echo", [](const Request& req, Response& res) { res.set_content(req.body, "application/json"); },
                    {.maxBody = 1024 * 1024});
        server.Get("/header", [](const Request& req, Response& res) {
            const auto& h = kUnsafeHeaders[std::stoul(req.get_param_value("i"))];
            res.set_header(h.first, h.second);
            res.set_content("ok", "text/plain");
        });
        server.Post("/later", [this](const Request&, Response& res) {
            Deferred d = res.Defer();
            server.After(std::chrono::milliseconds(50), [d]() mutable {
                Response r;
                r.set_content("late", "text/plain");
                d.Send(std::move(r));
            });
        });
        running.emplace(server);
        port = running->port;
        ASSERT_GT(port, 0);
    }
    void TearDown() override { running.reset(); }
    // Sends raw bytes on a new connection and returns everything read until the server closes
    // it or goes quiet.
    std::string Exchange(const std::string& bytes) {
        int fd = Connect();
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::string in = ReadAll(fd);
        ::close(fd);
        return in;
    }
    int Connect() const { return webtest::DialLoopback(port); }
    static std::string ReadAll(int fd) { return webtest::ReadUntilQuiet(fd); }
    static int Status(const std::string& reply) { return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : -1; }

    Server server;
    std::optional<webtest::RunningHttpServer> running;
    int port = 0;
};

TEST_F(HttpLayer, MalformedOrOversizedRequestsAreRefusedBeforeAnyHandler) {
    const std::string host = "Host: x\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"no version", "GET /hello\r\n\r\n", 400},
        {"unknown version", "GET /hello HTTP/2.0\r\n" + host + "\r\n", 400},
        {"relative target", "GET hello HTTP/1.1\r\n" + host + "\r\n", 400},
        {"control byte in target", "GET /he\x01llo HTTP/1.1\r\n" + host + "\r\n", 400},
        {"header without colon", "GET /hello HTTP/1.1\r\n" + host + "Accept\r\n\r\n", 400},
        {"long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"endless request line", "GET /" + std::string(70000, 'a'), 414},
        {"endless header", "GET /hello HTTP/1.1\r\n" + std::string(70000, 'h'), 431},
        {"too many headers",
         "GET /hello HTTP/1.1\r\n" + host +
             [] {
                 std::string h;
                 for (int i = 0; i < 150; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
                 return h;
             }() +
             "\r\n",
         431},
        {"chunked body", "POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         400},
        {"bad length", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n", 400},
        {"empty length", "POST /echo HTTP/1.1\r\n" + host + "Content-Length:\r\n\r\n{}", 400},
        {"two different lengths",
         "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}x", 400},
        {"length and chunked",
         "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}", 400},
        {"CR in a value", "GET /hello HTTP/1.1\r\n" + host + "X-A: a\rb\r\n\r\n", 400},
        {"NUL in a value", "GET /hello HTTP/1.1\r\n" + host + "X-A: a" + '\0' + "b\r\n\r\n", 400},
        {"bare LF lines", "GET /hello HTTP/1.1\nHost: x\n\n", 400},
        {"folded line", "GET /hello HTTP/1.1\r\n" + host + "X-A: a\r\n b\r\n\r\n", 400},
        {"no Host", "GET /hello HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /hello HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"body over the route's limit", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 99999999999\r\n\r\n", 413},
        {"body on a page", "GET /hello HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 413},
        {"unknown path", "POST /nowhere HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 404},
        {"method not served", "DELETE /hello HTTP/1.1\r\n" + host + "\r\n", 405},
        {"options", "OPTIONS * HTTP/1.1\r\n" + host + "\r\n", 405},
        {"unknown method", "BREW /hello HTTP/1.1\r\n" + host + "\r\n", 501},
        // What is fine by the same rules.
        {"HTTP/1.0 without Host", "GET /hello HTTP/1.0\r\n\r\n", 200},
        {"absolute target", "GET http://x/hello?name=a HTTP/1.1\r\n" + host + "\r\n", 200},
        {"the same length twice", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}",
         200},
        {"a tab in a value", "GET /hello HTTP/1.1\r\n" + host + "X-A: a\tb\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::string reply = Exchange(c.bytes);
        EXPECT_EQ(Status(reply), c.status) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;  // never waits
        if (c.status == 405) {
            EXPECT_NE(reply.find("Allow: GET, HEAD, POST\r\n"), std::string::npos) << c.what;
        }
    }
}

TEST_F(HttpLayer, RequestsBackToBackOnOneConnectionAreAnsweredInOrder) {
    std::string reply = Exchange(
        "GET /hello?name=a%20b+c HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\n{\"x\":1}"
        "POST /later HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"
        "HEAD /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    size_t first = reply.find("hello a b c"), second = reply.find("{\"x\":1}"), third = reply.find("late");
    ASSERT_NE(first, std::string::npos) << reply;
    ASSERT_NE(second, std::string::npos) << reply;
    ASSERT_NE(third, std::string::npos) << reply;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The HEAD reply gives the length of the body it leaves out, then the connection closes.
    std::string head = reply.substr(third);
    EXPECT_NE(head.find("Content-Length: 6\r\nConnection: close\r\n\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("hello "), std::string::npos);
}

TEST_F(HttpLayer, TextIsCompressedAsTheClientAccepts) {
    struct Case {
        const char* accept;
        const char* encoding;
    } cases[] = {{"gzip, deflate, br", "br"}, {"gzip", "gzip"}, {"br;q=0, gzip", "gzip"}, {"identity", ""}};
    for (const auto& c : cases) {
        std::string reply = Exchange("GET /hello HTTP/1.1\r\nHost: x\r\nAccept-Encoding: " + std::string(c.accept) +
                                     "\r\nConnection: close\r\n\r\n");
        std::string want = *c.encoding ? "Content-Encoding: " + std::string(c.encoding) + "\r\n" : "";
        // Whatever was chosen, a cache must keep the reply apart by what the client accepts.
        EXPECT_NE(reply.find("\r\nVary: Accept-Encoding\r\n"), std::string::npos) << c.accept;
        if (want.empty()) EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << c.accept;
        else EXPECT_NE(reply.find(want), std::string::npos) << c.accept;
    }
}

TEST_F(HttpLayer, RepliesCarryTheirDate) {
    std::string reply = Exchange("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    size_t at = reply.find("\r\nDate: ");
    ASSERT_NE(at, std::string::npos) << reply;
    // "Sun, 06 Nov 1994 08:49:37 GMT", in English whatever the locale
    char day[4] = "", month[4] = "", zone[4] = "";
    std::tm t{};
    ASSERT_EQ(std::sscanf(reply.c_str() + at + 8, "%3s, %2d %3s %4d %2d:%2d:%2d %3s", day, &t.tm_mday, month,
                          &t.tm_year, &t.tm_hour, &t.tm_min, &t.tm_sec, zone),
              8)
        << reply.substr(at, 40);
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    ASSERT_NE(months.find(month), std::string::npos) << month;
    t.tm_mon = int(months.find(month) / 3);
    t.tm_year -= 1900;
    EXPECT_EQ(std::string(zone), "GMT");
    EXPECT_EQ(day[3], '\0');
    EXPECT_EQ(reply.substr(at + 8 + 29, 2), "\r\n");
    EXPECT_LT(std::abs(std::difftime(::timegm(&t), std::time(nullptr))), 5);
}

// Whatever a handler puts into a header, no control character reaches the wire: a value
// that would end the head early (and start a header or a reply of someone else's choosing)
// fails the reply instead.
TEST_F(HttpLayer, HeadersThatWouldSplitTheReplyAreNeverSent) {
    for (size_t i = 0; i < std::size(kUnsafeHeaders); ++i) {
        std::string reply =
            Exchange("GET /header?i=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(Status(reply), 500) << i;
        EXPECT_EQ(reply.find("X-Injected"), std::string::npos) << i;
        EXPECT_EQ(reply.find("a=1"), std::string::npos) << i;
    }
}

// A request that ends exactly where a read of the socket ends, with the client's side closed
// right behind it, still gets its whole reply.
TEST_F(HttpLayer, ARequestFollowedByAHalfCloseIsAnswered) {
    for (size_t total : {size_t(65536), size_t(65536 * 2), size_t(1000)}) {
        const std::string headStart = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: ";
        std::string head;
        size_t body = total;
        for (int i = 0; i < 3; ++i) {  // the head's length depends on the digits of the body's
            head = headStart + std::to_string(body) + "\r\n\r\n";
            body = total - head.size();
        }
        std::string request = head + std::string(body, 'x');
        ASSERT_EQ(request.size(), total);
        for (int attempt = 0; attempt < 6; ++attempt) {
            int fd = Connect();
            ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
            ::shutdown(fd, SHUT_WR);
            std::string reply = ReadAll(fd);
            ::close(fd);
            EXPECT_EQ(Status(reply), 200) << total << " try " << attempt;
            EXPECT_EQ(reply.size() - reply.find("\r\n\r\n") - 4, body) << total << " try " << attempt;
        }
    }
}

// A reply is written by the thread that made it as far as the socket takes it, and the rest by
// the server's loop: a reply far larger than the socket holds, to a client that reads only
// later, arrives whole and once, and the request sent behind it is answered after it.
TEST_F(HttpLayer, AReplyLargerThanTheSocketHoldsArrivesWholeBeforeTheNextOne) {
    int fd = Connect();
    const std::string requests =
        "GET /big HTTP/1.1\r\nHost: x\r\n\r\nGET /hello?name=next HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the socket fills meanwhile
    std::string reply = ReadAll(fd);
    ::close(fd);
    const size_t start = reply.find("\r\n\r\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(Status(reply), 200);
    ASSERT_GE(reply.size(), start + 4 + BigBody().size());
    EXPECT_TRUE(reply.compare(start + 4, BigBody().size(), BigBody()) == 0) << "the first reply's body differs";
    const std::string rest = reply.substr(start + 4 + BigBody().size());
    EXPECT_EQ(Status(rest), 200) << rest.substr(0, 200);
    EXPECT_LT(rest.size(), 1000u) << "more than the second reply behind the first";
    EXPECT_NE(rest.find("hello next"), std::string::npos);
}

// The process's table of descriptors is grown when the server binds, not by an accept while
// browsers wait (the kernel waits for every processor to pass a quiescent point then).
TEST(HttpBind, GrowsTheDescriptorTableToWhatTheProcessMayOpen) {
    auto tableSize = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("FDSize:", 0) == 0) return std::stoul(line.substr(7));
        return 0ul;
    };
    rlimit r{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &r), 0);
    Server server;
    ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
    EXPECT_GE(tableSize(), std::min<unsigned long>(r.rlim_cur, 65536));
}

}  // namespace
