/*
 * Drives one browser session over HTTP. Open posts /api/start, keeps the session's id, token and
 * cookie in headers_, and sends the start event. Each action then resolves control names to ids
 * through windows_, searching newest first, and sends any change events the typed values call for
 * before its own event, all through Send. Send marks the event as in flight so the one Asker
 * thread can ask /api/pending for its question and answer it on a detached thread, and it waits
 * for that ask before applying the reply. The reply's commands rebuild each window's index of
 * controls, states, grids and trees.
 */
#include "bench/load/Waiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace load {

// Boxes and questions are appended even after a failure, but only the first failure's text is
// kept. For example, if `all` is ok and r fails with "HTTP 500" under where "pay: ", `all` becomes
// "pay: HTTP 500", and no later failure overwrites it.
bool Absorb(StepResult& all, const StepResult& r, const std::string& where) {
    all.messages.insert(all.messages.end(), r.messages.begin(), r.messages.end());
    all.questions.insert(all.questions.end(), r.questions.begin(), r.questions.end());
    all.dialogs.insert(all.dialogs.end(), r.dialogs.begin(), r.dialogs.end());
    if (!r.ok && all.ok) {
        all.ok = false;
        all.failure = where + r.failure;
    }
    return all.ok;
}

// StepResult starts with ok false, so a step that gathers several sends must begin true for Absorb
// to notice its first failure.
StepResult Started() {
    StepResult r;
    r.ok = true;
    return r;
}

// Asks on behalf of every waiter whose event has been in flight longer than a browser waits
// before asking. One thread looks every few milliseconds: a thread of each waiter woken at
// every event's start and end was two more wake-ups in the generator per event, and the
// waiter's own thread waited behind them inside the measured time.
class Asker {
public:
    // The first call runs the constructor, which starts the single polling thread; initialisation
    // of a function-local static is done once even when several threads call at the same time.
    static Asker& Crowd() {
        static Asker* asker = new Asker;  // lives as long as the process: detached asks may outlast main
        return *asker;
    }
    // Called from the Waiter constructor; from the next polling round onwards the waiter is looked
    // at.
    void Add(Waiter* w) {
        std::lock_guard<std::mutex> lock(mu_);
        waiters_.push_back(w);
    }
    // No ask of `w` starts after this; one that runs is waited for by the waiter.
    void Remove(Waiter* w) {
        std::lock_guard<std::mutex> lock(mu_);
        waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
    }

private:
    // The thread holds mu_ for a whole round, so Add and Remove wait until the round ends. Look
    // takes each waiter's mutex_ while mu_ is held, so the lock order is mu_ first, then mutex_.
    Asker() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard<std::mutex> lock(mu_);
                for (Waiter* w : waiters_) Look(*w);
            }
        }).detach();
    }
    // An ask starts only when an event is in flight, no ask is running, and 150 ms have passed
    // since the event started or since the last answer. The ask runs on its own detached thread
    // without the waiter's lock, so the HTTP round trip does not hold up the polling of the other
    // waiters.
    static void Look(Waiter& w) {
        // As the browser: an event that answers within 150 ms is never asked about.
        std::lock_guard<std::mutex> lock(w.mutex_);
        if (!w.inFlight_ || w.asking_ ||
            std::chrono::steady_clock::now() - w.waitingSince_ < std::chrono::milliseconds(150))
            return;
        // Set under the lock before the thread starts, so the next round 5 ms later does not start
        // a second ask for the same event.
        w.asking_ = true;
        // current_ is copied, and it points at the StepResult on Send's stack. Send does not
        // return until asking_ is false again, so the pointer stays valid for the whole ask.
        std::thread([&w, r = w.current_] {
            w.AskPending(*r);
            std::lock_guard<std::mutex> done(w.mutex_);
            w.asking_ = false;
            // Restarting the clock means a further question from the same event is asked at the
            // earliest 150 ms later.
            w.waitingSince_ = std::chrono::steady_clock::now();
            w.asked_.notify_all();
        }).detach();
    }

    std::mutex mu_;
    std::vector<Waiter*> waiters_;
};

