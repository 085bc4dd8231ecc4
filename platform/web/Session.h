#pragma once
// One browser session: its windows, the commands for its browser, its events (one at a
// time, on a thread of the event pool), its blocking questions, its cache folder and the
// state the application attaches to it.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "platform/os/Prompt.h"
#include "platform/web/ClientLog.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Form.h"
#include "platform/web/QuestionPlaces.h"
#include "platform/web/ServedFiles.h"

namespace web {

class SessionManager;

struct EventRequest {
    int64_t seq = 0;
    int64_t after = -1;  // the latest reply the page had when the user acted; -1 unknown
    uint64_t form = 0;
    uint64_t control = 0;
    std::string type;
    json args = json::object();
    json values = json::object();

    // Throws std::invalid_argument when a field has another type than the client sends.
    static EventRequest FromJson(const json& j);
};

// Base of whatever the application keeps per session (its main module).
class SessionState {
public:
    virtual ~SessionState() = default;
};

enum class MessageKind { Error, Info, Warning };

using DialogCallback = std::function<void(int modalResult, const std::string& text)>;

class Session : public os::PromptHost, public std::enable_shared_from_this<Session> {
public:
    // Made by SessionManager::Create, which gives the client address as it is counted.
    Session(SessionManager& manager, std::string handle, std::string clientAddress);
    ~Session() override;

    const std::string& Handle() const { return handle_; }
    const std::string& Secret() const { return secret_; }
    const std::string& Token() const { return token_; }
    // The client's address as every count per address takes it (http::CountedAddress): an IPv4
    // address itself, an IPv6 client its /64.
    const std::string& ClientAddress() const { return clientAddress_; }
    SessionManager& Manager() const { return manager_; }
    // Whether someone logged in (the application says so). A session nobody logged into is
    // anonymous: it times out sooner and counts against its client address's cap.
    bool SignedIn() const { return signedIn_; }
    // Account: the application's key of the stored account logged in (SessionManager::EndLoginsOf).
    void SetSignedIn(bool v, std::string userName = {}, std::string account = {});
    std::string UserName() const;
    std::string Account() const;
    // Whether a request carries this session's own cookie secret and token.
    bool Owns(const std::string& secret, const std::string& token) const;

    // Language of the session: true = Arabic (right to left). Forms made afterwards follow it.
    bool RightToLeft() const { return rtl_; }
    void SetRightToLeft(bool rtl);
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    int ViewportWidth() const { return viewportWidth_; }
    int ViewportHeight() const { return viewportHeight_; }

    // State the application attaches (its main module); dropped when the session ends.
    void SetState(std::shared_ptr<SessionState> state) { state_ = std::move(state); }
    template <class T>
    T* State() const {
        return dynamic_cast<T*>(state_.get());
    }

    // Forms. GetForm gives the session's one instance of a class (made on first use);
    // NewForm makes a fresh one that is freed when it closes.
    template <class T, class... A>
    T& GetForm(A&&... args) {
        auto it = single_.find(typeid(T));
        if (it != single_.end()) return *static_cast<T*>(it->second);
        T* f = new T(std::forward<A>(args)...);
        Adopt(f, typeid(T));
        return *f;
    }
    template <class T, class... A>
    T& NewForm(A&&... args) {
        T* f = new T(std::forward<A>(args)...);
        f->SetFreeOnClose(true);
        Adopt(f, std::nullopt);
        return *f;
    }
    Form* FindForm(const std::string& name) const;  // open or hidden, by name ignoring case
    bool BringFormToFront(const std::string& name);
    const std::vector<Form*>& Windows() const { return windows_; }  // shown, bottom to top
    Form* ActiveForm() const { return active_; }
    // Frees a form (after the running event, so its handlers may finish).
    void FreeForm(Form* f);

    // Commands for the browser, in order; a message box that the event queued already (the same
    // text, kind and title) is not queued again.
    void Queue(json command);
    void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Info, const std::string& title = {});
    // An asynchronous dialog; the callback runs as a later event with the answer.
    void ShowDialog(json dialog, DialogCallback callback);
    void OpenUrl(const std::string& url, const std::string& target = "_blank");
    void Download(const std::string& url);
    // Reloads the browser into a new session once this event's reply is sent.
    void Restart();
    bool RestartRequested() const { return restart_; }
    // Stops the whole server after this event's reply is sent.
    void StopServer();
    // Shows an error box for a failure and writes it to the error log.
    void ReportError(const std::exception& e);

