/*
 * Runs one browser session: its forms and shown windows, the commands queued for its page, its
 * events, its blocking questions and its end. An event enters through RunAsEvent, which marks the
 * session busy under mu_, runs the work through Execute with the thread-local current session set,
 * and returns every queued command as the reply. A question from AskBlocking parks the event
 * thread; polls collect the prompt through ParkPending/WaitPending, and Answer wakes the thread.
 * mu_ guards busy_, ended_, cleaning_, phase_, prompt_ and parked_, and cv_ wakes whoever waits on
 * them. End and Cleanup tear the session down once, on whichever thread holds it.
 */
#include "platform/web/Session.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "platform/os/Abort.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/SessionManager.h"
#include "platform/web/WorkerPool.h"

namespace web {
namespace {

// The session whose event, idle work or cleanup runs on this thread; null elsewhere, so helpers
// with no session argument can tell whether they may queue commands.
thread_local Session* t_current = nullptr;

// Restores the previous value rather than null, so a scope opened inside another session's scope
// hands the outer one back when it closes.
struct CurrentScope {
    Session* previous;
    explicit CurrentScope(Session* s) : previous(t_current) { t_current = s; }
    ~CurrentScope() { t_current = previous; }
};

// Answer codes in the order the box shows them; AskBlocking picks the default from this list by a
// 1-based index. A button set not listed gets a lone Ok.
std::vector<int> ButtonsOf(os::BoxButtons b) {
    switch (b) {
        case os::BoxButtons::OkCancel: return {os::kAnswerOk, os::kAnswerCancel};
        case os::BoxButtons::YesNo: return {os::kAnswerYes, os::kAnswerNo};
        case os::BoxButtons::YesNoCancel: return {os::kAnswerYes, os::kAnswerNo, os::kAnswerCancel};
        case os::BoxButtons::RetryCancel: return {os::kAnswerRetry, os::kAnswerCancel};
        case os::BoxButtons::AbortRetryIgnore: return {os::kAnswerAbort, os::kAnswerRetry, os::kAnswerIgnore};
        default: return {os::kAnswerOk};
    }
}

// A kept reply from this size on is deflated: a whole floor plan packs to hundreds of KB and
// deflates about tenfold, a usual reply is a few hundred bytes and is not worth the time.
constexpr std::size_t kDeflateReplyFrom = 16 * 1024;

// Packs a reply to keep; PackedSize is set to its packed size when it was deflated.
std::vector<std::uint8_t> KeepReply(const json& reply, std::size_t& PackedSize) {
    // Replies under 16 KB stay as plain msgpack with PackedSize 0. For a 200 KB reply,
    // compressBound gives a buffer big enough for the worst case, the deflated result might be
    // about 20 KB, and PackedSize becomes 200 KB.
    std::vector<std::uint8_t> packed = json::to_msgpack(reply);
    // Set first so that every early return reports "not deflated".
    PackedSize = 0;
    if (packed.size() < kDeflateReplyFrom) return packed;
    uLongf size = compressBound(packed.size());
    std::vector<std::uint8_t> deflated(size);
    // A failed deflate keeps the plain bytes, still marked 0.
    if (compress2(deflated.data(), &size, packed.data(), packed.size(), Z_BEST_SPEED) != Z_OK) return packed;
    deflated.resize(size);
    // The buffer was sized to the worst case and is kept until the next numbered event replaces
    // it, so the unused tail is given back.
    deflated.shrink_to_fit();
    PackedSize = packed.size();
    return deflated;
}

// Reverses KeepReply: 0 means plain msgpack; otherwise inflates into exactly PackedSize bytes and
// throws unless the inflated size matches.
json KeptReply(const std::vector<std::uint8_t>& Kept, std::size_t PackedSize) {
    if (!PackedSize) return json::from_msgpack(Kept);
    std::vector<std::uint8_t> packed(PackedSize);
    uLongf size = PackedSize;
    if (uncompress(packed.data(), &size, Kept.data(), Kept.size()) != Z_OK || size != PackedSize)
        throw std::runtime_error("a kept reply does not inflate");
    return json::from_msgpack(packed);
}

// Icon names as the page receives them; any other icon is "none".
const char* IconName(os::BoxIcon i) {
    switch (i) {
        case os::BoxIcon::Error: return "error";
        case os::BoxIcon::Warning: return "warning";
        case os::BoxIcon::Information: return "info";
        case os::BoxIcon::Question: return "question";
        default: return "none";
    }
}

// Every kind other than Error and Warning is sent as "info".
const char* KindName(MessageKind k) {
    switch (k) {
        case MessageKind::Error: return "error";
        case MessageKind::Warning: return "warning";
        default: return "info";
    }
}

// Only integer entries count, so a string "1" in a button list never matches answer 1.
bool Contains(const json& buttons, int v) {
    for (const auto& b : buttons)
        if (b.is_number_integer() && b.get<int>() == v) return true;
    return false;
}

}  // namespace

// Null when no session is current on this thread.
Session* CurrentSession() { return t_current; }

// Returns false when no session is current, so the caller can log some other way; otherwise the
// line is filed under the current session's client address.
bool LogForCurrentClient(const ClientLog::Kind& kind, const std::string& line) {
    if (!t_current) return false;
    t_current->Manager().LogForClient(kind, t_current->ClientAddress(), line);
    return true;
}

// False when no session is current.
bool SessionRightToLeft() { return t_current && t_current->RightToLeft(); }

namespace {
// A number argument handlers may add and scale without overflow. Compared without negating:
// the negation of the lowest 64-bit number does not exist.
bool WithinArgumentBound(const json& n) {
    // Two values within this bound multiply to at most 1e18, below the 64-bit limit of about
    // 9.2e18, so handlers may add and scale them freely.
    constexpr long long kBound = 1000000000;
    // Non-negative numbers may be stored as unsigned; reading one above the signed range as long
    // long would give a wrong value, so it is compared as unsigned.
    if (n.is_number_unsigned()) return n.get<unsigned long long>() <= static_cast<unsigned long long>(kBound);
    const long long v = n.get<long long>();
    return v >= -kBound && v <= kBound;
}
}  // namespace

// Checks the type of each known field first and throws on a mismatch, then reads the fields with
// their defaults; unknown fields are ignored.
EventRequest EventRequest::FromJson(const json& j) {
    // A field of the wrong type is refused rather than converted: a float or negative id
    // must not wrap into some other control's id.
    auto field = [&](const char* key, bool ok) {
        if (j.contains(key) && !ok) throw std::invalid_argument(std::string("bad event field ") + key);
    };
    field("seq", j.contains("seq") && j["seq"].is_number_integer());
    field("after", j.contains("after") && j["after"].is_number_integer());
    // form and control must be unsigned: a negative integer is an integer but not unsigned, so -1
    // is refused here.
    field("form", j.contains("form") && j["form"].is_number_unsigned());
    field("control", j.contains("control") && j["control"].is_number_unsigned());
    field("type", j.contains("type") && j["type"].is_string());
    EventRequest e;
    // seq 0 means "no number": RunAsEvent neither checks it for a resend nor keeps its reply.
    // after -1 can never reach a refusal's positive seq in HeldByRefusal.
    e.seq = j.value("seq", int64_t(0));
    e.after = j.value("after", int64_t(-1));
    e.form = j.value("form", uint64_t(0));
    e.control = j.value("control", uint64_t(0));
    e.type = j.value("type", std::string());
    // args that are not an object are ignored as a whole.
    if (j.contains("args") && j["args"].is_object()) {
        e.args = j["args"];
        // Arguments the handlers read, by kind; one of another kind is dropped, so the
        // handler sees its default rather than failing on a conversion.
        static const std::pair<const char*, json::value_t> kinds[] = {
            {"width", json::value_t::number_integer},  {"height", json::value_t::number_integer},
            {"x", json::value_t::number_integer},      {"y", json::value_t::number_integer},
            {"dialog", json::value_t::number_integer}, {"result", json::value_t::number_integer},
            {"text", json::value_t::string},           {"key", json::value_t::string},
            {"code", json::value_t::string},           {"ctrl", json::value_t::boolean},
            {"shift", json::value_t::boolean},         {"alt", json::value_t::boolean},
        };
        // Each key is looked up afresh, so the erase inside the loop leaves no iterator in use.
        // For example, {"width": 1.5} or {"width": 3000000000} loses its width, and Dispatch then
        // uses the current viewport width.
        for (const auto& [key, kind] : kinds) {
            auto it = e.args.find(key);
            if (it == e.args.end()) continue;
            bool integer = kind == json::value_t::number_integer;
            // Integer kinds are checked with is_number_integer, which also accepts numbers stored
            // as unsigned, whose type() would differ from number_integer; the other kinds must
            // match exactly.
            if (integer ? !it->is_number_integer() || !WithinArgumentBound(*it) : it->type() != kind) e.args.erase(it);
        }
    }
    // Non-object values are dropped; ApplyValues checks again.
    if (j.contains("values") && j["values"].is_object()) e.values = j["values"];
    return e;
}

// Secret and token are random for each session and are both checked by Owns. lastActed_ keeps
// steady-clock ticks as a plain count so UnattendedFor can read it without mu_.
Session::Session(SessionManager& manager, std::string handle, std::string clientAddress)
    : manager_(manager), handle_(std::move(handle)), secret_(RandomHex(16)), token_(RandomHex(16)),
      clientAddress_(std::move(clientAddress)), title_(manager.Options().title),
      served_(manager.Options().servedFileGrace, manager.Options().maxServedFiles),
      lastActive_(std::chrono::steady_clock::now()) {
    lastActed_ = lastActive_.time_since_epoch().count();
}

// Runs with this session current so form destructors see it. forms_ and doomed_ are merged without
// duplicates so each form is deleted exactly once, and windows_ is emptied before any deletion.
Session::~Session() {
    CurrentScope scope(this);
    std::vector<Form*> all;
    all.swap(forms_);
    for (Form* f : doomed_)
        if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
    doomed_.clear();
    windows_.clear();
    for (Form* f : all) delete f;
}

// Signing out clears both names whatever was passed. Readers take the same mutex.
void Session::SetSignedIn(bool v, std::string userName, std::string account) {
    std::lock_guard<std::mutex> lock(mu_);
    userName_ = v ? std::move(userName) : std::string();
    account_ = v ? std::move(account) : std::string();
    signedIn_ = v;
}

std::string Session::UserName() const {
    std::lock_guard<std::mutex> lock(mu_);
    return userName_;
}

std::string Session::Account() const {
    std::lock_guard<std::mutex> lock(mu_);
    return account_;
}

// Runs work only when no event holds the session and it has not ended, returning false without
// waiting otherwise. busy_ makes events wait in RunAsEvent meanwhile. Exceptions are logged, never
// passed on.
bool Session::RunWhileIdle(const std::function<void(Session&)>& work) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (busy_ || ended_) return false;
        busy_ = true;
    }
    {
        CurrentScope scope(this);
        try {
            work(*this);
        } catch (const std::exception& e) {
            LogError(std::string("Idle session ") + handle_ + ": " + e.what());
        } catch (...) {
        }
    }
    // End may have come while work ran; End then left the cleanup to this holder.
    std::unique_lock<std::mutex> lock(mu_);
    busy_ = false;
    if (ended_ && !cleaning_) {
        // It ended meanwhile: clean up here, as the end left that to whoever held the session.
        cleaning_ = true;
        // Kept busy during Cleanup so no event enters a session being torn down.
        busy_ = true;
        lock.unlock();
        Cleanup();
        lock.lock();
        busy_ = false;
    }
    // Polls parked meanwhile now get their outcome, "not running" or a reload.
    ResolveParked();
    lock.unlock();
    // Wakes events that wait in RunAsEvent for busy_ to clear.
    cv_.notify_all();
    return true;
}