// Three clients are used so that an event request blocked on http_ does not keep the pending and
// answer requests on side_ from going out, and so that a left event on left_ can stay blocked on
// its own.
Waiter::Waiter(int port, const std::string& from)
    : http_("127.0.0.1", port), side_("127.0.0.1", port), left_("127.0.0.1", port) {
    for (httplib::Client* c : {&http_, &side_, &left_}) {
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_read_timeout(60, 0);
        // With an address given, each socket is bound to it before connecting, with port 0 from
        // the zeroed sockaddr, so the system still picks the port. This way the server sees the
        // connections as coming from that client address.
        if (!from.empty())
            c->set_socket_options([from](socket_t fd) {
                sockaddr_in a{};
                a.sin_family = AF_INET;
                ::inet_pton(AF_INET, from.c_str(), &a.sin_addr);
                // Its port, waiting out its close, must not keep a server from binding it.
                int one = 1;
                ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
                ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            });
    }
    // Registered only after the clients are set up, since from now on the Asker thread may start
    // asks that use side_.
    Asker::Crowd().Add(this);
}

// Removing first stops new asks from starting. Stopping left_ lets the blocked left event return
// so that it can be joined. The final wait covers an ask already running, because its thread still
// holds a reference to this waiter.
Waiter::~Waiter() {
    Asker::Crowd().Remove(this);
    if (leftEvent_.joinable()) {
        left_.stop();  // the event left waiting on its question: its request is dropped
        leftEvent_.join();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    asked_.wait(lock, [&] { return !asking_; });
}

// Only the cookie is sent as a header; the old session id goes in the body as "previous", and the
// token is not sent. Windows and typed values are cleared because the new session sends its forms
// anew. Before any Start, headers_ is empty, so the body has no "previous" and no cookie is sent.
StepResult Waiter::Reload() {
    // The page names its session, with its cookie, so that the server ends it.
    json body = json::object();
    httplib::Headers cookie;
    for (const auto& [name, value] : headers_)
        if (name == "X-Torvane-Session") body["previous"] = value;
        else if (name == "Cookie") cookie.emplace(name, value);
    windows_.clear();
    typed_.clear();
    return Open(body, cookie);
}

// left_ does not get the header, so an event sent by ClickAndLeave goes without it. Each call
// replaces the default headers set earlier.
void Waiter::ForwardFor(const std::string& addresses) {
    for (httplib::Client* c : {&http_, &side_}) c->set_default_headers({{"X-Forwarded-For", addresses}});
}

StepResult Waiter::Start() { return Open(json::object(), {}); }

// A Set-Cookie counts only when its value starts with "tv_<session>=", and the last such header
// wins. For example, for session "abc", the header "tv_abc=xyz; Path=/" gives the Cookie
// "tv_abc=xyz".
StepResult Waiter::Open(const json& body, const httplib::Headers& headers) {
    StepResult r;
    auto reply = http_.Post("/api/start", headers, body.dump(), "application/json");
    if (!reply || reply->status != 200) {
        r.failure = reply ? "HTTP " + std::to_string(reply->status)
                          : "no connection (" + httplib::to_string(reply.error()) + ")";
        return r;
    }
    json j = json::parse(reply->body, nullptr, false);
    // The new session's cookie (a reload's reply also expires the previous one's).
    std::string set;
    if (!j.is_discarded() && j.contains("session") && j["session"].is_string()) {
        const std::string name = "tv_" + j["session"].get<std::string>() + "=";
        for (auto [at, end] = reply->headers.equal_range("Set-Cookie"); at != end; ++at)
            if (at->second.rfind(name, 0) == 0) set = at->second;
    }
    if (set.empty()) {
        r.failure = "start: no session";
        return r;
    }
    // headers_ is replaced as a whole, so nothing from a previous session stays behind.
    headers_ = {{"X-Torvane-Session", j["session"].get<std::string>()},
                {"X-Torvane-Token", j["token"].get<std::string>()},
                {"Cookie", set.substr(0, set.find(';'))}};
    // The start event carries a fixed 1280 by 800 page size.
    return Send({{"type", "start"}, {"args", {{"width", 1280}, {"height", 800}}}});
}

// The login dialog is opened through btnLogin only when XUserName is not found. The credentials go
// as typed values with the OK click, and if the dialog is still there afterwards, the login counts
// as refused.
StepResult Waiter::Login(const std::string& user, const std::string& password) {
    if (!Has("XUserName")) {
        StepResult opened = Click("btnLogin");
        if (!opened.ok) return opened;
        if (!Has("XUserName")) {
            opened.ok = false;
            opened.failure = "login: no login dialog";
            return opened;
        }
    }
    StepResult r = Click("btnOk", {{"XUserName", user}, {"XPassword", password}});
    if (r.ok && Has("XUserName")) {
        r.ok = false;
        r.failure = "login: refused";
    }
    return r;
}

// Windows are searched from the top down, so a name in the window on top wins over the same name
// in a window below it. On a match, out is filled and its address returned; with no match, the
// result is null.
const Waiter::Found* Waiter::FindControl(const std::string& name, Found& out) const {
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
        if (auto it = w->byName.find(name); it != w->byName.end()) {
            out = {w->id, it->second};
            return &out;
        }
    return nullptr;
}

const Waiter::Window* Waiter::FindWindow(const std::string& name) const {
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
        if (w->name == name) return &*w;
    return nullptr;
}

bool Waiter::Has(const std::string& name) const {
    Found f;
    return FindControl(name, f) != nullptr;
}

bool Waiter::HasWindow(const std::string& window) const { return FindWindow(window) != nullptr; }

// Looks the window up by id, from the oldest window to the newest.
const Waiter::Window* Waiter::WindowOf(const Found& f) const {
    for (const Window& w : windows_)
        if (w.id == f.form) return &w;
    return nullptr;
}

// False when no window has the control. A control that was never sent enabled false counts as
// enabled.
bool Waiter::IsEnabled(const std::string& name) const {
    Found f;
    const Window* w = FindControl(name, f) ? WindowOf(f) : nullptr;
    return w && !w->disabled.count(f.id);
}

std::string Waiter::Caption(const std::string& name) const {
    Found f;
    const Window* w = FindControl(name, f) ? WindowOf(f) : nullptr;
    if (!w) return {};
    auto it = w->captions.find(f.id);
    return it == w->captions.end() ? std::string() : it->second;
}

// Cells that are not strings come back as their JSON text: the number 12.5 becomes "12.5", and
// null becomes "null".
std::vector<std::vector<std::string>> Waiter::GridRows(const std::string& name) const {
    std::vector<std::vector<std::string>> rows;
    Found f;
    const Window* w = FindControl(name, f) ? WindowOf(f) : nullptr;
    if (!w) return rows;
    auto it = w->gridRows.find(f.id);
    if (it == w->gridRows.end() || !it->second.is_array()) return rows;
    for (const json& row : it->second) {
        rows.emplace_back();
        for (const json& cell : row) rows.back().push_back(cell.is_string() ? cell.get<std::string>() : cell.dump());
    }
    return rows;
}

// byName is sorted, so lower_bound lands on the first name not less than the prefix, and if any
// name starts with the prefix, the first of them is there. For example, with "Tile_70_x" and
// "Tile_7_a", the prefix "Tile_7_" gives "Tile_7_a", because '0' sorts before '_'.
std::string Waiter::NameStartingWith(const std::string& prefix) const {
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
        auto it = w->byName.lower_bound(prefix);
        if (it != w->byName.end() && it->first.rfind(prefix, 0) == 0) return it->first;
    }
    return {};
}

