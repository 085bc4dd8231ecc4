// The HTTP layer on its own, over raw sockets: what it refuses before any handler, requests
// sent back to back on one connection, HEAD, compression, and a reply deferred to another
// thread.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/web/HttpServer.h"

using namespace web::http;

namespace {

class HttpLayer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/hello", [](const Request& req, Response& res) {
            res.set_content("hello " + req.get_param_value("name"), "text/plain");
        });
        server.Post("/echo", [](const Request& req, Response& res) { res.set_content(req.body, "application/json"); });
        server.Post("/later", [this](const Request&, Response& res) {
            Deferred d = res.Defer();
            server.After(std::chrono::milliseconds(50), [d]() mutable {
                Response r;
                r.set_content("late", "text/plain");
                d.Send(std::move(r));
            });
        });
        port = server.Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.Run(); });
    }
    void TearDown() override {
        server.Stop();
        thread.join();
    }
    // Sends raw bytes on a new connection and returns everything read until the server closes
    // it or goes quiet.
    std::string Exchange(const std::string& bytes) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        timeval tv{0, 300000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::string in;
        char buf[65536];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof(buf), 0)) > 0;) in.append(buf, size_t(n));
        ::close(fd);
        return in;
    }
    static int Status(const std::string& reply) { return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : -1; }

    Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(HttpLayer, MalformedOrOversizedRequestsAreRefusedBeforeAnyHandler) {
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"no version", "GET /hello\r\n\r\n", 400},
        {"unknown version", "GET /hello HTTP/2.0\r\n\r\n", 400},
        {"relative target", "GET hello HTTP/1.1\r\n\r\n", 400},
        {"control byte in target", "GET /he\x01llo HTTP/1.1\r\n\r\n", 400},
        {"header without colon", "GET /hello HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"endless request line", "GET /" + std::string(70000, 'a'), 414},
        {"endless header", "GET /hello HTTP/1.1\r\n" + std::string(70000, 'h'), 431},
        {"too many headers", "GET /hello HTTP/1.1\r\n" + [] {
             std::string h;
             for (int i = 0; i < 150; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
             return h;
         }() + "\r\n", 431},
        {"chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 400},
        {"bad length", "POST /echo HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"body over the limit", "POST /echo HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", -1},  // drained, not answered yet
        {"unknown path", "POST /nowhere HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 404},
        {"unknown method", "DELETE /hello HTTP/1.1\r\n\r\n", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(Status(Exchange(c.bytes)), c.status) << c.what;
}

TEST_F(HttpLayer, RequestsBackToBackOnOneConnectionAreAnsweredInOrder) {
    std::string reply = Exchange(
        "GET /hello?name=a%20b+c HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /echo HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"x\":1}"
        "POST /later HTTP/1.1\r\nContent-Length: 0\r\n\r\n"
        "HEAD /hello HTTP/1.1\r\nConnection: close\r\n\r\n");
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
        std::string reply = Exchange("GET /hello HTTP/1.1\r\nAccept-Encoding: " + std::string(c.accept) +
                                     "\r\nConnection: close\r\n\r\n");
        std::string want = *c.encoding ? "Content-Encoding: " + std::string(c.encoding) + "\r\n" : "";
        if (want.empty()) EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << c.accept;
        else EXPECT_NE(reply.find(want), std::string::npos) << c.accept;
    }
}

}  // namespace