    // Cache folder of this session (made on first use) and its address for the browser.
    std::filesystem::path CacheFolder();
    std::string CacheUrl() const;
    // A file just made in the cache folder for the browser to fetch (a report, a download). It
    // is deleted a grace time after its first fetch, and once newer ones push it out of the
    // few kept (SessionOptions servedFileGrace, maxServedFiles).
    void AddServedFile(const std::string& name);
    // The server served a file of the cache folder to this session's own browser.
    void ServedFileFetched(const std::string& name);
    // Deletes the served files whose grace time is over at `now` (the sweeper's call).
    void PruneServedFiles(std::chrono::steady_clock::time_point now);

    // Transport side (the server and the harness). An event runs on the calling thread and
    // the call returns its reply once it finished. While its handler waits on a question,
    // WaitPending hands out the question (with what was queued before it) to another thread,
    // and Answer resumes the handler.
    json Start(int viewportWidth, int viewportHeight);
    json PostEvent(const EventRequest& event);
    // Runs code as an event (harness, tests). A request number (seq > 0) makes a repeated
    // request get the first one's reply instead of running again.
    json RunAsEvent(std::function<void()> work, int64_t seq = 0);
    // Waits up to `wait` for a question of the running event. Reply: the question with the
    // commands before it; {"running": true} when the event goes on without one; {"running":
    // false} when no event runs; {"reload": true} when the session ended.
    json WaitPending(std::chrono::milliseconds wait);
    // WaitPending without a waiting thread: `done` gets the same reply, at once when it is
    // known, otherwise when a question comes, the event ends or the session ends. Returns 0
    // when it was answered at once, else a ticket: ExpirePending answers a poll still waiting
    // as the end of the wait would. `done` runs under the session's lock and must only hand
    // the reply on.
    using PendingDone = std::function<void(json)>;
    uint64_t ParkPending(PendingDone done);
    void ExpirePending(uint64_t ticket);
    // Applies values the browser reports ({"id": value}) to the open windows' controls. A
    // value for a control the user cannot reach (see AcceptsInput) is dropped and the control
    // keeps its value. Runs on the event's thread.
    void ApplyValues(const json& values);
    // Whether the user can reach the control: it is visible (itself, every container above, the
    // tab its sheet stands on) and enabled (with its containers), and its window is open and
    // not covered by a modal window. Values and events for any other control are dropped.
    bool AcceptsInput(const Control& c) const;
    json Answer(int64_t prompt, int answer, const json& values);
    std::optional<json> PendingPrompt() const;
    // Ends the session (time-out, server stop): a waiting question answers No; the forms,
    // the state and the cache folder go once no event runs.
    void End();
    bool Ended() const;
    // Waits until the end's clean-up ran.
    void WaitFinished();
    // Runs work on the calling thread while no event of the session runs, without counting as
    // activity. False when an event runs or the session ended.
    bool RunWhileIdle(const std::function<void(Session&)>& work);
    std::chrono::steady_clock::duration IdleFor() const;
    bool CanTimeOut() const;  // idle, or waiting on a question
    bool Started() const { return started_; }
    // Whether a person has acted on the page: an event other than a timer's tick reached a
    // control the page shows and lets the user reach (a click that opened the login window, a
    // key); an event for a control that is not there, or is hidden or disabled, does not count.
    bool Acted() const { return acted_; }
    // How long since a person last acted on the page (as Acted counts it), or since the page was
    // made: polls, timers and a question's wait do not count, a click, a key or a change does.
    std::chrono::steady_clock::duration UnattendedFor() const;

    // os::PromptHost: the library's message boxes.
    // A question beyond the questions its user or the server may hold waiting (SessionOptions
    // maxQuestionsPerUser, maxQuestions; an administrator's, SessionManager's AdministratorHook,
    // only the first) is not asked: a box says why and the event stops with os::EAbort. Before
    // the wait, the application lets go of what it need not hold (SessionManager's
    // QuestionHook). A question nobody answers within questionTimeout is withdrawn as No, with a
    // box that says so; one asked inside a transaction is withdrawn after questionInTransaction,
    // and the event then fails with os::EAbort, so that the transaction rolls back.
    int AskBlocking(const os::BoxRequest& box) override;
    void Notify(const os::BoxRequest& box) override;

private:
    enum class Phase { Idle, Running, Prompt };
    friend class Form;