// Both the secret and the token must match.
bool Session::Owns(const std::string& secret, const std::string& token) const {
    return SecretsMatch(secret, secret_) && SecretsMatch(token, token_);
}

void Session::SetRightToLeft(bool rtl) {
    // No command unless the direction changes. Outside this session's event only the field
    // changes, as the queue is sent only with an event reply.
    if (rtl_ == rtl) return;
    rtl_ = rtl;
    if (t_current == this) Queue({{"cmd", "session"}, {"rtl", rtl_}, {"title", title_}});
}

void Session::SetTitle(std::string title) {
    title_ = std::move(title);
    if (t_current == this) Queue({{"cmd", "session"}, {"rtl", rtl_}, {"title", title_}});
}

// ---- forms and windows ------------------------------------------------------------

void Session::Adopt(Form* f, std::optional<std::type_index> single) {
    // Adopt lists f before running OnCreate, so OnCreate can already find the form by name or
    // through the single-instance map. A form already tied to a session keeps that session and its
    // direction.
    if (!f->session_) {
        f->session_ = this;
        f->rtl_ = rtl_;
    }
    forms_.push_back(f);
    if (single) single_[*single] = f;
    // creating_ is true only while OnCreate runs. If OnCreate throws, the form is freed and the
    // exception passed on to the caller.
    f->creating_ = true;
    try {
        if (f->OnCreate) f->OnCreate(*f);
    } catch (...) {
        f->creating_ = false;
        FreeForm(f);
        throw;
    }
    f->creating_ = false;
}

