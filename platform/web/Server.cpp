#include "platform/web/Server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/web/ErrorLog.h"
#include "platform/web/FileUpload.h"

namespace web {
namespace {

const char* kJson = "application/json";

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

std::string CookieValue(const httplib::Request& req, const std::string& name) {
    const std::string all = req.get_header_value("Cookie");
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string part = all.substr(pos, end - pos);
        size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos) part = part.substr(b);
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

bool ReadFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void SendJson(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

// Our requests nest a few levels deep; a body nested deeper is refused before parsing, as
// a parser's recursion on it could exhaust the stack.
bool ShallowJson(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > 32) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// RFC 5987 encoding for a download's file name.
std::string EncodeFileName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The HTTP library listens with a backlog of 5 connections: a burst of browsers connecting at
// once (the start of a shift) overflows it, and the kernel drops connections the clients
// already count as open. A second listen() on the bound socket raises the backlog; the socket
// is found among the process's descriptors by its listening state and port.
void RaiseListenBacklog(int port) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t len = sizeof(listening);
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
        sockaddr_storage addr{};
        socklen_t addrLen = sizeof(addr);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &addrLen) != 0) continue;
        int boundPort = addr.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port)
                        : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port)
                                                     : -1;
        if (boundPort == port) ::listen(fd, SOMAXCONN);
    }
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    SessionManager sessions;
    StaticFiles statics;
    httplib::Server http;
    int port = -1;
    std::mutex stopMu;
    std::thread stopper;
    // Run and Stop may race: a Stop that comes before the listener runs must still end it.
    std::atomic<bool> runEntered{false}, runDone{false}, stopRequested{false};

    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          sessions(options.sessions),
          statics(options.statics.empty() ? StaticFiles::Defaults(options.appDir) : options.statics) {}

    std::shared_ptr<Session> Authorize(const httplib::Request& req, httplib::Response& res) {
        std::string handle = req.get_header_value("X-Torvane-Session");
        auto s = handle.empty() ? nullptr : sessions.Find(handle);
        if (!s || s->Ended()) {
            SendJson(res, {{"reload", true}});
            return nullptr;
        }
        if (!SameSecret(CookieValue(req, "tv_" + handle), s->Secret()) ||
            !SameSecret(req.get_header_value("X-Torvane-Token"), s->Token())) {
            SendJson(res, {{"error", "forbidden"}}, 403);
            return nullptr;
        }
        return s;
    }

    static bool ParseBody(const httplib::Request& req, httplib::Response& res, json& out) {
        if (!ShallowJson(req.body)) {
            SendJson(res, {{"error", "bad request"}}, 400);
            return false;
        }
        out = json::parse(req.body, nullptr, false);
        if (out.is_discarded() || !out.is_object()) {
            SendJson(res, {{"error", "bad request"}}, 400);
            return false;
        }
        return true;
    }

    void Start(const httplib::Request& req, httplib::Response& res) {
        json body;
        if (!ParseBody(req, res, body)) return;
        std::string previous = body.value("previous", std::string());
        if (!previous.empty() && previous.size() <= 32) {
            if (auto old = sessions.Find(previous); old && SameSecret(CookieValue(req, "tv_" + previous), old->Secret()))
                sessions.End(previous);
            res.set_header("Set-Cookie", "tv_" + previous + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
        }
        SessionManager::Refusal refusal;
        auto s = sessions.Create(req.remote_addr, refusal);
        if (!s) return SendJson(res, {{"refused", SessionManager::RefusalText(refusal)}}, 503);
        json reply = {{"session", s->Handle()}, {"token", s->Token()}};
        res.set_header("Set-Cookie", "tv_" + s->Handle() + "=" + s->Secret() + "; Path=/; HttpOnly; SameSite=Strict");
        SendJson(res, reply);
    }

    void Event(const httplib::Request& req, httplib::Response& res) {
        auto s = Authorize(req, res);
        if (!s) return;
        json body;
        if (!ParseBody(req, res, body)) return;
        EventRequest event;
        try {
            event = EventRequest::FromJson(body);
        } catch (const std::invalid_argument&) {
            SendJson(res, {{"error", "bad request"}}, 400);
            return;
        }
        SendJson(res, s->PostEvent(std::move(event)));
    }

    // The page was closed for good (the browser's beacon): the session ends, but only for a
    // request with the session's own cookie and token (both in the body: a beacon sends no
    // headers of its own).
    void EndPage(const httplib::Request& req, httplib::Response& res) {
        json body;
        if (!ParseBody(req, res, body)) return;
        auto text = [&](const char* key) { return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : ""; };
        const std::string handle = text("session"), token = text("token");
        if (handle.size() > 32 || !sessions.EndOnRequest(handle, CookieValue(req, "tv_" + handle), token))
            return SendJson(res, {{"error", "forbidden"}}, 403);
        SendJson(res, {{"ended", true}});
    }

    void Answer(const httplib::Request& req, httplib::Response& res) {
        auto s = Authorize(req, res);
        if (!s) return;
        json body;
        if (!ParseBody(req, res, body)) return;
        const json& prompt = body.contains("prompt") ? body["prompt"] : json(0);
        const json& answer = body.contains("answer") ? body["answer"] : json(0);
        if (!prompt.is_number_integer() || !answer.is_number_integer()) {
            SendJson(res, {{"error", "bad request"}}, 400);
            return;
        }
        SendJson(res, s->Answer(prompt.get<int64_t>(), answer.get<int>(),
                                body.contains("values") && body["values"].is_object() ? body["values"] : json::object()));
    }

    // A file for an upload control: the raw body, the rest in the query. It is held until
    // the control's upload event takes it.
    void Upload(const httplib::Request& req, httplib::Response& res) {
        auto s = Authorize(req, res);
        if (!s) return;
        auto num = [&](const char* k) { return std::strtoull(req.get_param_value(k).c_str(), nullptr, 10); };
        std::string key = HoldUpload(s->Handle(), num("control"), req.get_param_value("name"), num("size"), req.body);
        if (key.empty()) SendJson(res, {{"error", "busy"}}, 503);
        else SendJson(res, {{"upload", key}});
    }

    void Pending(const httplib::Request& req, httplib::Response& res) {
        auto s = Authorize(req, res);
        if (s) SendJson(res, s->WaitPending(std::chrono::seconds(20)));
    }

    void Cache(const httplib::Request& req, httplib::Response& res) {
        std::string handle = req.matches[1];
        std::string file = req.matches[2];
        auto s = sessions.Find(handle);
        const auto& root = options.sessions.cacheRoot;
        std::optional<std::filesystem::path> p;
        if (s && !root.empty() && SameSecret(CookieValue(req, "tv_" + handle), s->Secret()))
            p = StaticFiles::FindFile(root / handle, file);
        std::string data;
        if (!p || !ReadFile(*p, data)) {
            res.status = 404;
            return;
        }
        res.set_header("Cache-Control", "no-store");
        if (req.has_param("download"))
            res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + EncodeFileName(req.get_param_value("download")));
        res.set_content(data, StaticFiles::ContentType(*p).c_str());
    }

    void File(const httplib::Request& req, httplib::Response& res) {
        std::optional<std::filesystem::path> p;
        if (req.path == "/" || req.path == "/index.html")
            p = StaticFiles::FindFile(options.appDir / "client", "index.html");
        else
            p = statics.Resolve(req.path);
        std::string data;
        if (!p || !ReadFile(*p, data)) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        if (p->extension() == ".html") {
            // Scripts only from this server, no plug-ins, and no framing by other sites.
            res.set_header("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
                           "object-src 'none'; base-uri 'none'; frame-ancestors 'self'");
            res.set_header("X-Frame-Options", "SAMEORIGIN");
        }
        res.set_content(data, StaticFiles::ContentType(*p).c_str());
    }

    void StopSoon() {
        std::lock_guard<std::mutex> lock(stopMu);
        if (stopper.joinable()) return;
        // Lets the reply of the event that asked for it go out first.
        stopper = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            http.stop();
        });
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto& http = impl_->http;
    Impl* d = impl_.get();
    size_t threads = std::max<size_t>(impl_->options.threads, 64);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(5);
    http.set_payload_max_length(32 * 1024 * 1024);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "same-origin"}});
    http.Post("/api/start", [d](const httplib::Request& q, httplib::Response& r) { d->Start(q, r); });
    http.Post("/api/event", [d](const httplib::Request& q, httplib::Response& r) { d->Event(q, r); });
    http.Post("/api/pending", [d](const httplib::Request& q, httplib::Response& r) { d->Pending(q, r); });
    http.Post("/api/answer", [d](const httplib::Request& q, httplib::Response& r) { d->Answer(q, r); });
    http.Post("/api/end", [d](const httplib::Request& q, httplib::Response& r) { d->EndPage(q, r); });
    http.Post("/api/upload", [d](const httplib::Request& q, httplib::Response& r) { d->Upload(q, r); });
    http.Get(R"(/cache/([0-9a-f]{16})/([^/]+))", [d](const httplib::Request& q, httplib::Response& r) { d->Cache(q, r); });
    http.Get(".*", [d](const httplib::Request& q, httplib::Response& r) { d->File(q, r); });
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            LogError("HTTP " + req.path + ": " + e.what());
        } catch (...) {
        }
        SendJson(res, {{"error", "server error"}}, 500);
    });
    impl_->sessions.SetStopHandler([d] { d->StopSoon(); });
}

