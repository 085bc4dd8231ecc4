#pragma once
// One simulated waiter: a browser session driven over loopback by the client's own event
// protocol (start, event, pending, answer), finding controls by name in the windows the
// server sends, newest window first, as the browser client keeps them.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace load {

using json = nlohmann::json;

// The outcome of one user action: whether it worked, and the texts of the boxes it showed.
struct StepResult {
    bool ok = false;
    std::vector<std::string> messages;   // error, information and warning boxes, in order
    std::vector<std::string> questions;  // blocking questions asked, in order
    std::vector<int64_t> dialogs;        // asynchronous dialogs shown (a confirmation), by number
    std::string failure;                 // why it did not work (transport, reload, forbidden, prompt)
};

// Adds the outcome of one action to that of a whole step: boxes and questions add up, the
// first failure (prefixed with `where`) is the step's. Answers whether the step goes on.
bool Absorb(StepResult& all, const StepResult& r, const std::string& where = "");
// A step under way: nothing has failed yet.
StepResult Started();

// Values typed into input controls before an event, by control name: text for edits, an
// item index for radio groups and combo boxes, true/false for check boxes.
using Typed = std::map<std::string, json>;

class Waiter {
public:
    // `from`: the loopback address its connections come from (each 127.x.y.z is another
    // client to the server); empty for the system's choice.
    explicit Waiter(int port, const std::string& from = "");
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    StepResult Start();
    // The page loads again in its tab: the browser names its session, which ends, and a new
    // one starts.
    StepResult Reload();
    // Every request from now on carries this X-Forwarded-For, as a proxy in front of the
    // server adds it.
    void ForwardFor(const std::string& addresses);
    // An event sent as it is given (one no page of the server's would send).
    StepResult SendRaw(const json& event) { return Send(event); }
    // Opens the login dialog when it is not up already and logs in with these credentials.
    StepResult Login(const std::string& user, const std::string& password);
    // A click on the control `name` of the newest window that has one, with typed values.
    StepResult Click(const std::string& name, const Typed& typed = {});
    // Any event on the control `name` (mousedown, menu, select ...).
    StepResult Fire(const std::string& name, const std::string& type, const json& args = json::object(),
                    const Typed& typed = {});
    // A click whose event asks a question that nobody answers, as a person who walked away
    // from it: returns once the question is up (its text in questions; failed when none came);
    // the event stays in flight until its session ends or the waiter goes. An event that ended
    // without a question fails the step with the boxes it showed.
    StepResult ClickAndLeave(const std::string& name);
    // The answer to an asynchronous dialog the page shows (StepResult::dialogs): 6 Yes, 7 No.
    StepResult AnswerDialog(int64_t dialog, int result);
    // Chooses the node of the tree `name` whose text is `text`, as a click on it does.
    StepResult ChooseNode(const std::string& name, const std::string& text);
    // A key pressed in the window `window` (its key preview), with typed values.
    StepResult Key(const std::string& window, const std::string& key, const Typed& typed = {});
    // The window's close box (or Escape).
    StepResult CloseWindow(const std::string& window);
    // Types into an input control without an event: the value goes with the next event, as
    // the browser sends every value changed since its last request; a control with a change
    // handler first sends its change event (the browser gathers typing for a moment, and sends
    // it before any later event).
    void Type(const std::string& name, const json& value) { typed_[name] = value; }

    // Asks for a question of a running event, as the browser does while an event is in flight;
    // false when no reply came or the page's session is gone.
    bool Poll();
    // After standing idle longer than the server keeps a connection open: the next request
    // goes on a new connection, as a browser's does.
    void Rest() {
        http_.stop();
        side_.stop();
    }

    bool Has(const std::string& name) const;
    // Whether the server last told the page to show right to left (the session's language).
    bool RightToLeft() const { return rtl_; }
    bool HasWindow(const std::string& window) const;
    // As the server last sent them for the control `name`: whether it is enabled (its own
    // state, not its parents'), its caption, and the rows of a grid's window around its current
    // row (every row of a short grid), each row its columns' texts.
    bool IsEnabled(const std::string& name) const;
    std::string Caption(const std::string& name) const;
    std::vector<std::vector<std::string>> GridRows(const std::string& name) const;
    // The name of a control that starts with `prefix` (a plan's tile by its table: "Tile_7_").
    std::string NameStartingWith(const std::string& prefix) const;

    // Blocking questions whose text contains one of these are answered Yes and are not failures;
    // any other question is answered No and fails the step.
    std::vector<std::string> yesTo;

private:
    struct Window {
        uint64_t id = 0;
        std::string name;
        std::map<std::string, uint64_t> byName;
        std::map<uint64_t, uint64_t> parentOf;  // control id -> parent id (the window's id at the top)
        std::set<uint64_t> wantsChange;         // controls whose events include "change"
        std::set<uint64_t> disabled;
        std::map<uint64_t, std::string> captions;
        std::map<uint64_t, json> gridRows;  // a grid's window: its rows' texts
        std::map<uint64_t, std::map<std::string, uint64_t>> treeNodes;  // a tree's nodes: id by text
    };
    struct Found {
        uint64_t form = 0, id = 0;
    };
    // The page's start: a new session, its main form shown.
    StepResult Open(const json& body, const httplib::Headers& headers);
    const Found* FindControl(const std::string& name, Found& out) const;
    const Window* FindWindow(const std::string& name) const;
    const Window* WindowOf(const Found& f) const;
    // The values typed since the last event, by control id; forgotten once sent.
    json TakeTyped();
    bool WantsChange(const Found& f) const;
    // Sends the event of control `target` of window `form` (0: the form's own) with what was typed,
    // after the change events of the typed controls that want them, as the browser does.
    StepResult SendEvent(const Found& target, const std::string& type, const json& args, const Typed& typed);
    StepResult Send(const json& event);
    friend class Asker;
    // While an event is in flight longer than the browser waits before it asks, the crowd's
    // one asking thread has the event's question asked (the server holds the request until
    // there is one or the event ends) and answered, on a thread of its own.
    void AskPending(StepResult& r);
    void Apply(const json& commands, StepResult& result);
    void Index(Window& w, uint64_t parent, const json& node);
    void NoteProps(Window& w, uint64_t id, const json& props);
    void Forget(Window& w, uint64_t id);

    httplib::Client http_;
    httplib::Client side_;  // the pending question and its answer
    httplib::Client left_;  // an event whose question was left unanswered
    std::thread leftEvent_;
    httplib::Headers headers_;
    int64_t seq_ = 0;
    bool rtl_ = false;
    Typed typed_;                  // typed since the last event
    std::vector<Window> windows_;  // oldest first, the window on top last

    std::mutex mutex_;
    std::condition_variable asked_;
    bool inFlight_ = false, asking_ = false;
    std::chrono::steady_clock::time_point waitingSince_;  // the event's start, or the last answer
    StepResult* current_ = nullptr;                       // the step of the event in flight
};

}  // namespace load