// Case-insensitive; the first match in creation order wins.
Form* Session::FindForm(const std::string& name) const {
    for (Form* f : forms_)
        if (strcasecmp(f->Name().c_str(), name.c_str()) == 0) return f;
    return nullptr;
}

// False when no form has that name or the form is not shown.
bool Session::BringFormToFront(const std::string& name) {
    Form* f = FindForm(name);
    if (!f || !f->Showing()) return false;
    BringToFront(f);
    return true;
}

// Freeing an already doomed form does nothing. The form leaves the window list, forms_ and the
// single-instance map, and any dialog it owns loses its callback. During this session's event,
// deletion waits for Execute's FreeDoomed, so handler code still on the stack does not touch freed
// memory; from any other thread it happens at once.
void Session::FreeForm(Form* f) {
    if (std::find(doomed_.begin(), doomed_.end(), f) != doomed_.end()) return;
    if (f->shown_) CloseWindow(f);
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    for (auto it = single_.begin(); it != single_.end();) it = it->second == f ? single_.erase(it) : std::next(it);
    doomed_.push_back(f);
    // A dialog's callback usually works on the window that showed it: it must not run later.
    for (auto it = dialogs_.begin(); it != dialogs_.end();)
        it = it->second.owner == f ? dialogs_.erase(it) : std::next(it);
    if (t_current != this) FreeDoomed();
}

// Takes from the back one at a time: a destructor that frees another form pushes onto doomed_, and
// the loop deletes that form too.
void Session::FreeDoomed() {
    while (!doomed_.empty()) {
        Form* f = doomed_.back();
        doomed_.pop_back();
        delete f;
    }
}

void Session::OpenWindow(Form* f) {
    // A page window is sized to the viewport before its node is sent, so the form command carries
    // its final size.
    if (f->position_ == FormPosition::Page) f->SetBounds(0, 0, viewportWidth_, viewportHeight_);
    windows_.push_back(f);
    f->shown_ = true;
    // Pending changes are dropped because the form command sends the whole current state.
    f->pending_.clear();
    Queue({{"cmd", "form"}, {"form", f->Node()}, {"modal", f->modal_}});
    f->MarkLive(true);
    if (f->OnShow) f->OnShow(*f);
    // OnShow may close f or open another window, so f is activated only if it is still shown and
    // still on top.
    if (f->shown_ && windows_.back() == f) Activate(f);
}

// Only hides the window; the form lives on. If it was active, nothing becomes active until
// ActivateTop or the next window is opened.
void Session::CloseWindow(Form* f) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), f), windows_.end());
    f->shown_ = false;
    Queue({{"cmd", "close"}, {"id", f->Id()}});
    f->MarkLive(false);
    f->pending_.clear();
    if (active_ == f) active_ = nullptr;
}

// Does nothing for a form that is not shown.
void Session::BringToFront(Form* f) {
    auto it = std::find(windows_.begin(), windows_.end(), f);
    if (it == windows_.end()) return;
    windows_.erase(it);
    windows_.push_back(f);
    Queue({{"cmd", "front"}, {"id", f->Id()}});
    Activate(f);
}

// No-op when no window is shown or the top one is already active.
void Session::ActivateTop() {
    if (!windows_.empty() && windows_.back() != active_) Activate(windows_.back());
}

void Session::Activate(Form* f) {
    active_ = f;
    if (f->OnActivate) f->OnActivate(*f);
}

// Searches shown windows only, so an event for a hidden or freed form finds nothing.
Form* Session::WindowById(uint64_t id) const {
    for (Form* f : windows_)
        if (f->Id() == id) return f;
    return nullptr;
}

// ---- commands -----------------------------------------------------------------------

