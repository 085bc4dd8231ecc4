#pragma once
// One HTTP/1.1 request and its reply as the server's handlers see them, and the reading of
// requests from a connection's bytes. Member names follow the usual C++ HTTP library shape (get_header_value,
// set_content ...) so that a handler reads the same whatever serves it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web::http {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, CaseLess>;

struct Request {
    std::string method, target, version;
    std::string path;  // decoded, without the query
    Headers headers;
    std::multimap<std::string, std::string> params;  // decoded query parameters
    std::string body;
    // The client as it is counted (CountedAddress): the peer, or whom a trusted proxy forwards.
    std::string remote_addr;
    std::vector<std::string> matches;  // [0] the path; [1] what follows a prefix route's prefix

    bool has_header(const std::string& key) const { return headers.count(key) > 0; }
    std::string get_header_value(const std::string& key) const;
    bool has_param(const std::string& key) const { return params.count(key) > 0; }
    std::string get_param_value(const std::string& key) const;
};

class Deferred;
struct DeferredState;

struct Response {
    int status = -1;                                           // -1: 200 when there is content, 404 otherwise
    std::vector<std::pair<std::string, std::string>> headers;  // in order; a name may repeat
    std::string body;

    void set_header(const std::string& key, const std::string& value) { headers.emplace_back(key, value); }
    std::string get_header_value(const std::string& key) const;
    void set_content(std::string content, const std::string& contentType);
    // The reply comes later, from another thread (a parked long poll); the handler returns
    // at once and this request's connection waits without a thread.
    Deferred Defer();

    std::shared_ptr<DeferredState> deferred;  // set by Defer
};

// What a deferred reply goes through: the server attaches its delivery after the handler
// returned; a reply sent before that waits here.
struct DeferredState {
    void Send(Response reply);
    void Attach(std::function<void(Response&&)> deliver);
    ~DeferredState();  // never sent: 500

private:
    std::mutex mu_;
    std::function<void(Response&&)> deliver_;
    std::optional<Response> early_;
    bool sent_ = false;
};

// A reply promised by Defer. Send it once, from any thread; one never sent is answered 500
// when its last copy goes.
class Deferred {
public:
    explicit Deferred(std::shared_ptr<DeferredState> state) : state_(std::move(state)) {}
    void Send(Response reply) { state_->Send(std::move(reply)); }

private:
    std::shared_ptr<DeferredState> state_;
};

// Limits of a request head, as the server enforces them.
constexpr size_t kMaxRequestLine = 8192;
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxHeaders = 100;

// Reads the requests of one connection, one at a time, from its bytes as they arrive. The
// head is checked first (RFC 9112 framing, one Host, a target this server can serve, a
// method it knows); the body is read only after the caller, seeing the head, allows it.
class RequestReader {
public:
    enum class Step {
        More,     // give it more bytes
        Head,     // the head is whole: look at it, then AllowBody or refuse
        Done,     // the request is whole: Take it
        Refused,  // not a request to serve: reply Refusal() and close
    };
    RequestReader();
    ~RequestReader();
    RequestReader(RequestReader&&) noexcept;
    RequestReader& operator=(RequestReader&&) noexcept;

    // Takes what it can from the front of `in`; the bytes of a following request stay.
    Step Feed(std::string& in);
    // Bytes of a request have been taken (its head or body is on its way).
    bool Started() const { return impl_ != nullptr; }
    const Request& Head() const;  // after Head
    uint64_t BodyLength() const;  // after Head: the declared length (0 without one)
    void AllowBody();
    Request Take();  // after Done; the reader is ready for the next request
    int Refusal() const { return refusal_; }

private:
    Step Refuse(int status);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int refusal_ = 0;
};

// The items of a comma-separated header value, without the blanks around them; empty items
// are left out.
std::vector<std::string_view> ListItems(std::string_view value);
// %xx decoding; `plusIsSpace` for query parameters.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);

}  // namespace web::http