    void Adopt(Form* f, std::optional<std::type_index> single);
    void OpenWindow(Form* f);
    void CloseWindow(Form* f);
    void BringToFront(Form* f);
    void ActivateTop();
    void Activate(Form* f);
    void FlushControls();
    json TakeReply();
    void Dispatch(const EventRequest& e);
    bool HeldByRefusal(Form& f, Control& target, const EventRequest& e);
    // The running event refused typed input of f, or an action on it: the reply says so.
    void NoteRefused(const Form& f);
    Form* WindowById(uint64_t id) const;
    void SetViewport(int w, int h);
    void FreeDoomed();
    json Execute(std::function<void()> work);
    json TakePrompt();
    std::optional<json> PendingOutcome();                  // under mu_: the reply a poll gets now, if any
    void ResolveParked();                                  // under mu_: answers the polls whose reply is known
    void StartNow(int viewportWidth, int viewportHeight);  // under mu_: the question and the commands before it
    void Cleanup();
    void Touch();
    // Drops input for a control the user cannot reach: logged once per control, and the
    // browser gets the control's state back.
    void Refuse(Control& c, const std::string& what, const json& args = json::object());
    // Around a blocking question: whether the event holds a transaction across it, and what
    // ends a question that waited too long inside one.
    bool HoldsAcrossQuestion();
    QuestionPlaces::Refusal TakeQuestionPlace(const std::string& user);
    [[noreturn]] void RefuseQuestion(QuestionPlaces::Refusal refusal);
    [[noreturn]] void WithdrawHeldQuestion(const os::BoxRequest& box);
    static json Reload();

    SessionManager& manager_;
    std::string handle_, secret_, token_, clientAddress_;
    bool rtl_ = false;
    std::string title_;
    int viewportWidth_ = 1280, viewportHeight_ = 800;
    std::shared_ptr<SessionState> state_;

    // UI state: touched only by the thread running the session's event.
    std::vector<Form*> forms_;
    std::unordered_map<std::type_index, Form*> single_;
    std::vector<Form*> windows_;
    std::vector<Form*> doomed_;
    Form* active_ = nullptr;
    json queue_ = json::array();
    struct PendingDialog {
        DialogCallback callback;
        json buttons;  // the results it offers
        Form* owner;   // the window active when it was shown; its freeing drops the callback
    };
    std::map<int64_t, PendingDialog> dialogs_;
    int64_t dialogSeq_ = 0;
    std::atomic<bool> started_{false};  // the start event ran
    std::atomic<bool> acted_{false};
    std::atomic<std::chrono::steady_clock::rep> lastActed_{0};  // when a person last acted (see UnattendedFor)
    int64_t eventSeq_ = 0;     // the request of the running event
    uint64_t eventNo_ = 0;     // counts the events run
    std::vector<uint64_t> refusedWindows_;  // windows whose typed input or action the running event refused
    std::atomic<bool> signedIn_{false};
    std::string userName_;  // under mu_
    std::string account_;   // under mu_
    bool restart_ = false;
    bool stopServer_ = false;
    std::filesystem::path cacheFolder_;
    ServedFiles served_;                    // any thread: its own lock
    std::unordered_set<uint64_t> refused_;  // controls whose refused input was logged

    // Event state, under mu_.
    mutable std::mutex mu_;
    std::condition_variable cv_;
    Phase phase_ = Phase::Idle;
    bool busy_ = false;
    bool ended_ = false;
    bool cleaning_ = false;  // the end's clean-up has begun
    bool finished_ = false;
    json pendingCommands_;  // queued before the waiting question, not yet handed out
    std::optional<json> prompt_;
    int64_t promptSeq_ = 0;
    int64_t lastSeq_ = 0;
    // Packed, and deflated when large: the reply that showed a whole floor plan is large as a
    // tree of JSON values, and it is kept until the next event, which for an idle browser may
    // be hours away.
    std::vector<std::uint8_t> lastReply_;
    std::size_t lastReplyPacked_ = 0;  // its packed size when deflated; 0: kept packed only
    bool answered_ = false;
    int answer_ = 0;
    json answerValues_;
    std::chrono::steady_clock::time_point lastActive_;
    std::map<uint64_t, PendingDone> parked_;  // polls waiting, oldest first
    uint64_t parkSeq_ = 0;
};

// The session whose event runs on this thread (nullptr elsewhere).
Session* CurrentSession();
// Inside a session's event: tallies `line` for its client (SessionManager::LogForClient) and
// returns true. Outside any session false: the caller writes the line as it did.
bool LogForCurrentClient(const ClientLog::Kind& kind, const std::string& line);
// The language of that session: true for Arabic (right to left). Outside a session (start-up,
// background work) English.
bool SessionRightToLeft();

}  // namespace web