void Session::FlushControls() {
    // Control changes go before each command, so the page applies them in the order they happened
    // relative to the command.
    for (Form* f : windows_) f->CollectChanges(queue_);
}

void Session::Queue(json command) {
    FlushControls();
    // One action that meets one failure shows one box, however many of its loads report it.
    if (command.value("cmd", "") == "message" && std::find(queue_.begin(), queue_.end(), command) != queue_.end())
        return;
    queue_.push_back(std::move(command));
}

void Session::ShowMessage(const std::string& text, MessageKind kind, const std::string& title) {
    // With no title given, it follows the kind and the session's direction.
    std::string t = title;
    if (t.empty()) {
        if (kind == MessageKind::Error) t = rtl_ ? "خطأ" : "Error";
        else if (kind == MessageKind::Warning) t = rtl_ ? "تنبيه" : "Warning";
        else t = rtl_ ? "معلومات" : "Information";
    }
    Queue({{"cmd", "message"}, {"kind", KindName(kind)}, {"title", t}, {"text", text}, {"rtl", rtl_}});
}

// Ids grow for each session. The callback is stored with the offered buttons and the active window
// as owner: Dispatch checks the answer against those buttons, and freeing the owner drops the
// callback.
void Session::ShowDialog(json dialog, DialogCallback callback) {
    int64_t id = ++dialogSeq_;
    dialog["cmd"] = "dialog";
    dialog["dialog"] = id;
    // A caller's own rtl and buttons are kept; only missing ones are filled in.
    if (!dialog.contains("rtl")) dialog["rtl"] = rtl_;
    if (!dialog.contains("buttons")) dialog["buttons"] = json::array({mrOk});
    dialogs_[id] = {std::move(callback), dialog["buttons"], active_};
    Queue(std::move(dialog));
}

void Session::OpenUrl(const std::string& url, const std::string& target) {
    Queue({{"cmd", "open"}, {"url", url}, {"target", target}});
}

void Session::Download(const std::string& url) { Queue({{"cmd", "download"}, {"url", url}}); }

// Read after the event: RunAsEvent then ends the session and Execute queues a reload.
void Session::Restart() { restart_ = true; }

// Read by RunAsEvent only after it lets go of the session.
void Session::StopServer() { stopServer_ = true; }

// Logged first; a failure while building the message is swallowed so reporting never throws out of
// Execute's catch clauses.
void Session::ReportError(const std::exception& e) {
    LogFailure(e);
    try {
        ShowMessage(ShownErrorText(e, rtl_, active_), MessageKind::Error);
    } catch (...) {
    }
}

// Made on first use as cacheRoot/handle and kept; Cleanup removes it only when it was made. Throws
// when no root is configured.
std::filesystem::path Session::CacheFolder() {
    if (cacheFolder_.empty()) {
        const auto& root = manager_.Options().cacheRoot;
        if (root.empty()) throw std::runtime_error("no cache folder configured");
        cacheFolder_ = root / handle_;
        std::filesystem::create_directories(cacheFolder_);
    }
    return cacheFolder_;
}

// Builds the URL only; the folder is not created here.
std::string Session::CacheUrl() const { return manager_.Options().cacheUrlPrefix + handle_ + "/"; }

namespace {

// Deletes files of a session's cache folder; the path is made from the handle, not from the
// folder an event keeps, so that any thread may call it.
void DeleteServed(const SessionOptions& o, const std::string& handle, const std::vector<std::string>& names) {
    // Without a root nothing was ever served from here.
    if (o.cacheRoot.empty()) return;
    std::error_code ec;
    // The error_code form makes a missing file count as no failure.
    for (const auto& name : names) std::filesystem::remove(o.cacheRoot / handle / name, ec);
}

}  // namespace

// Only a bare file name is accepted: "", ".", ".." and names with a folder part, such as "a/b",
// are refused. The files served_.Add hands back are deleted at once.
void Session::AddServedFile(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.filename() != p || name == "." || name == "..")
        throw std::invalid_argument("not a file name of the cache folder: " + name);
    DeleteServed(manager_.Options(), handle_, served_.Add(name));
}

// Records the fetch time; PruneServedFiles deletes what TakeExpired returns for a given moment.
void Session::ServedFileFetched(const std::string& name) { served_.Fetched(name, std::chrono::steady_clock::now()); }

void Session::PruneServedFiles(std::chrono::steady_clock::time_point now) {
    DeleteServed(manager_.Options(), handle_, served_.TakeExpired(now));
}

// ---- events -------------------------------------------------------------------------

json Session::Reload() { return {{"reload", true}}; }

// Takes no lock: each caller shown already holds mu_, which IdleFor takes to read the value.
void Session::Touch() { lastActive_ = std::chrono::steady_clock::now(); }

std::chrono::steady_clock::duration Session::IdleFor() const {
    std::lock_guard<std::mutex> lock(mu_);
    return std::chrono::steady_clock::now() - lastActive_;
}

// Reads the atomic tick count without mu_. Only non-timer events update it, so a page whose only
// activity is a timer still counts as unattended.
std::chrono::steady_clock::duration Session::UnattendedFor() const {
    return std::chrono::steady_clock::now() -
           std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastActed_.load()));
}

// A session may time out while idle or while it waits for an answer; a running event keeps it
// alive.
bool Session::CanTimeOut() const {
    std::lock_guard<std::mutex> lock(mu_);
    return !busy_ || phase_ == Phase::Prompt;
}

bool Session::Ended() const {
    std::lock_guard<std::mutex> lock(mu_);
    return ended_;
}

// Returns a copy taken under the lock.
std::optional<json> Session::PendingPrompt() const {
    std::lock_guard<std::mutex> lock(mu_);
    return prompt_;
}

