/*
 * Turns raw connection bytes into a Request in stages: RequestReader::Feed checks the head's bytes
 * with ScanHead, hands the whole head to Beast's parser, and TakeHead then checks method, version,
 * Host and target and fills headers, decoded path and query parameters. The body is parsed only
 * after the caller has seen the head. Beside this are case-insensitive header lookup, list
 * splitting, percent decoding, and DeferredState, which lets a reply be sent before or after the
 * connection attaches its delivery function.
 */
#include "platform/web/HttpMessage.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace web::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

// Orders request headers without regard to case, so a lookup in any case finds the field.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string Request::get_header_value(const std::string& key) const {
    auto it = headers.find(key);
    return it == headers.end() ? std::string() : it->second;
}

std::string Request::get_param_value(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Response headers are a sequence scanned in order; the first name matching without regard to case
// wins, and none gives an empty string.
std::string Response::get_header_value(const std::string& key) const {
    for (const auto& [k, v] : headers)
        if (::strcasecmp(k.c_str(), key.c_str()) == 0) return v;
    return {};
}

void Response::set_content(std::string content, const std::string& contentType) {
    body = std::move(content);
    // Every existing Content-Type is removed first, so exactly one remains after setting it.
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const auto& h) { return ::strcasecmp(h.first.c_str(), "Content-Type") == 0; }),
                  headers.end());
    set_header("Content-Type", contentType);
}

Deferred Response::Defer() {
    // All Defer calls on a response share one state, so every Deferred handed out sends the same
    // single reply.
    if (!deferred) deferred = std::make_shared<DeferredState>();
    return Deferred(deferred);
}

void DeferredState::Send(Response reply) {
    std::function<void(Response &&)> deliver;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Only the first Send counts; a reply sent before any delivery function is attached is
        // parked for Attach, and delivery runs outside the lock.
        if (sent_) return;
        sent_ = true;
        if (!deliver_) {
            early_ = std::move(reply);
            return;
        }
        deliver = deliver_;
    }
    deliver(std::move(reply));
}

void DeferredState::Attach(std::function<void(Response&&)> deliver) {
    std::optional<Response> early;
    {
        std::lock_guard<std::mutex> lock(mu_);
        deliver_ = std::move(deliver);
        // A reply parked by an earlier Send is taken under the lock and delivered once the
        // function is in place.
        early.swap(early_);
    }
    if (early) deliver_(std::move(*early));
}

DeferredState::~DeferredState() {
    // When the last holder goes without any Send but a delivery function is attached, the
    // connection gets a 500 JSON error rather than no answer.
    if (sent_ || !deliver_) return;
    Response r;
    r.status = 500;
    r.set_content(R"({"error":"server error"})", "application/json");
    deliver_(std::move(r));
}

// Splits a comma-separated header value, trimming spaces and tabs and dropping empty items; for
// example " gzip , ,br;q=0" gives "gzip" and "br;q=0".
std::vector<std::string_view> ListItems(std::string_view value) {
    std::vector<std::string_view> items;
    while (!value.empty()) {
        size_t end = std::min(value.find(','), value.size());
        std::string_view item = value.substr(0, end);
        value.remove_prefix(std::min(end + 1, value.size()));
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// An escape with two hex digits becomes one byte; a '%' without them is kept as it is, so "%41"
// gives "A" and "%4" stays "%4".
std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Splits on '&', skips empty parts, and gives a key without '=' an empty value; "a=1&&b" gives (a,
// "1") and (b, ""). Keys and values both read '+' as a space.
void ParseQuery(std::string_view query, std::multimap<std::string, std::string>& params) {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos) end = query.size();
        std::string_view part = query.substr(pos, end - pos);
        if (!part.empty()) {
            size_t eq = part.find('=');
            std::string key = DecodeUrl(part.substr(0, eq), true);
            std::string value = eq == std::string_view::npos ? std::string() : DecodeUrl(part.substr(eq + 1), true);
            params.emplace(std::move(key), std::move(value));
        }
        pos = end + 1;
    }
}

// What the head's bytes may hold besides what the parser checks: lines end in CR LF (a bare
// LF or CR is how one request is smuggled inside another), no line is folded, and no control
// byte but a tab (and none in the request line) appears. `from` is where the last look stopped; returns where to go on
// next time, or npos when the head is refused.
size_t ScanHead(std::string_view in, size_t from, bool& ended) {
    // The first LF ends the request line; a tab before it is refused, while header lines may hold
    // tabs.
    const size_t lineEnd = in.find('\n');
    for (size_t i = from; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\r') {
            // A CR or LF at the very end is left unscanned by returning its index, so the next
            // call, with more bytes, judges it with what follows.
            if (i + 1 == in.size()) return i;
            if (in[i + 1] != '\n') return std::string_view::npos;
        } else if (c == '\n') {
            if (i == 0 || in[i - 1] != '\r') return std::string_view::npos;
            if (i + 1 == in.size()) return i;
            if (in[i + 1] == ' ' || in[i + 1] == '\t') return std::string_view::npos;
            if (in[i + 1] == '\r') {  // the blank line: what follows is the body
                if (i + 2 == in.size()) return i;
                if (in[i + 2] != '\n') return std::string_view::npos;
                ended = true;
                // The returned index is just past the blank line, so it is the head's length; for
                // "GET / HTTP/1.1\r\n\r\n" that is 18.
                return i + 3;
            }
        } else if ((c < 0x20 && (c != '\t' || i < lineEnd)) || c == 0x7f) {
            return std::string_view::npos;
        }
    }
    return in.size();
}

