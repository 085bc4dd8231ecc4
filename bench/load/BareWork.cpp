#include "bench/load/BareWork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace load {

namespace {
constexpr const char* kFile = "/client/runtime.js";
}

BareRequest::BareRequest(int port) : port_(port) {
    httplib::Client first("127.0.0.1", port);
    auto r = first.Get(kFile);
    if (!r || r->status != 200 || r->get_header_value("ETag").empty()) return;
    // A 304 ends with its head; the client library waited for a body that never comes.
    request_ = std::string("GET ") + kFile +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nIf-None-Match: " + r->get_header_value("ETag") + "\r\n\r\n";
}

BareRequest::~BareRequest() { Rest(); }

void BareRequest::Rest() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool BareRequest::Connect() {
    if (fd_ >= 0) return true;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // A server that stops answering fails the request after a waiter's read time-out, rather
    // than holding the run.
    const timeval limit{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) return true;
    Rest();
    return false;
}

double BareRequest::Once() {
    // A connection the server closed while it stood idle is not the server's slowness: the
    // request goes again on a new one, as a browser's does.
    const bool reused = fd_ >= 0;
    const double ms = Try();
    return ms < 0 && reused ? Try() : ms;
}

double BareRequest::Try() {
    if (request_.empty() || !Connect()) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    std::string head;
    bool ok = ::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) == ssize_t(request_.size());
    // A head that does not end within a few kilobytes is no 304.
    while (ok && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        char buf[2048];
        const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
        ok = n > 0;
        if (ok) head.append(buf, size_t(n));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const bool whole = ok && head.find("\r\n\r\n") != std::string::npos;
    // The server ends a connection after so many requests: the next one starts on a new one.
    if (!whole || head.find("Connection: close") != std::string::npos) Rest();
    return whole && head.rfind("HTTP/1.1 304", 0) == 0 ? ms : -1;
}

BareFlush::BareFlush(const std::filesystem::path& folder) : path_(folder / "bench-flush.tmp") {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

BareFlush::~BareFlush() {
    if (fd_ < 0) return;
    ::close(fd_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

double BareFlush::Once() {
    static const std::string page(4096, 'f');
    if (fd_ < 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    // Round a megabyte, as the engine's log is written over again after a checkpoint.
    const bool ok = ::pwrite(fd_, page.data(), page.size(), offset_) == ssize_t(page.size()) && ::fdatasync(fd_) == 0;
    offset_ = (offset_ + long(page.size())) % (1024 * 1024);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return ok ? ms : -1;
}

}  // namespace load