// Runs without a number, so it is never treated as a resend.
json Session::Start(int viewportWidth, int viewportHeight) {
    return RunAsEvent([this, viewportWidth, viewportHeight] { StartNow(viewportWidth, viewportHeight); });
}

void Session::StartNow(int viewportWidth, int viewportHeight) {
    // Only the first start does anything; a later "start" event or Start call is ignored.
    if (started_.exchange(true)) return;
    SetViewport(viewportWidth, viewportHeight);
    Queue({{"cmd", "session"}, {"rtl", rtl_}, {"title", title_}});
    manager_.FireStart(*this);
}

// The login check runs inside the event, while the session is held.
json Session::PostEvent(const EventRequest& event) {
    bool standsNoMore = false;
    json r = RunAsEvent(
        [this, &event, &standsNoMore] {
            // The login of a page whose account no longer stands (SessionManager's LoginCheck)
            // ends here: nothing of the event runs, and the page is told to reload.
            standsNoMore = signedIn_ && !manager_.FireLoginCheck(*this);
            if (!standsNoMore) Dispatch(event);
        },
        event.seq);
    // Ends the session after RunAsEvent let go of it, so End cleans up on this thread. The reload
    // reply carries no seq.
    if (standsNoMore) {
        manager_.End(handle_);  // its place is free at once
        End();                  // (a session its manager does not list)
        return Reload();
    }
    r["seq"] = event.seq;
    return r;
}

// Returns at once, without running work, while a question waits; otherwise waits for any other
// event to finish.
json Session::RunAsEvent(std::function<void()> work, int64_t seq) {
    std::unique_lock<std::mutex> lock(mu_);
    Touch();
    if (prompt_) return TakePrompt();  // a question waits: nothing else runs meanwhile
    cv_.wait(lock, [this] { return !busy_ || ended_; });
    // Each waiter woken by End returns a reload instead of running.
    if (ended_) return Reload();
    // A request sent again after a lost connection must not run its event twice: the same
    // number gets the reply already made, an older one nothing.
    if (seq > 0 && seq <= lastSeq_)
        return seq == lastSeq_ ? KeptReply(lastReply_, lastReplyPacked_) : json{{"commands", json::array()}};
    busy_ = true;
    phase_ = Phase::Running;
    lock.unlock();

    // Runs outside mu_, so polls and answers can take the lock meanwhile.
    json reply = Execute(std::move(work));
    try {
        manager_.FireEventEnd(*this);
    } catch (const std::exception& e) {
        LogError(std::string("Session ") + handle_ + " after an event: " + e.what());
    }

    lock.lock();
    if (restart_) ended_ = true;
    // The session may end (time-out, server stop) up to the moment this event lets go of
    // it; whoever sees the end while holding the session cleans up, and only once.
    if (ended_ && !cleaning_) {
        cleaning_ = true;
        lock.unlock();
        Cleanup();
        lock.lock();
    }
    if (seq > 0) {
        lastSeq_ = seq;
        // Only numbered events keep their reply, ready for a resend.
        lastReply_ = KeepReply(reply, lastReplyPacked_);
    }
    phase_ = Phase::Idle;
    busy_ = false;
    Touch();
    // Parked polls learn that nothing runs any more, or that the session ended.
    ResolveParked();
    lock.unlock();
    cv_.notify_all();
    // After unlocking, so the stop request never runs with mu_ held.
    if (stopServer_) manager_.RequestStop();
    return reply;
}

// A ticket of 0 means the outcome was delivered at once. Otherwise, if the wait runs out,
// ExpirePending resolves the promise; if it was resolved meanwhile the ticket is gone and nothing
// happens. Either way got.get() has a value.
json Session::WaitPending(std::chrono::milliseconds wait) {
    auto reply = std::make_shared<std::promise<json>>();
    auto got = reply->get_future();
    uint64_t ticket = ParkPending([reply](json j) { reply->set_value(std::move(j)); });
    if (ticket && got.wait_for(wait) != std::future_status::ready) ExpirePending(ticket);
    return got.get();
}

// Callers hold mu_. Checked in order: ended gives a reload, a waiting question gives the prompt,
// an idle session gives running false; nullopt means the event still runs.
std::optional<json> Session::PendingOutcome() {
    if (ended_) return Reload();
    if (phase_ == Phase::Prompt && prompt_) return TakePrompt();
    if (!busy_) return json{{"running", false}};
    return std::nullopt;
}

// Called with mu_ held; stops at the first nullopt. prompt_ stays set while TakePrompt empties
// pendingCommands_, so with two polls parked both get the prompt but only the first gets the
// commands.
void Session::ResolveParked() {
    while (!parked_.empty()) {
        auto outcome = PendingOutcome();
        if (!outcome) return;
        auto done = std::move(parked_.begin()->second);
        parked_.erase(parked_.begin());
        done(std::move(*outcome));
    }
}

// Returns 0 when the outcome was handed over at once, otherwise the ticket ExpirePending takes.
uint64_t Session::ParkPending(PendingDone done) {
    std::lock_guard<std::mutex> lock(mu_);
    Touch();
    if (auto outcome = PendingOutcome()) {
        done(std::move(*outcome));
        return 0;
    }
    parked_.emplace(++parkSeq_, std::move(done));
    return parkSeq_;
}

// A ticket already resolved does nothing; a poll still parked gets the current outcome, or running
// true while the event still runs.
void Session::ExpirePending(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = parked_.find(ticket);
    if (it == parked_.end()) return;
    auto done = std::move(it->second);
    parked_.erase(it);
    done(PendingOutcome().value_or(json{{"running", true}}));
}