// The request as handlers see it, from the parsed head; 0, or the status to refuse it with.
int TakeHead(const bhttp::request<bhttp::string_body>& m, Request& out) {
    // Only GET, HEAD and POST are served; a method Beast does not know gets 501, a known other one
    // 405.
    switch (m.method()) {
        case bhttp::verb::get:
        case bhttp::verb::head:
        case bhttp::verb::post: break;
        case bhttp::verb::unknown: return 501;
        default: return 405;
    }
    if (m.version() != 11 && m.version() != 10) return 400;
    out.method = std::string(m.method_string());
    out.version = m.version() == 11 ? "HTTP/1.1" : "HTTP/1.0";
    size_t hosts = 0;
    for (const auto& f : m) {
        // The count is checked before each insertion, so a head with more than kMaxHeaders fields
        // gets 431.
        if (out.headers.size() >= kMaxHeaders) return 431;
        if (f.name() == bhttp::field::host) ++hosts;
        out.headers.emplace(std::string(f.name_string()), std::string(f.value()));
    }
    // Only bodies of a declared length: the browser and our clients send nothing else.
    if (m.count(bhttp::field::transfer_encoding)) return 400;
    // HTTP/1.1 needs exactly one Host field, HTTP/1.0 at most one.
    if (hosts > 1 || (hosts == 0 && m.version() == 11)) return 400;
    std::string_view target(m.target().data(), m.target().size());
    // Spaces, control bytes and bytes outside ASCII in the target are refused.
    for (unsigned char c : target)
        if (c <= 32 || c >= 127) return 400;
    // An absolute-form target names the host itself, in place of the Host field.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.size() < scheme.size() || ::strncasecmp(target.data(), scheme.data(), scheme.size()) != 0) continue;
        target.remove_prefix(scheme.size());
        size_t end = std::min(target.find('/'), target.find('?'));
        std::string_view authority = target.substr(0, end);
        if (authority.empty() || authority.find('@') != std::string_view::npos) return 400;
        out.headers.erase("Host");
        out.headers.emplace("Host", std::string(authority));
        target = end == std::string_view::npos ? std::string_view("/") : target.substr(end);
        if (target[0] == '?') return 400;
        break;
    }
    if (target.empty() || target[0] != '/') return 400;
    out.target = std::string(target);
    size_t q = target.find('?');
    // The path is decoded without reading '+' as a space; the query is parsed with it.
    out.path = DecodeUrl(target.substr(0, q), false);
    if (q != std::string_view::npos) ParseQuery(target.substr(q + 1), out.params);
    return 0;
}

}  // namespace

struct RequestReader::Impl {
    bhttp::request_parser<bhttp::string_body> parser;
    Request req;
    // headEnded is set once ScanHead has seen the blank line, headDone once the parser has read
    // the head and TakeHead accepted it.
    size_t scanned = 0;  // bytes of the head looked at; once it ended, its length
    bool headEnded = false, headDone = false;
    Impl() {
        parser.header_limit(kMaxHeaderBytes);
        parser.body_limit(
            std::numeric_limits<std::uint64_t>::max());  // the caller checks the declared length against its route
        // Not eager: the parser stops after the head, and the body is parsed only once AllowBody
        // turns eagerness on.
        parser.eager(false);
    }
};

RequestReader::RequestReader() = default;
RequestReader::~RequestReader() = default;
RequestReader::RequestReader(RequestReader&&) noexcept = default;
RequestReader& RequestReader::operator=(RequestReader&&) noexcept = default;

RequestReader::Step RequestReader::Refuse(int status) {
    refusal_ = status;
    return Step::Refused;
}

const Request& RequestReader::Head() const { return impl_->req; }

// Zero when the head declares no Content-Length.
uint64_t RequestReader::BodyLength() const { return impl_->parser.content_length().value_or(0); }

void RequestReader::AllowBody() { impl_->parser.eager(true); }

Request RequestReader::Take() {
    Request r = std::move(impl_->req);
    r.body = impl_->parser.release().body();
    // Resetting the state lets the next Feed start a fresh request on whatever bytes remain in the
    // buffer.
    impl_.reset();
    return r;
}

RequestReader::Step RequestReader::Feed(std::string& in) {
    // A refusal is final; every later Feed returns Refused.
    if (refusal_) return Step::Refused;
    if (in.empty() && !impl_) return Step::More;
    if (!impl_) impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    if (!d.headDone) {
        size_t lineEnd = in.find('\r');
        // The request line is measured up to the first CR, or over the whole buffer while none has
        // arrived; longer than kMaxRequestLine gives 414.
        if ((lineEnd == std::string::npos ? in.size() : lineEnd) > kMaxRequestLine) return Refuse(414);
        if (!d.headEnded) {
            d.scanned = ScanHead(in, d.scanned, d.headEnded);
            if (d.scanned == std::string::npos) return Refuse(400);
        }
        // The parser is given the head once it is whole, so that how it arrived changes nothing.
        if (!d.headEnded) return in.size() > kMaxHeaderBytes ? Refuse(431) : Step::More;
    }
    if (d.parser.is_done()) return Step::Done;
    beast::error_code ec;
    // The head alone first: a whole head the parser still wants more of is malformed.
    size_t used = d.parser.put(boost::asio::buffer(in.data(), d.headDone ? in.size() : d.scanned), ec);
    in.erase(0, used);
    // need_more only means the body is incomplete, not an error.
    if (ec == bhttp::error::need_more) ec = {};
    if (ec == bhttp::error::header_limit) return Refuse(431);
    if (ec) return Refuse(400);
    if (!d.headDone) {
        if (!d.parser.is_header_done()) return Refuse(400);
        d.headDone = true;
        if (int status = TakeHead(d.parser.get(), d.req)) return Refuse(status);
        // Head is returned once, so the caller can check the head and declared length before
        // allowing the body.
        return Step::Head;
    }
    return d.parser.is_done() ? Step::Done : Step::More;
}

}  // namespace web::http
