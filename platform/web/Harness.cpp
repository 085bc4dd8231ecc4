/*
 * Runs one page's traffic against a real session, each request on its own thread through Drive,
 * which returns either the finished reply or the question the handler blocks on. Values set on
 * controls gather in values_ and go with the next posted event, Run or Answer, which empty them.
 * Every reply passes through Keep, which makes it the last reply and queues its dialog commands
 * for AnswerDialog. Events carry rising sequence numbers and the reply they follow, which AtOnce
 * pins to an older one.
 */
#include "platform/web/Harness.h"

#include <algorithm>
#include <stdexcept>

#include "platform/web/DBGrid.h"

namespace web {
namespace {
// True when the control's "events" property lists this event name; the input helpers fire the
// event only then, and otherwise the value waits for the next event.
bool Wants(const Control& c, const char* event) {
    json events = c.Props()["events"];
    return std::find(events.begin(), events.end(), event) != events.end();
}
}  // namespace

// A fresh manager built from the options' timings and limits, with its hooks, and this page's
// session from the client address.
Harness::Harness(HarnessOptions options) {
    SessionOptions so;
    so.idleTimeout = options.idleTimeout;
    so.sweepInterval = options.sweepInterval;
    so.questionInTransaction = options.questionInTransaction;
    so.questionTimeout = options.questionTimeout;
    so.maxQuestions = options.maxQuestions;
    so.cacheRoot = options.cacheRoot;
    manager_ = std::make_shared<SessionManager>(so);
    manager_->SetStartHook(options.onStart);
    manager_->SetEndHook(options.onEnd);
    session_ = manager_->Create(options.clientAddress);
    session_->SetRightToLeft(options.rightToLeft);
}

Harness::Harness(Harness& first, const std::string& clientAddress)
    : manager_(first.manager_), session_(manager_->Create(clientAddress)) {
    // Create gives no session when the shared server turns this page away, so a harness is never
    // left without one.
    if (!session_) throw std::runtime_error("the server refused another page");
}

Harness::~Harness() {
    // Ending the session first releases a request blocked on a question, so the wait on running_
    // that follows cannot hang there.
    manager_->End(session_->Handle());  // a question still waiting answers No
    if (running_.valid()) running_.wait();
    session_->WaitFinished();
    session_.reset();
    manager_.reset();  // the last page's harness ends the server's other sessions
}

json Harness::Drive(std::function<json()> request) {
    // While an earlier event waits on its question, a new request is answered at once with
    // that question (it does not run); the earlier event stays the one that Answer resumes.
    if (running_.valid() && running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return Keep(request());
    running_ = std::async(std::launch::async, std::move(request));
    return Collect();
}

// Polls: every millisecond checks whether the request finished and returns its reply, otherwise
// waits up to 5 ms for what the session holds and returns it when it carries a prompt. get()
// empties the future, so a later Collect returns the last reply.
json Harness::Collect() {
    if (!running_.valid()) return last_;
    for (;;) {
        if (running_.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return Keep(running_.get());
        json p = session_->WaitPending(std::chrono::milliseconds(5));
        if (p.contains("prompt")) return Keep(p);
    }
}

json Harness::Post(EventRequest e) {
    // The reply this event follows is the latest one unless AtOnce pinned an older one. Example:
    // seq_ is 4; in AtOnce the input posts event 5 after 4, and the action then posts event 6 also
    // after 4, not after 5.
    e.after = after_.value_or(seq_);
    e.seq = ++seq_;
    e.values = std::exchange(values_, json::object());
    // The lambda holds its own copies of the session pointer and the request, as it runs on the
    // worker thread after this call may have returned.
    auto s = session_;
    json reply = Drive([s, e] { return s->PostEvent(e); });
    // Only inside AtOnce, which points boxes_ at its local vector, are the texts of message boxes
    // gathered.
    if (boxes_)
        for (auto& text : Messages()) boxes_->push_back(std::move(text));
    return reply;
}

std::vector<std::string> Harness::AtOnce(const std::function<void()>& input, const std::function<void()>& action) {
    std::vector<std::string> boxes;
    boxes_ = &boxes;
    const int64_t before = seq_;
    try {
        input();
        after_ = before;
        action();
    } catch (...) {
        after_.reset();
        boxes_ = nullptr;
        throw;
    }
    after_.reset();
    boxes_ = nullptr;
    return boxes;
}

json Harness::Keep(json reply) {
    last_ = reply;
    // Dialog commands are kept across replies until AnswerDialog takes them, oldest first.
    if (reply.contains("commands"))
        for (const auto& c : reply["commands"])
            if (c.value("cmd", "") == "dialog") dialogs_.push_back(c);
    return reply;
}

json Harness::Start(int width, int height) {
    auto s = session_;
    return Drive([s, width, height] { return s->Start(width, height); });
}

json Harness::Run(std::function<void()> work) {
    auto s = session_;
    // The values are taken out now and applied inside the event before the work, as the browser's
    // values are applied before its handler runs.
    json values = std::exchange(values_, json::object());
    return Drive([s, values, work = std::move(work)] {
        return s->RunAsEvent([&] {
            s->ApplyValues(values);
            work();
        });
    });
}

void Harness::SetValue(Control& c, json value) { values_[std::to_string(c.Id())] = std::move(value); }

json Harness::Type(Edit& edit, const std::string& text) {
    SetValue(edit, text);
    return Wants(edit, "change") ? Fire(edit, "change") : last_;
}

json Harness::Check(CheckBox& box, bool checked) {
    SetValue(box, checked);
    return Wants(box, "click") ? Fire(box, "click") : last_;
}

json Harness::Choose(ItemList& list, int index) {
    SetValue(list, index);
    return Wants(list, "change") ? Fire(list, "change") : last_;
}

// A grid row choice always fires "select" with the row as an argument; no value is set.
json Harness::Choose(DBGrid& grid, int row) { return Fire(grid, "select", {{"row", row}}); }

json Harness::ChooseTab(PageControl& pages, TabSheet& tab) {
    // The chosen tab's id is sent as the page control's value.
    SetValue(pages, tab.Id());
    return Wants(pages, "tab") ? Fire(pages, "tab") : last_;
}

json Harness::Click(Control& c) { return Fire(c, "click"); }
json Harness::DblClick(Control& c) { return Fire(c, "dblclick"); }
json Harness::Menu(MenuItem& item) { return Fire(item, "menu"); }
json Harness::Tick(Timer& timer) { return Fire(timer, "timer"); }
json Harness::CloseBox(Form& form) { return Fire(form, "close"); }

json Harness::Key(Control& target, const std::string& key, KeyMods mods) {
    return Fire(target, "key",
                {{"key", key}, {"code", key}, {"ctrl", mods.ctrl}, {"shift", mods.shift}, {"alt", mods.alt}});
}

json Harness::Resize(int width, int height) {
    EventRequest e;
    e.type = "resize";
    e.args = {{"width", width}, {"height", height}};
    return Post(e);
}

json Harness::Fire(Control& target, const std::string& type, json args) {
    EventRequest e;
    Form* f = target.OwnerForm();
    // A target with no owning form is sent as form 0; a target that is the form itself is sent as
    // control 0, so the event addresses the window.
    e.form = f ? f->Id() : 0;
    e.control = (f == &target) ? 0 : target.Id();
    e.type = type;
    e.args = std::move(args);
    return Post(e);
}

Control* Harness::Find(const std::string& formName, const std::string& controlName) const {
    Form* f = session_->FindForm(formName);
    // Only showing windows are searched: first the form's own components, then one level down in
    // each component that owns components of its own.
    if (!f || !f->Showing()) return nullptr;
    if (Control* c = f->FindComponent(controlName)) return c;
    // Controls made inside frames belong to the frame.
    for (Control* owner : f->Components())
        if (auto* o = owner->AsOwner())
            if (Control* c = o->FindComponent(controlName)) return c;
    return nullptr;
}

json Harness::Commands() const { return last_.contains("commands") ? last_["commands"] : json::array(); }

std::vector<json> Harness::CommandsOf(const std::string& cmd) const {
    std::vector<json> out;
    for (const auto& c : Commands())
        if (c.value("cmd", "") == cmd) out.push_back(c);
    return out;
}

std::vector<std::string> Harness::Messages() const {
    std::vector<std::string> out;
    for (const auto& c : CommandsOf("message")) out.push_back(c.value("text", ""));
    return out;
}

std::optional<json> Harness::PendingPrompt() const { return session_->PendingPrompt(); }

json Harness::Answer(int answer) {
    auto p = session_->PendingPrompt();
    // With no question pending, the answer goes out with id 0.
    int64_t id = p ? (*p)["prompt"].get<int64_t>() : 0;
    session_->Answer(id, answer, std::exchange(values_, json::object()));
    return Collect();
}

json Harness::AnswerDialog(int result, const std::string& text) {
    // With no dialog waiting, nothing is posted and the last reply is returned; otherwise the
    // oldest dialog is answered by its own id.
    if (dialogs_.empty()) return last_;
    json d = dialogs_.front();
    dialogs_.erase(dialogs_.begin());
    EventRequest e;
    e.type = "dialog";
    e.args = {{"dialog", d["dialog"]}, {"result", result}, {"text", text}};
    return Post(e);
}

}  // namespace web