// prompt_ is left set; only Answer or the end of the wait in AskBlocking clears it.
json Session::TakePrompt() {
    json r = {{"commands", std::move(pendingCommands_)}, {"prompt", *prompt_}};
    pendingCommands_ = json::array();
    return r;
}

// eventNo_ counts events; eventSeq_ stays 0 until Dispatch sets it, so Start and idle-time work
// run as unnumbered.
json Session::Execute(std::function<void()> work) {
    CurrentScope scope(this);
    ++eventNo_;
    eventSeq_ = 0;
    refusedWindows_.clear();
    try {
        work();
    } catch (const os::EAbort&) {
        // Silent abort: what was queued before it is sent, nothing more is said.
    } catch (const std::exception& e) {
        ReportError(e);
    } catch (...) {
        ReportError(std::runtime_error("an exception of unknown type"));
    }
    // Forms freed during the event are deleted only now that no handler runs.
    FreeDoomed();
    if (restart_) Queue({{"cmd", "reload"}});
    FlushControls();
    // The queue is moved into the reply and replaced by an empty array for the next event.
    json r = {{"commands", std::move(queue_)}};
    queue_ = json::array();
    if (!refusedWindows_.empty()) {
        r["refused"] = true;
        r["refusedWindows"] = refusedWindows_;
    }
    return r;
}

// A stale prompt number, such as an answer to prompt 3 while prompt 4 waits or one that came after
// a time-out, gets an empty reply and changes nothing.
json Session::Answer(int64_t prompt, int answer, const json& values) {
    std::unique_lock<std::mutex> lock(mu_);
    Touch();
    if (ended_) return Reload();
    if (!prompt_ || (*prompt_)["prompt"] != prompt) return {{"commands", json::array()}};
    // An answer not offered counts as No: with buttons Yes and No, an answer of Ok gives No.
    answer_ = Contains((*prompt_)["buttons"], answer) ? answer : int(os::kAnswerNo);
    // Values are only stored here; AskBlocking applies them on the event thread after it wakes.
    answerValues_ = values.is_object() ? values : json::object();
    answered_ = true;
    prompt_.reset();
    phase_ = Phase::Running;
    lock.unlock();
    cv_.notify_all();
    return {{"commands", json::array()}};
}

int Session::AskBlocking(const os::BoxRequest& box) {
    // Also No when called for another session's event.
    if (t_current != this) return os::kAnswerNo;  // no browser waits on this thread
    // A waiting question holds this thread: beyond its user's few, or beyond the server's share
    // of the event threads, the action stops here and says why.
    QuestionPlaces& places = manager_.Questions();
    const std::string user = UserName();
    // A refusal throws EAbort before Place exists, so a place never taken is never given back.
    if (auto refusal = TakeQuestionPlace(user); refusal != QuestionPlaces::Refusal::None) RefuseQuestion(refusal);
    // Gives the place back on every way out from here on, including the early return and the throw
    // in WithdrawHeldQuestion.
    struct Place {
        QuestionPlaces& places;
        const std::string& user;
        ~Place() { places.Give(user); }
    } place{places, user};

    // Asked before the queue is set aside, so any commands the question handler queues go to the
    // page with the prompt.
    const bool holdsTransaction = HoldsAcrossQuestion();
    FlushControls();
    // Commands queued so far go to the page with the prompt, so it shows the state as of the
    // question.
    json before = std::move(queue_);
    queue_ = json::array();

    WorkerPool::AwayScope away;  // the event threads' pool puts another thread to work meanwhile
    std::unique_lock<std::mutex> lock(mu_);
    if (ended_ || phase_ != Phase::Running) return os::kAnswerNo;
    json buttons = ButtonsOf(box.buttons);
    // defaultButton is 1-based: with Yes, No, Cancel, 2 gives No, and 0 or 4 gives Yes.
    int def = box.defaultButton >= 1 && box.defaultButton <= int(buttons.size())
                  ? buttons[box.defaultButton - 1].get<int>()
                  : buttons[0].get<int>();
    prompt_ =
        json{{"prompt", ++promptSeq_}, {"title", box.caption}, {"text", box.text},      {"icon", IconName(box.icon)},
             {"buttons", buttons},     {"default", def},       {"rtl", box.rightToLeft}};
    pendingCommands_ = std::move(before);
    answered_ = false;
    phase_ = Phase::Prompt;
    Touch();
    // Polls parked while the event ran now receive the prompt.
    ResolveParked();
    cv_.notify_all();
    const auto& o = manager_.Options();
    // Inside a transaction the shorter of the two limits applies.
    const auto limit = holdsTransaction ? std::min(o.questionInTransaction, o.questionTimeout) : o.questionTimeout;
    // False only when time ran out with neither an answer nor an end; an end wakes the wait
    // without counting as expired, and its result is No.
    const bool expired = !cv_.wait_for(lock, limit, [this] { return answered_ || ended_; });
    int result = answered_ ? answer_ : int(os::kAnswerNo);
    if (!answered_) {
        // Nobody answered: what the browser never got is still sent with the reply.
        for (auto& c : pendingCommands_) queue_.push_back(std::move(c));
    }
    pendingCommands_ = json::array();
    prompt_.reset();
    answered_ = false;
    phase_ = Phase::Running;
    json values = std::move(answerValues_);
    answerValues_ = json::object();
    lock.unlock();
    // Throws EAbort, so the handler that asked does not go on past the question.
    if (expired && holdsTransaction) WithdrawHeldQuestion(box);
    if (expired) {
        LogError("A question nobody answered in time was withdrawn as if No were chosen (session " + handle_ +
                 "): " + ClientLog::OneLine(box.text));
        ShowMessage(rtl_ ? "انتظر السؤال الإجابة وقتاً طويلاً فأُغلق، ولم يتم تنفيذ شيء."
                         : "The question waited too long for an answer and was closed: nothing was done.",
                    MessageKind::Warning);
    }
    // Applied on the event thread after unlocking, as applying values can run control code.
    ApplyValues(values);
    return result;
}