// Names not found in any window are dropped without notice. Keys are control ids as text:
// XUserName typed "ann", with id 42, becomes {"42":"ann"}. typed_ is emptied whether or not the
// names were found.
json Waiter::TakeTyped() {
    json values = json::object();
    Found f;
    for (const auto& [field, value] : typed_)
        if (FindControl(field, f)) values[std::to_string(f.id)] = value;
    typed_.clear();
    return values;
}

StepResult Waiter::Click(const std::string& name, const Typed& typed) {
    return Fire(name, "click", json::object(), typed);
}

// An unknown name fails the step without sending anything and leaves the typed values for the next
// event.
StepResult Waiter::Fire(const std::string& name, const std::string& type, const json& args, const Typed& typed) {
    Found f;
    if (!FindControl(name, f)) {
        StepResult r;
        r.failure = "no control " + name;
        return r;
    }
    return SendEvent(f, type, args, typed);
}

// Form 0 and control 0 address the session, not a control. No typed values are sent, so typed_
// waits for the next event.
StepResult Waiter::AnswerDialog(int64_t dialog, int result) {
    return Send({{"form", 0}, {"control", 0}, {"type", "dialog"}, {"args", {{"dialog", dialog}, {"result", result}}}});
}

// The node's id becomes the tree's typed value and goes at once with the tree's change event,
// together with anything else typed. The change events of other typed controls are not sent first
// here. The default iterator is only used when w is null, and the condition tests w first.
StepResult Waiter::ChooseNode(const std::string& name, const std::string& text) {
    Found f;
    const Window* w = FindControl(name, f) ? WindowOf(f) : nullptr;
    auto tree = w ? w->treeNodes.find(f.id) : decltype(w->treeNodes.find(0)){};
    StepResult r;
    if (!w || tree == w->treeNodes.end() || !tree->second.count(text)) {
        r.failure = "no node " + text + " in " + name;
        return r;
    }
    typed_[name] = tree->second.at(text);
    return Send({{"form", f.form}, {"control", f.id}, {"type", "change"}, {"args", json::object()},
                 {"values", TakeTyped()}});
}

