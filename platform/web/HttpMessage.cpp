#include "platform/web/HttpMessage.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace web::http {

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

std::string Response::get_header_value(const std::string& key) const {
    for (const auto& [k, v] : headers)
        if (::strcasecmp(k.c_str(), key.c_str()) == 0) return v;
    return {};
}

void Response::set_content(std::string content, const std::string& contentType) {
    body = std::move(content);
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const auto& h) { return ::strcasecmp(h.first.c_str(), "Content-Type") == 0; }),
                  headers.end());
    set_header("Content-Type", contentType);
}

Deferred Response::Defer() {
    if (!deferred) deferred = std::make_shared<DeferredState>();
    return Deferred(deferred);
}

void DeferredState::Send(Response reply) {
    std::function<void(Response&&)> deliver;
    {
        std::lock_guard<std::mutex> lock(mu_);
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
        early.swap(early_);
    }
    if (early) deliver_(std::move(*early));
}

DeferredState::~DeferredState() {
    if (sent_ || !deliver_) return;
    Response r;
    r.status = 500;
    r.set_content(R"({"error":"server error"})", "application/json");
    deliver_(std::move(r));
}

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

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool Token(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= 32 || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == '"') return false;
    return true;
}

}  // namespace

int ParseHead(std::string_view head, Request& out) {
    size_t eol = head.find('\n');
    std::string_view line = Trim(head.substr(0, eol));
    if (line.size() > kMaxRequestLine) return 414;
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return 400;
    out.method = std::string(line.substr(0, sp1));
    out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    out.version = std::string(line.substr(sp2 + 1));
    if (!Token(out.method) || out.target.empty() || out.target[0] != '/' ||
        (out.version != "HTTP/1.1" && out.version != "HTTP/1.0"))
        return 400;
    for (unsigned char c : out.target)
        if (c <= 32 || c >= 127) return 400;
    size_t q = out.target.find('?');
    out.path = DecodeUrl(std::string_view(out.target).substr(0, q), false);
    if (q != std::string::npos) ParseQuery(std::string_view(out.target).substr(q + 1), out.params);

    size_t pos = eol == std::string_view::npos ? head.size() : eol + 1;
    while (pos < head.size()) {
        size_t end = head.find('\n', pos);
        if (end == std::string_view::npos) end = head.size();
        std::string_view h = head.substr(pos, end - pos);
        pos = end + 1;
        if (!h.empty() && h.back() == '\r') h.remove_suffix(1);
        if (h.empty()) continue;
        if (h.size() > kMaxRequestLine) return 431;
        size_t colon = h.find(':');
        if (colon == std::string_view::npos || !Token(h.substr(0, colon))) return 400;
        if (out.headers.size() >= kMaxHeaders) return 431;
        out.headers.emplace(std::string(h.substr(0, colon)), std::string(Trim(h.substr(colon + 1))));
    }
    return 0;
}

}  // namespace web::http