// Administrators may take a place beyond the server's share. The check runs only when the share is
// full and the user has a name, and a check that throws counts as no.
QuestionPlaces::Refusal Session::TakeQuestionPlace(const std::string& user) {
    QuestionPlaces& places = manager_.Questions();
    const auto refusal = places.Take(user);
    if (refusal != QuestionPlaces::Refusal::ServerFull || user.empty()) return refusal;
    // Asked only now, so that no question pays for it while the share has room.
    bool administrator = false;
    try {
        administrator = manager_.FireAdministrator(*this);
    } catch (...) {
    }
    return administrator ? places.Take(user, true) : refusal;
}

void Session::RefuseQuestion(QuestionPlaces::Refusal refusal) {
    // Queued before the abort; Execute keeps the queue on EAbort, so the page still shows it.
    ShowMessage(QuestionPlaces::RefusalText(refusal, rtl_), MessageKind::Warning);
    throw os::EAbort();
}

// A question handler that throws is taken to hold something, so the question gets the shorter
// limit.
bool Session::HoldsAcrossQuestion() {
    try {
        return manager_.FireQuestion(*this);
    } catch (const std::exception& e) {
        LogError(std::string("Session ") + handle_ + " before a question: " + e.what());
        return true;  // not known to hold nothing: the question gets its time limit
    }
}

void Session::WithdrawHeldQuestion(const os::BoxRequest& box) {
    LogError("A question waited too long inside a transaction, which is rolled back (session " + handle_ +
             "): " + ClientLog::OneLine(box.text));
    ShowMessage(rtl_ ? "لم تتم الإجابة على السؤال في الوقت المحدد، فتم إلغاء العملية ولم يتم حفظ شيء منها."
                     : "The question was not answered in time: the action was cancelled and nothing of it was saved.",
                MessageKind::Error);
    throw os::EAbort();
}

void Session::Notify(const os::BoxRequest& box) {
    // With no page waiting on this thread, the box is only logged.
    if (t_current != this) {
        LogError(box.caption + ": " + box.text);
        return;
    }
    // Question and Information icons both become info messages.
    MessageKind kind = box.icon == os::BoxIcon::Error     ? MessageKind::Error
                       : box.icon == os::BoxIcon::Warning ? MessageKind::Warning
                                                          : MessageKind::Info;
    Queue({{"cmd", "message"},
           {"kind", KindName(kind)},
           {"title", box.caption},
           {"text", box.text},
           {"rtl", box.rightToLeft}});
}

// Keys are decimal control ids; a key stoull cannot read is skipped. The first shown window that
// has the id takes the value, and a refused value goes to Refuse.
void Session::ApplyValues(const json& values) {
    if (!values.is_object()) return;
    for (auto it = values.begin(); it != values.end(); ++it) {
        uint64_t id = 0;
        try {
            id = std::stoull(it.key());
        } catch (...) {
            continue;
        }
        for (Form* f : windows_) {
            if (Control* c = f->FindById(id)) {
                if (AcceptsInput(*c)) c->ApplyValue(it.value());
                else Refuse(*c, "value");
                break;
            }
        }
    }
}

// The window must be shown, with no modal window above it, and the control visible and enabled.
// With windows A, B (modal), C from bottom to top, A's controls are refused while B's and C's are
// accepted.
bool Session::AcceptsInput(const Control& c) const {
    Form* f = c.OwnerForm();
    auto at = std::find(windows_.begin(), windows_.end(), f);
    if (at == windows_.end()) return false;
    // A modal window blocks every window beneath it.
    for (auto above = at + 1; above != windows_.end(); ++above)
        if ((*above)->Modal()) return false;
    return c.EffectivelyVisible() && c.EffectivelyEnabled();
}

void Session::Refuse(Control& c, const std::string& what, const json& args) {
    // Each control id is logged once, and logging stops once 4096 ids are recorded; NotRun is told
    // on every refusal.
    if (refused_.size() < 4096 && refused_.insert(c.Id()).second) {
        // What was refused is the event's type as the browser named it: a few letters of it do.
        const Form* f = c.OwnerForm();
        manager_.LogForClient(ClientLog::kRefusedInput, clientAddress_,
                              "Refused " + what.substr(0, 24) + " for " + (f ? f->Name() + "." : std::string()) +
                                  c.Name() + ": the control is hidden, disabled or covered (session " + handle_ +
                                  " of " + clientAddress_ + ")");
    }
    c.NotRun(what, args);
}

void Session::SetViewport(int w, int h) {
    // A viewport of 100x100 becomes 200x150 and a width of 50000 becomes 20000.
    viewportWidth_ = std::clamp(w, 200, 20000);
    viewportHeight_ = std::clamp(h, 150, 20000);
    // Walks a copy, as OnResize may open or close windows.
    for (Form* f : std::vector<Form*>(windows_)) {
        if (f->position_ != FormPosition::Page) continue;
        f->SetBounds(0, 0, viewportWidth_, viewportHeight_);
        if (f->OnResize) f->OnResize(*f);
    }
}