// Control 0 addresses the window itself. The key name is sent as both key and code, with no
// modifier held.
StepResult Waiter::Key(const std::string& window, const std::string& key, const Typed& typed) {
    const Window* w = FindWindow(window);
    if (!w) {
        StepResult r;
        r.failure = "no window " + window;
        return r;
    }
    json args = {{"key", key}, {"code", key}, {"ctrl", false}, {"shift", false}, {"alt", false}};
    return SendEvent({w->id, 0}, "key", args, typed);
}

StepResult Waiter::CloseWindow(const std::string& window) {
    const Window* w = FindWindow(window);
    if (!w) {
        StepResult r;
        r.failure = "no window " + window;
        return r;
    }
    return SendEvent({w->id, 0}, "close", json::object(), {});
}

bool Waiter::WantsChange(const Found& f) const {
    const Window* w = WindowOf(f);
    return w && w->wantsChange.count(f.id) > 0;
}

// The call's typed values are merged over earlier Type calls of the same name. The changed
// controls are gathered first, because the first change's TakeTyped empties typed_. As a result,
// the first change carries every typed value and the later changes and the target carry none.
// typed_ is a map, so its changes go in name order, and a failed change skips the target event.
StepResult Waiter::SendEvent(const Found& target, const std::string& type, const json& args, const Typed& typed) {
    for (const auto& [field, value] : typed) typed_[field] = value;
    StepResult all = Started();
    // Each typed control with a change handler sends its change, carrying everything typed.
    std::vector<Found> changed;
    Found f;
    for (const auto& typedField : typed_)
        if (FindControl(typedField.first, f) && WantsChange(f)) changed.push_back(f);
    for (const Found& c : changed) {
        if (!Absorb(all, Send({{"form", c.form},
                               {"control", c.id},
                               {"type", "change"},
                               {"args", json::object()},
                               {"values", TakeTyped()}})))
            return all;
    }
    Absorb(
        all,
        Send({{"form", target.form}, {"control", target.id}, {"type", type}, {"args", args}, {"values", TakeTyped()}}));
    return all;
}

