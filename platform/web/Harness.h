#pragma once
// Drives one session in-process as a browser would: values typed into controls go with
// the next event, events run through the same dispatcher as HTTP requests, and the
// replies (commands, message boxes, dialogs, blocking questions) can be inspected and
// answered. See PROTOCOL.md.
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/PageControl.h"
#include "platform/web/SessionManager.h"
#include "platform/web/Timer.h"

namespace web {

class DBGrid;

struct HarnessOptions {
    bool rightToLeft = false;
    std::string clientAddress = "127.0.0.1";
    std::chrono::milliseconds idleTimeout = std::chrono::minutes(30);
    std::chrono::milliseconds sweepInterval{0};  // 0: time-outs only through SweepIdle()
    std::chrono::milliseconds questionInTransaction = std::chrono::seconds(30);
    std::chrono::milliseconds questionTimeout = kUnansweredQuestionLimit;
    size_t maxQuestions = 128;  // questions waiting at once in all
    std::filesystem::path cacheRoot;
    SessionHook onStart, onEnd;  // run Start() to fire the start hook
};

struct KeyMods {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    // Another page on the server of `first` (its manager and options), from this address; it
    // ends before or with `first`'s pages.
    Harness(Harness& first, const std::string& clientAddress);
    ~Harness();

    SessionManager& Manager() { return *manager_; }
    Session& GetSession() { return *session_; }
    std::shared_ptr<Session> SessionPtr() { return session_; }

    // Runs the session start (hook included) as the page load would.
    json Start(int width = 1280, int height = 800);
    // Runs code as an event of the session; the reply is kept as the last one.
    json Run(std::function<void()> work);
    // The session's instance of T, shown (modeless) as an event.
    template <class T, class... A>
    T& Open(A&&... args) {
        T* f = nullptr;
        Run([&] {
            f = &session_->GetForm<T>(std::forward<A>(args)...);
            f->Show();
        });
        return *f;
    }

    // The topmost open window of class T (nullptr when none is open).
    template <class T>
    T* Window() const {
        const auto& w = session_->Windows();
        for (auto it = w.rbegin(); it != w.rend(); ++it)
            if (auto* t = dynamic_cast<T*>(*it)) return t;
        return nullptr;
    }
    // A control of an open window by the window's and the control's names (nullptr if none).
    Control* Find(const std::string& formName, const std::string& controlName) const;

    // Browser input. Values go with the next event; a control that wants change events
    // gets one at once, as the client sends it.
    json Type(Edit& edit, const std::string& text);
    json Check(CheckBox& box, bool checked);
    json Choose(ItemList& list, int index);
    json Choose(DBGrid& grid, int row);  // a click on the row, as the grid's cursor moves
    json ChooseTab(PageControl& pages, TabSheet& tab);
    void SetValue(Control& c, json value);  // raw value for the next event

    json Click(Control& c);
    json DblClick(Control& c);
    json Key(Control& target, const std::string& key, KeyMods mods = {});
    json Menu(MenuItem& item);
    json Tick(Timer& timer);
    json CloseBox(Form& form);
    json Resize(int width, int height);
    json Fire(Control& target, const std::string& type, json args = json::object());
    // Input and an action the user gave together (typed and pressed Save at once): the input's
    // events, then the action's, as a page sends them when the action was made before the
    // input's reply came back. Returns the texts of the boxes of all their replies.
    std::vector<std::string> AtOnce(const std::function<void()>& input, const std::function<void()>& action);

    // The last reply and what it carried.
    const json& LastReply() const { return last_; }
    json Commands() const;
    std::vector<json> CommandsOf(const std::string& cmd) const;
    std::vector<std::string> Messages() const;  // texts of the message boxes
    std::optional<json> PendingPrompt() const;
    json Answer(int answer);
    // Asynchronous dialogs shown and not answered yet, oldest first.
    const std::vector<json>& PendingDialogs() const { return dialogs_; }
    json AnswerDialog(int result, const std::string& text = {});

private:
    json Keep(json reply);
    // Runs a request on its own thread, as the browser's request would, and returns when it
    // finished or its handler waits on a question.
    json Drive(std::function<json()> request);
    json Collect();
    json Post(EventRequest e);

    std::future<json> running_;
    std::shared_ptr<SessionManager> manager_;
    std::shared_ptr<Session> session_;
    json values_ = json::object();
    json last_ = json::object();
    std::vector<json> dialogs_;
    int64_t seq_ = 0;
    std::optional<int64_t> after_;  // the reply events are made after, when not the latest
    std::vector<std::string>* boxes_ = nullptr;
};

}  // namespace web
