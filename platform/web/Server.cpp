#include "platform/web/Server.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/web/FileUpload.h"
#include "platform/web/HttpCompress.h"

namespace web {
namespace {

const char* kJson = "application/json";

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

std::string CookieValue(const http::Request& req, const std::string& name) {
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

void SendJson(http::Response& res, const json& body, int status = 200) {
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

// A session handle as the server makes them (16 lower-case hex digits): nothing else is
// looked up, and nothing else reaches a cookie's name.
bool IsHandle(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What the API takes from a browser: a request its own page sent (Origin naming this server,
// Sec-Fetch-Site "same-origin"), never one another site's page made it send. A request with
// neither header (a program, the tests) is taken.
bool FromOwnPage(const http::Request& req) {
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if (!site.empty() && ::strcasecmp(site.c_str(), "same-origin") != 0) return false;
    const std::string origin = req.get_header_value("Origin");
    if (origin.empty()) return true;
    const std::string host = req.get_header_value("Host");
    return !host.empty() && (::strcasecmp(origin.c_str(), ("http://" + host).c_str()) == 0 ||
                             ::strcasecmp(origin.c_str(), ("https://" + host).c_str()) == 0);
}

// A header's value as the log shows it: quoted, cut at 100 bytes, any byte but printable ASCII
// as \xNN (the value is the client's).
std::string LoggedHeader(const http::Request& req, const char* name) {
    static const char* hex = "0123456789abcdef";
    const std::string value = req.get_header_value(name);
    std::string out = "\"";
    for (size_t i = 0; i < value.size() && i < 100; ++i) {
        const unsigned char c = value[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') out += char(c);
        else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + (value.size() > 100 ? "...\"" : "\"");
}

// What a page refused at its start shows. Its session's language is not known yet, so the text
// comes in both; the usual cause is a proxy that sends the server a Host of its own.
const json& ForeignStartText() {
    static const json text = {
        {"en",
         "This page cannot start: the server was reached at an address that is not the one the browser "
         "opened. A proxy in front of the server must pass on the browser's Host header; the server's log "
         "names what it received."},
        {"ar",
         "تعذر بدء هذه الصفحة: وصل الطلب إلى الخادم باسم غير الذي فتحه المتصفح. على الوسيط (البروكسي) "
         "الذي أمام الخادم أن يمرر ترويسة Host كما أرسلها المتصفح؛ ويذكر سجل الخادم ما وصله."}};
    return text;
}

// The media type of the body, without parameters, in lower case.
std::string MediaType(const http::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    for (auto& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
    return type;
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

}  // namespace

struct Server::Impl {
    ServerOptions options;
    SessionManager sessions;
    StaticFiles statics;
    http::Server server;
    int port = -1;

    explicit Impl(ServerOptions o)
        : options(WithQuestionShare(std::move(o))), sessions(options.sessions),
          statics(options.statics.empty() ? StaticFiles::Defaults(options.appDir) : options.statics),
          server(Limits(options)) {}

    // Questions waiting for their answers hold event threads: at most half of them, so that
    // the events of every other page always find one.
    static ServerOptions WithQuestionShare(ServerOptions o) {
        o.threads = std::max<size_t>(o.threads, 2);
        size_t& most = o.sessions.maxQuestions;
        most = most ? std::min(most, o.threads / 2) : o.threads / 2;
        return o;
    }

    static http::ServerLimits Limits(const ServerOptions& o) {
        http::ServerLimits l = o.limits;
        l.longMost = o.threads;
        l.longThreads = std::min(l.longThreads, o.threads);
        return l;
    }

    // The session a request names, when its cookie and token are the session's own (and,
    // with `signedIn`, someone logged into it).
    std::shared_ptr<Session> Authorize(const http::Request& req, http::Response& res, bool signedIn = false) {
        std::string handle = req.get_header_value("X-Torvane-Session");
        auto s = handle.empty() ? nullptr : sessions.Find(handle);
        if (!s || s->Ended()) {
            SendJson(res, {{"reload", true}});
            return nullptr;
        }
        if (!SameSecret(CookieValue(req, "tv_" + handle), s->Secret()) ||
            !SameSecret(req.get_header_value("X-Torvane-Token"), s->Token()) || (signedIn && !s->SignedIn())) {
            SendJson(res, {{"error", "forbidden"}}, 403);
            return nullptr;
        }
        return s;
    }

    static bool ParseBody(const http::Request& req, http::Response& res, json& out) {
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

    void Start(const http::Request& req, http::Response& res) {
        if (!FromOwnPage(req)) return RefuseForeignStart(req, res);
        json body;
        if (!ParseBody(req, res, body)) return;
        const json& given = body.contains("previous") ? body["previous"] : json();
        const std::string previous = given.is_string() ? given.get<std::string>() : std::string();
        if (IsHandle(previous)) {
            if (auto old = sessions.Find(previous);
                old && SameSecret(CookieValue(req, "tv_" + previous), old->Secret()))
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

    void Event(const http::Request& req, http::Response& res) {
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
    void EndPage(const http::Request& req, http::Response& res) {
        json body;
        if (!ParseBody(req, res, body)) return;
        auto text = [&](const char* key) {
            return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
        };
        const std::string handle = text("session"), token = text("token");
        if (handle.size() > 32 || !sessions.EndOnRequest(handle, CookieValue(req, "tv_" + handle), token))
            return SendJson(res, {{"error", "forbidden"}}, 403);
        SendJson(res, {{"ended", true}});
    }

    // Events run on the event threads, a few at a time; a page's first event (its session
    // has not started) runs beside them, so that a new browser is served while other
    // sessions' events wait their turn.
    bool RunsLong(const http::Request& req) const {
        auto s = sessions.Find(req.get_header_value("X-Torvane-Session"));
        return s && s->Started();
    }

    void Answer(const http::Request& req, http::Response& res) {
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
        SendJson(res,
                 s->Answer(prompt.get<int64_t>(), answer.get<int>(),
                           body.contains("values") && body["values"].is_object() ? body["values"] : json::object()));
    }

    // A file for an upload control: the raw body, the rest in the query. It is held until
    // the control's upload event takes it. Only a logged-in session sends files (the settings'
    // pictures): a page nobody logged into cannot fill the files held.
    void Upload(const http::Request& req, http::Response& res) {
        auto s = Authorize(req, res, true);
        if (!s) return;
        auto num = [&](const char* k) { return std::strtoull(req.get_param_value(k).c_str(), nullptr, 10); };
        std::string key = HoldUpload(s->Handle(), num("control"), req.get_param_value("name"), num("size"), req.body);
        if (key.empty()) SendJson(res, {{"error", "busy"}}, 503);
        else SendJson(res, {{"upload", key}});
    }

    // The poll waits without a thread: the session answers it when a question comes, the
    // event ends or the session ends, and the server's timer after 20 s.
    void Pending(const http::Request& req, http::Response& res) {
        auto s = Authorize(req, res);
        if (!s) return;
        http::Deferred later = res.Defer();
        uint64_t ticket = s->ParkPending([later](json reply) mutable {
            http::Response r;
            SendJson(r, reply);
            later.Send(std::move(r));
        });
        if (ticket)
            server.After(std::chrono::seconds(20), [weak = std::weak_ptr<Session>(s), ticket] {
                if (auto live = weak.lock()) live->ExpirePending(ticket);
            });
    }

    void Cache(const http::Request& req, http::Response& res) {
        const std::string& rest = req.matches[1];
        const size_t slash = rest.find('/');
        const std::string handle = rest.substr(0, slash);
        const std::string file = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (!IsHandle(handle) || file.empty() || file.find('/') != std::string::npos) {
            res.status = 404;
            return;
        }
        auto s = sessions.Find(handle);
        const auto& root = options.sessions.cacheRoot;
        std::optional<std::filesystem::path> p;
        if (s && !root.empty() && SameSecret(CookieValue(req, "tv_" + handle), s->Secret()))
            p = StaticFiles::FindFile(root / handle, file);
        std::optional<StaticFiles::Content> content;
        if (p) content = statics.Read(*p, "");
        if (!content) {
            res.status = 404;
            return;
        }
        s->ServedFileFetched(p->filename().string());
        res.set_header("Cache-Control", "no-store");
        if (req.has_param("download"))
            res.set_header("Content-Disposition",
                           "attachment; filename*=UTF-8''" + EncodeFileName(req.get_param_value("download")));
        res.set_content(std::move(content->body), content->type);
    }

    void File(const http::Request& req, http::Response& res) {
        std::optional<std::filesystem::path> p;
        if (req.path == "/" || req.path == "/index.html")
            p = StaticFiles::FindFile(options.appDir / "client", "index.html");
        else p = statics.Resolve(req.path);
        const std::string encoding = http::ChooseEncoding(req.get_header_value("Accept-Encoding"));
        std::optional<StaticFiles::Content> content;
        if (p) content = statics.Read(*p, encoding);
        if (!content) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_header("ETag", content->etag);
        if (p->extension() == ".html") {
            // Scripts only from this server, no plug-ins, and no framing by other sites.
            res.set_header("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
                           "object-src 'none'; base-uri 'none'; frame-ancestors 'self'");
            res.set_header("X-Frame-Options", "SAMEORIGIN");
        }
        if (!content->encoding.empty()) res.set_header("Content-Encoding", content->encoding);
        if (StaticFiles::Matches(req.get_header_value("If-None-Match"), content->etag)) {
            res.status = 304;
            if (!content->encoding.empty()) res.set_header("Vary", "Accept-Encoding");
            return;
        }
        res.set_content(std::move(content->body), content->type);
    }

    // A page whose start is not its own page's request (by Origin, Host and Sec-Fetch-Site) is
    // told why and stops; the log names what came, once a minute per client address.
    void RefuseForeignStart(const http::Request& req, http::Response& res) {
        sessions.LogForClient(ClientLog::kRefusedPage, req.remote_addr,
                                 "Refused a new session for " + req.remote_addr + ": its Origin " +
                                     LoggedHeader(req, "Origin") + " and Sec-Fetch-Site " +
                                     LoggedHeader(req, "Sec-Fetch-Site") + " do not name this server's Host " +
                                     LoggedHeader(req, "Host") +
                                     " (a proxy in front must pass on the browser's Host; more of that address are "
                                     "counted, and written once a minute)");
        SendJson(res, {{"error", "forbidden"}, {"refused", ForeignStartText()}}, 403);
    }

    // Lets the reply of the event that asked for it go out first.
    void StopSoon() {
        server.After(std::chrono::milliseconds(200), [this] { server.Stop(); });
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto& http = impl_->server;
    Impl* d = impl_.get();
    http.SetDefaultHeaders({{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "same-origin"}});
    http.TrustProxies(d->options.trustedProxies);
    // The API takes requests of the program's own page only, each with the body type its
    // client sends (a page closing sends its beacon as text), decided from the head (but the
    // page of a start, below); a file is taken only for a session's own upload control.
    auto typed = [](std::vector<std::string> types) {
        return [types](const http::Request& q, http::Response& r) {
            if (std::find(types.begin(), types.end(), MediaType(q)) == types.end())
                return SendJson(r, {{"error", "unsupported media type"}}, 415), false;
            return true;
        };
    };
    auto from = [typed](std::vector<std::string> types) {
        return [type = typed(std::move(types))](const http::Request& q, http::Response& r) {
            if (!FromOwnPage(q)) return SendJson(r, {{"error", "forbidden"}}, 403), false;
            return type(q, r);
        };
    };
    auto page = from({kJson});
    auto handler = [d](void (Impl::*fn)(const http::Request&, http::Response&)) {
        return [d, fn](const http::Request& q, http::Response& r) { (d->*fn)(q, r); };
    };
    const size_t small = d->options.limits.maxBody, events = d->options.eventMaxBody;
    // A start that is not its own page's is refused by its handler, which tells the page why and
    // writes the log line away from the connections' thread.
    http.Post("/api/start", handler(&Impl::Start), {.maxBody = small, .admit = typed({kJson})});
    http.Post("/api/event", handler(&Impl::Event),
              {.maxBody = events, .isLong = [d](const http::Request& q) { return d->RunsLong(q); }, .admit = page});
    http.Post("/api/pending", handler(&Impl::Pending), {.maxBody = small, .admit = page});
    http.Post("/api/answer", handler(&Impl::Answer), {.maxBody = events, .admit = page});
    http.Post("/api/end", handler(&Impl::EndPage), {.maxBody = small, .admit = from({kJson, "text/plain"})});
    http.Post("/api/upload", handler(&Impl::Upload),
              {.maxBody = d->options.uploadMaxBody,
               .admit = [d, file = from({"application/octet-stream"})](const http::Request& q, http::Response& r) {
                   return file(q, r) && d->Authorize(q, r, true) != nullptr;
               }});
    http.Get("/cache/*", [d](const http::Request& q, http::Response& r) { d->Cache(q, r); });
    http.Get("/*", [d](const http::Request& q, http::Response& r) { d->File(q, r); });
    http.SetExceptionHandler([d](const http::Request& req, http::Response& res, std::exception_ptr ep) {
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            d->sessions.LogForClient(ClientLog::kFailedRequest, req.remote_addr,
                                     "HTTP " + req.path.substr(0, 100) + " of " + req.remote_addr + ": " + e.what());
        } catch (...) {
        }
        SendJson(res, {{"error", "server error"}}, 500);
    });
    impl_->sessions.SetStopHandler([d] { d->StopSoon(); });
}

Server::~Server() { Stop(); }

SessionManager& Server::Sessions() { return impl_->sessions; }

int Server::Bind() {
    if (impl_->port <= 0) impl_->port = impl_->server.Bind(impl_->options.host, impl_->options.port);
    return impl_->port;
}

int Server::Port() const { return impl_->port; }

bool Server::Run() {
    if (Bind() < 0) return false;
    bool ok = impl_->server.Run();
    impl_->sessions.EndAll();
    return ok;
}

// A Stop before Run makes Run return at once.
void Server::Stop() { impl_->server.Stop(); }

}  // namespace web