// Only one left event may exist at a time; its thread is joined only here, when it ended without a
// question, or in the destructor. The question that comes is recorded but never answered.
StepResult Waiter::ClickAndLeave(const std::string& name) {
    StepResult r;
    Found f;
    if (!FindControl(name, f)) {
        r.failure = "no control " + name;
        return r;
    }
    if (leftEvent_.joinable()) {
        r.failure = "a question is left open already";
        return r;
    }
    json e = {
        {"form", f.form}, {"control", f.id}, {"type", "click"}, {"args", json::object()}, {"values", TakeTyped()}};
    // Numbered from the same counter as Send, so the server sees one rising sequence per session.
    e["seq"] = ++seq_;
    auto over = std::make_shared<std::atomic<bool>>(false);
    auto reply = std::make_shared<json>();
    leftEvent_ = std::thread([this, over, reply, body = e.dump()] {
        auto res = left_.Post("/api/event", headers_, body, "application/json");
        if (res) *reply = json::parse(res->body, nullptr, false);
        *over = true;
    });
    // The server holds an ask until the question is up (or 20 s have passed without one); asked
    // before the event arrived, or after it ended without a question, it answers at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    // While the event runs, the server holds each ask, so the loop needs no pause. After a reply
    // that says not running, or one that is not JSON, it waits 20 ms before asking again. It stops
    // after 45 s.
    while (r.questions.empty() && !*over && std::chrono::steady_clock::now() < end) {
        auto q = side_.Post("/api/pending", headers_, "{}", "application/json");
        json j = q ? json::parse(q->body, nullptr, false) : json();
        if (j.is_object() && j.contains("prompt")) {
            r.questions.push_back(j["prompt"].value("text", std::string()));
            Apply(j.value("commands", json::array()), r);
        } else if (!j.is_object() || !j.value("running", true)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    r.ok = !r.questions.empty();
    if (!r.ok) {
        r.failure = "no question came";
        if (*over) {
            // The event ended without asking: its boxes say why.
            leftEvent_.join();
            if (reply->is_object()) Apply(reply->value("commands", json::array()), r);
        }
    }
    return r;
}

// A question in the reply is neither recorded nor answered here.
bool Waiter::Poll() {
    auto r = side_.Post("/api/pending", headers_, "{}", "application/json");
    if (!r || r->status != 200) return false;
    json j = json::parse(r->body, nullptr, false);
    return j.is_object() && !j.value("reload", false);
}

// The registration under the lock makes the event visible to the Asker. Before r is read, Send
// waits for any running ask, since that ask writes into r through current_. Questions asked during
// the event therefore land in r before the reply's commands are applied.
StepResult Waiter::Send(const json& event) {
    StepResult r;
    json e = event;
    e["seq"] = ++seq_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = &r;
        inFlight_ = true;
        waitingSince_ = std::chrono::steady_clock::now();
    }
    auto reply = http_.Post("/api/event", headers_, e.dump(), "application/json");
    {
        // The question asked last is answered before the reply is applied.
        std::unique_lock<std::mutex> lock(mutex_);
        inFlight_ = false;
        asked_.wait(lock, [&] { return !asking_; });
        current_ = nullptr;
    }
    if (!reply) {
        r.failure = "no connection (" + httplib::to_string(reply.error()) + ")";
        return r;
    }
    if (reply->status != 200) {
        r.failure = "HTTP " + std::to_string(reply->status);
        return r;
    }
    json j = json::parse(reply->body, nullptr, false);
    // A body that is not JSON is treated like a reload.
    if (j.is_discarded() || j.value("reload", false)) {
        r.failure = "session reloaded";
        return r;
    }
    Apply(j["commands"], r);
    // A question answered No has already set failure in AskPending, so it fails the step even when
    // the reply itself was good.
    r.ok = r.failure.empty();
    return r;
}

// The question is matched by substring against yesTo; with yesTo empty, every question is answered
// No. The answer codes 6 for Yes and 7 for No are the same as in AnswerDialog.
void Waiter::AskPending(StepResult& r) {
    auto q = side_.Post("/api/pending", headers_, "{}", "application/json");
    json j = q ? json::parse(q->body, nullptr, false) : json();
    if (!j.is_object() || !j.contains("prompt")) return;
    const std::string text = j["prompt"].value("text", std::string());
    r.questions.push_back(text);
    bool yes = std::any_of(yesTo.begin(), yesTo.end(),
                           [&](const std::string& s) { return text.find(s) != std::string::npos; });
    // A question the road does not expect: count it and say No, so the session goes on.
    if (!yes && r.failure.empty()) r.failure = "question: " + text;
    Apply(j.value("commands", json::array()), r);
    side_.Post("/api/answer", headers_, json{{"prompt", j["prompt"]["prompt"]}, {"answer", yes ? 6 : 7}}.dump(),
               "application/json");
}

// Commands are applied in order. A form replaces the window with the same id in its place in the
// stack, or goes on top when new. "create" goes to the first window that is the parent or holds
// it. "update" and "destroy" reach every window that knows the id, and unknown commands are
// ignored.
void Waiter::Apply(const json& commands, StepResult& result) {
    if (!commands.is_array()) return;
    auto byId = [this](uint64_t id) {
        return std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
    };
    for (const auto& c : commands) {
        const std::string cmd = c.value("cmd", "");
        if (cmd == "form") {
            const json& node = c["form"];
            Window w;
            w.id = node.value("id", uint64_t(0));
            w.name = node.value("name", std::string());
            if (node.contains("children"))
                for (const auto& child : node["children"]) Index(w, w.id, child);
            if (auto it = byId(w.id); it != windows_.end()) *it = std::move(w);
            else windows_.push_back(std::move(w));
        } else if (cmd == "close") {
            if (auto it = byId(c.value("id", uint64_t(0))); it != windows_.end()) windows_.erase(it);
        } else if (cmd == "front") {
            if (auto it = byId(c.value("id", uint64_t(0))); it != windows_.end()) {
                Window w = std::move(*it);
                windows_.erase(it);
                windows_.push_back(std::move(w));
            }
        } else if (cmd == "create") {
            // A control added to a live window: its window is the one that holds the parent.
            uint64_t parent = c.value("parent", uint64_t(0));
            for (auto& w : windows_)
                if (w.id == parent || w.parentOf.count(parent)) {
                    Index(w, parent, c["node"]);
                    break;
                }
        } else if (cmd == "update") {
            const uint64_t id = c.value("id", uint64_t(0));
            for (auto& w : windows_)
                if (w.parentOf.count(id)) NoteProps(w, id, c.value("props", json::object()));
        } else if (cmd == "destroy") {
            uint64_t id = c.value("id", uint64_t(0));
            for (auto& w : windows_)
                if (w.parentOf.count(id)) Forget(w, id);
        } else if (cmd == "session") {
            rtl_ = c.value("rtl", false);
        } else if (cmd == "message") {
            result.messages.push_back(c.value("text", std::string()));
        } else if (cmd == "dialog") {
            result.dialogs.push_back(c.value("dialog", int64_t(0)));
        }
    }
}

// A node without an id is skipped together with its children. A name seen again in the same window
// points to the later control.
void Waiter::Index(Window& w, uint64_t parent, const json& node) {
    if (!node.contains("id")) return;
    const uint64_t id = node["id"].get<uint64_t>();
    w.parentOf[id] = parent;
    NoteProps(w, id, node.value("props", json::object()));
    if (const std::string name = node.value("name", std::string()); !name.empty()) w.byName[name] = id;
    if (node.contains("children"))
        for (const auto& child : node["children"]) Index(w, id, child);
}

// Only properties present change anything, so an update without "enabled" keeps the earlier state.
// A new "nodes" list replaces the whole tree, and when two nodes share a text, the one visited
// later wins. Likewise, an update without "events" keeps wantsChange as it was.
void Waiter::NoteProps(Window& w, uint64_t id, const json& props) {
    if (!props.is_object()) return;
    if (auto e = props.find("enabled"); e != props.end() && e->is_boolean()) {
        if (e->get<bool>()) w.disabled.erase(id);
        else w.disabled.insert(id);
    }
    if (auto c = props.find("caption"); c != props.end() && c->is_string()) w.captions[id] = c->get<std::string>();
    if (auto t = props.find("nodes"); t != props.end() && t->is_array()) {
        auto& byText = w.treeNodes[id];
        byText.clear();
        std::function<void(const json&)> add = [&](const json& nodes) {
            for (const auto& n : nodes) {
                byText[n.value("text", std::string())] = n.value("id", uint64_t(0));
                if (n.contains("children")) add(n["children"]);
            }
        };
        add(*t);
    }
    if (auto g = props.find("window"); g != props.end() && g->is_object()) w.gridRows[id] = g->value("cells", json());
    else if (props.contains("rowCount")) w.gridRows.erase(id);  // a grid on no open dataset
    if (!props.contains("events") || !props["events"].is_array()) return;
    const json& events = props["events"];
    if (std::find(events.begin(), events.end(), "change") != events.end()) w.wantsChange.insert(id);
    else w.wantsChange.erase(id);
}

// The set grows until a pass adds nothing. For example, destroying 5 with 6 under 5 and 7 under 6
// gathers 5, 6 and 7, in one pass or two depending on map order. The window's own id is never a
// key of parentOf, so the Window entry itself stays.
void Waiter::Forget(Window& w, uint64_t id) {
    // The control and everything below it.
    std::set<uint64_t> gone{id};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [child, parent] : w.parentOf)
            if (gone.count(parent) && gone.insert(child).second) grew = true;
    }
    for (uint64_t g : gone) {
        w.parentOf.erase(g);
        w.wantsChange.erase(g);
        w.disabled.erase(g);
        w.captions.erase(g);
        w.gridRows.erase(g);
        w.treeNodes.erase(g);
    }
    // Names are dropped only when they point at a removed control.
    for (auto it = w.byName.begin(); it != w.byName.end();)
        it = gone.count(it->second) ? w.byName.erase(it) : std::next(it);
}

}  // namespace load