void Session::Dispatch(const EventRequest& e) {
    eventSeq_ = e.seq;
    // Values come before the event, so handlers read what the page showed when the event was sent.
    ApplyValues(e.values);
    if (e.type == "start") {
        StartNow(e.args.value("width", viewportWidth_), e.args.value("height", viewportHeight_));
        return;
    }
    if (e.type == "resize") {
        SetViewport(e.args.value("width", viewportWidth_), e.args.value("height", viewportHeight_));
        return;
    }
    if (e.type == "dialog") {
        // An unknown id, such as a dialog already answered or dropped with its owner, is ignored.
        auto it = dialogs_.find(e.args.value("dialog", int64_t(0)));
        if (it == dialogs_.end()) return;
        auto [cb, buttons, owner] = std::move(it->second);
        dialogs_.erase(it);
        // An answer the dialog did not offer counts as its last button (No, Cancel).
        int result = e.args.value("result", 0);
        // With Yes, No, Cancel offered, a result of 0 becomes Cancel.
        if (!Contains(buttons, result)) result = buttons.back().get<int>();
        if (cb) cb(result, e.args.value("text", std::string()));
        return;
    }
    // A control id of 0 targets the window itself.
    Form* f = WindowById(e.form);
    if (!f) return;  // a window closed meanwhile
    Control* target = e.control ? f->FindById(e.control) : f;
    if (!target) return;
    if (!AcceptsInput(*target)) return Refuse(*target, e.type, e.args);
    // Timer events do not count as the user acting, so they leave UnattendedFor running.
    if (e.type != "timer") {
        acted_ = true;
        lastActed_ = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    if (HeldByRefusal(*f, *target, e)) return;
    // Order: the window's preview, then the target's own handler, then the window's default
    // handling, each only while the key is unhandled.
    if (e.type == "key") {
        KeyEvent k;
        k.key = e.args.value("key", std::string());
        k.code = e.args.value("code", std::string());
        k.ctrl = e.args.value("ctrl", false);
        k.shift = e.args.value("shift", false);
        k.alt = e.args.value("alt", false);
        if (f->KeyPreview() && f->OnKeyDown) KeyHandler(f->OnKeyDown)(*f, k);
        // The preview may have hidden, disabled or covered the target meanwhile.
        if (!k.handled && target != f && target->OnKeyDown && AcceptsInput(*target))
            KeyHandler(target->OnKeyDown)(*target, k);
        if (!k.handled) f->DefaultKey(target, k);
        return;
    }
    target->Dispatch(e.type, e.args);
}

// An action of a window while one of its controls holds a refused text would post the value
// kept before that text: it does not run. One sent before the page had the refusal's reply
// (pressed together with the text) is dropped quietly, that one failure being told once; one
// pressed after it is told the refusal again. Other keys (Ctrl+A to type the text again) are
// dropped quietly.
bool Session::HeldByRefusal(Form& f, Control& target, const EventRequest& e) {
    // No held refusal: the event runs as usual.
    const Form::Refusal* r = f.HeldRefusal();
    if (!r) return false;
    // Only these action types are held; any other, or one the window says works over the refusal,
    // passes.
    static const char* const kActions[] = {"click", "dblclick", "key", "menu", "select", "setcell", "upload"};
    if (std::none_of(std::begin(kActions), std::end(kActions), [&](const char* a) { return e.type == a; }) ||
        f.WorksOverRefusal(target, e.type, e.args))
        return false;
    auto commandKey = [&] {
        const std::string key = e.args.value("key", std::string());
        // Enter or F plus a digit in two or three letters, such as F1 or F12.
        return key == "Enter" || (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
                                  std::isdigit(static_cast<unsigned char>(key[1])));
    };
    // With a refusal of seq 10, an event sent with after 9 went out before that reply and is
    // dropped quietly; one with after 10 is told again. The default after of -1 is never later.
    const bool later = r->seq > 0 && e.after >= r->seq;
    if (later && (e.type != "key" || commandKey())) {
        ShowMessage(r->message, MessageKind::Error);
        NoteRefused(f);
    }
    target.NotRun(e.type, e.args);
    return true;
}

// Each window id is listed once and is sent with the reply as refusedWindows.
void Session::NoteRefused(const Form& f) {
    if (std::find(refusedWindows_.begin(), refusedWindows_.end(), f.Id()) == refusedWindows_.end())
        refusedWindows_.push_back(f.Id());
}

// A second End while another holder cleans, or after cleanup, returns at once. Setting ended_
// gives parked polls a reload and wakes waiting events and questions. If an event or idle work
// holds the session it cleans up when done; otherwise this thread marks the session busy and
// cleaning and cleans up itself.
void Session::End() {
    std::unique_lock<std::mutex> lock(mu_);
    if (ended_ && (busy_ || cleaning_)) return;
    ended_ = true;
    ResolveParked();
    cv_.notify_all();
    if (busy_ || cleaning_) return;  // the running event cleans up when it finishes
    busy_ = true;
    cleaning_ = true;
    lock.unlock();
    Cleanup();
}

// The end handler runs with this session current. Dialogs, the active window, windows and the
// single-instance map are cleared before any form is deleted, then deferred forms and the session
// state go.
void Session::Cleanup() {
    {
        CurrentScope scope(this);
        try {
            manager_.FireEnd(*this);
        } catch (const std::exception& e) {
            LogError(std::string("Session end: ") + e.what());
        } catch (...) {
        }
        dialogs_.clear();
        active_ = nullptr;
        windows_.clear();
        single_.clear();
        std::vector<Form*> all;
        all.swap(forms_);
        for (Form* f : all) {
            f->shown_ = false;
            delete f;
        }
        FreeDoomed();
        state_.reset();
    }
    // Removed only when CacheFolder made it; errors are ignored.
    if (!cacheFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(cacheFolder_, ec);
    }
    std::lock_guard<std::mutex> lock(mu_);
    // Lets WaitFinished callers go once everything above is done.
    finished_ = true;
    cv_.notify_all();
}

// Blocks until Cleanup has finished; it does not return for a session that never ends.
void Session::WaitFinished() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return finished_; });
}

}  // namespace web