Server::~Server() {
    Stop();
    std::lock_guard<std::mutex> lock(impl_->stopMu);
    if (impl_->stopper.joinable()) impl_->stopper.join();
}

SessionManager& Server::Sessions() { return impl_->sessions; }

int Server::Bind() {
    if (impl_->port > 0) return impl_->port;
    auto& o = impl_->options;
    if (o.port == 0) impl_->port = impl_->http.bind_to_any_port(o.host);
    else impl_->port = impl_->http.bind_to_port(o.host.c_str(), o.port) ? o.port : -1;
    if (impl_->port > 0) RaiseListenBacklog(impl_->port);
    return impl_->port;
}

int Server::Port() const { return impl_->port; }

bool Server::Run() {
    if (Bind() < 0) return false;
    impl_->runEntered = true;
    bool ok = true;
    if (!impl_->stopRequested) ok = impl_->http.listen_after_bind();
    impl_->runDone = true;
    impl_->sessions.EndAll();
    return ok;
}

void Server::Stop() {
    impl_->stopRequested = true;
    // The listener ignores a stop until it runs, so wait for it to start (or for Run to give up).
    for (int i = 0; i < 10000; ++i) {
        if (impl_->http.is_running()) {
            impl_->http.stop();
            return;
        }
        if (!impl_->runEntered || impl_->runDone) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace web
