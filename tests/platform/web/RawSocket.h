#pragma once
// Raw connections to a test server on the loopback, for what no HTTP client would send.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/web/HttpServer.h"

namespace webtest {

// A connection to `port` from the given loopback address (each address counts as another
// client).
inline int DialLoopback(int port, const char* from = "127.0.0.1") {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << from;
    a.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    return fd;
}

// Everything read until the server closes the connection or stays quiet for `quiet`.
inline std::string ReadUntilQuiet(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    timeval tv{0, suseconds_t(quiet.count() * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::string in;
    char buf[65536];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof(buf), 0)) > 0;) in.append(buf, size_t(n));
    return in;
}

// A test server running on its own thread, on a free loopback port, until this goes away.
class RunningHttpServer {
public:
    explicit RunningHttpServer(web::http::Server& server) : server_(server) {
        port = server_.Bind("127.0.0.1", 0);
        EXPECT_GT(port, 0);
        thread_ = std::thread([this] { server_.Run(); });
    }
    ~RunningHttpServer() {
        server_.Stop();
        thread_.join();
    }
    RunningHttpServer(const RunningHttpServer&) = delete;
    RunningHttpServer& operator=(const RunningHttpServer&) = delete;

    int port = 0;

private:
    web::http::Server& server_;
    std::thread thread_;
};

}  // namespace webtest
