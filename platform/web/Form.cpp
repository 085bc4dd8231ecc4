/*
 * Implements the window. It keeps an id index of its controls, a queue of controls with pending
 * changes, and a list of refused inputs tied to the session's events. Open and Close move the
 * window through the session's window stack and run OnClose, OnClosing and the modal callback in
 * order. CollectChanges turns the pending queue into create and update commands, and the refusals
 * decide which events still work while an input is refused.
 */
#include "platform/web/Form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/web/Buttons.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Session.h"

namespace web {

Form::Form(std::string name) : Control(nullptr, std::move(name)) {
    // The form is its own form, and takes the session and language of the thread that creates it.
    form_ = this;
    session_ = CurrentSession();
    if (session_) rtl_ = session_->RightToLeft();
}

Form::~Form() {
    // Set first so that NoteDestroyed queues no per-control destroy commands while the components
    // are freed.
    destroying_ = true;
    Detach();
    FreeComponents();
}

void Form::Unregister(Control* c) {
    // Each of these lists holds raw pointers, so all of them must forget the control before it
    // goes.
    index_.erase(c->Id());
    pending_.erase(std::remove(pending_.begin(), pending_.end(), c), pending_.end());
    std::erase(overRefusal_, c);
    DropRefusal(c);
}

bool Form::DropRefusal(const Control* c) {
    if (!std::erase_if(refusals_, [c](const Refusal& r) { return r.control == c; })) return false;
    // When the last refusal goes, the controls enabled only during refusals are marked changed so
    // that they redraw.
    if (refusals_.empty())
        for (Control* d : overRefusal_) d->Changed();
    return true;
}

void Form::RefuseInput(Control& c, std::string message) {
    const bool first = refusals_.empty();
    // A control has at most one refusal: a new one replaces the old and records the session's
    // current event sequence and number.
    std::erase_if(refusals_, [&c](const Refusal& r) { return r.control == &c; });
    refusals_.push_back(
        {&c, std::move(message), session_ ? session_->eventSeq_ : 0, session_ ? session_->eventNo_ : 0});
    if (session_) session_->NoteRefused(*this);
    // Only the first refusal changes what the overRefusal_ controls show.
    if (first)
        for (Control* d : overRefusal_) d->Changed();
    c.Changed();
}

void Form::RefuseInput(Control& c, const std::exception& e) {
    // The language comes from the session, or from the control when there is none.
    RefuseInput(c, ShownErrorText(e, session_ ? session_->RightToLeft() : c.RightToLeft()));
}

void Form::AcceptInput(Control& c) {
    if (DropRefusal(&c)) c.Changed();
}

bool Form::EnabledOverRefusal(const Control& c) const {
    return !refusals_.empty() && std::find(overRefusal_.begin(), overRefusal_.end(), &c) != overRefusal_.end();
}

bool Form::InputRefused(const Control& c) const {
    return std::any_of(refusals_.begin(), refusals_.end(), [&c](const Refusal& r) { return r.control == &c; });
}

bool Form::RefusedInThisEvent(const Control& c) const {
    return session_ && std::any_of(refusals_.begin(), refusals_.end(),
                                   [&](const Refusal& r) { return r.control == &c && r.event == session_->eventNo_; });
}

bool Form::WorksOverRefusal(const Control& target, const std::string& type, const json& args) const {
    if (type == "key") {
        KeyEvent k;
        k.key = args.value("key", std::string());
        k.ctrl = args.value("ctrl", false);
        k.shift = args.value("shift", false);
        k.alt = args.value("alt", false);
        // Escape, or any key that DiscardKey accepts, still works while input is refused.
        return k.Is("Escape") || (DiscardKey && DiscardKey(k));
    }
    if (std::find(overRefusal_.begin(), overRefusal_.end(), &target) != overRefusal_.end()) return true;
    // The refused control itself takes the text typed again.
    return InputRefused(target) && target.TakesCorrection(type, args);
}

void Form::NoteDestroyed(uint64_t id) {
    // Only a shown window tells the browser; during destruction the whole window goes away
    // instead.
    if (session_ && shown_ && !destroying_) session_->Queue({{"cmd", "destroy"}, {"id", id}});
}

Control* Form::FindById(uint64_t id) const {
    // The form is not in its own index, so its id is checked first.
    if (id == Id()) return const_cast<Form*>(this);
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

void Form::SetMinSize(int width, int height) {
    Set(minWidth_, width);
    Set(minHeight_, height);
}

void Form::SetRightToLeft(bool rtl) {
    if (rtl_ == rtl) return;
    rtl_ = rtl;
    // Every caption may change with the language: resend the whole window.
    if (shown_ && session_) {
        // The whole window is resent, so pending updates are dropped.
        pending_.clear();
        session_->Queue({{"cmd", "form"}, {"form", Node()}, {"modal", modal_}});
        MarkLive(true);
    }
}

namespace {

void CollectLeaveHandlers(const Control& c, std::vector<uint64_t>& ids) {
    // Hidden controls and their children are skipped.
    if (!c.Visible()) return;
    if (c.PointerEvents().OnMouseLeave) ids.push_back(c.Id());
    for (const Control* child : c.Children()) CollectLeaveHandlers(*child, ids);
}

}  // namespace

void Form::PointerLeaves() {
    std::vector<uint64_t> ids;
    CollectLeaveHandlers(*this, ids);
    for (uint64_t id : ids)  // a handler may take another control away
        if (Control* c = FindById(id)) {
            NotifyEvent leave = c->PointerEvents().OnMouseLeave;
            if (leave) leave(*c);
        }
}

void Form::Show() { Open(false, nullptr); }

void Form::ShowModal(ModalCallback callback) { Open(true, std::move(callback)); }

void Form::Open(bool modal, ModalCallback cb) {
    if (!session_) throw std::logic_error("form " + Name() + " does not belong to a session");
    if (closeRequested_) {  // closed itself while being created
        // The request is used up, so a later Show opens normally.
        closeRequested_ = false;
        return;
    }
    if (shown_) {
        // A shown window is raised rather than reopened, and its modal state stays unchanged.
        BringToFront();
        return;
    }
    modal_ = modal;
    modalResult_ = 0;
    modalCallback_ = std::move(cb);
    // The new window covers the others: whatever the pointer rested on there, it has left
    // it, so a control that hides when left (the floor plan's hint) hides now.
    for (Form* below : std::vector<Form*>(session_->Windows())) below->PointerLeaves();
    session_->OpenWindow(this);
}

void Form::BringToFront() {
    if (shown_ && session_) session_->BringToFront(this);
}

void Form::Close() {
    if (creating_) {
        closeRequested_ = true;
        // During creation the close is only recorded; Open then returns without showing the
        // window.
        if (freeOnClose_ && session_) session_->FreeForm(this);
        return;
    }
    // closing_ stops a Close called from inside OnClosing from re-entering.
    if (!shown_ || !session_ || closing_) return;
    CloseAction action = freeOnClose_ ? CloseAction::Free : CloseAction::Hide;
    if (OnClose) OnClose(*this, action);
    // OnClose can set the action to None to keep the window open; the pending modal result is then
    // cleared.
    if (action == CloseAction::None) {
        modalResult_ = 0;
        return;
    }
    if (OnClosing) {
        // A copy runs so that the handler may reassign OnClosing.
        FormEvent run = OnClosing;
        closing_ = true;
        try {
            run(*this);
        } catch (...) {  // the window stays, as when OnClose keeps it
            closing_ = false;
            modalResult_ = 0;
            throw;
        }
        closing_ = false;
        // OnClosing may itself have closed the window, leaving nothing more to do.
        if (!shown_) return;
    }
    int result = modalResult_;
    modalResult_ = 0;
    // The result and callback are taken out before the window is closed and freed; the callback
    // then runs with the result captured here.
    ModalCallback cb = std::move(modalCallback_);
    modalCallback_ = nullptr;
    session_->CloseWindow(this);
    if (action == CloseAction::Free) session_->FreeForm(this);
    if (cb) cb(*this, result);
    // The window now on top then becomes active.
    session_->ActivateTop();
}

void Form::SetModalResult(int r) {
    modalResult_ = r;
    // Any result other than mrNone closes a shown modal window; on a modeless one the result is
    // only stored.
    if (r != mrNone && shown_ && modal_) Close();
}

bool Form::WantsKeys() const {
    // The browser must send keys when key preview or closing on Escape is on, or when any control
    // is a default or cancel button.
    if (keyPreview_ || closeOnEscape_) return true;
    for (const auto& [id, c] : index_)
        if (auto* b = dynamic_cast<const Button*>(c); b && (b->IsDefault() || b->IsCancel())) return true;
    return false;
}

void Form::DefaultKey(Control* target, KeyEvent& key) {
    // Keys pressed with a modifier never trigger the default or cancel buttons.
    if (key.ctrl || key.alt || key.shift) return;
    auto clickWhere = [&](auto pred) {
        for (Control* c : Components()) {
            auto* b = dynamic_cast<Button*>(c);
            if (b && pred(*b) && b->EffectivelyVisible() && b->EffectivelyEnabled()) {
                b->Dispatch("click", json::object());
                key.handled = true;
                return true;
            }
        }
        return false;
    };
    if (key.key == "Enter") {
        // A target that takes Enter itself keeps it.
        if (target && target->WantsReturn()) return;
        clickWhere([](Button& b) { return b.IsDefault(); });
    } else if (key.key == "Escape") {
        // A cancel button wins. Without one, Escape closes the form only when closeOnEscape_ is
        // set.
        if (!clickWhere([](Button& b) { return b.IsCancel(); }) && closeOnEscape_) {
            key.handled = true;
            Close();
        }
    }
}

bool Form::Dispatch(const std::string& type, const json& args) {
    if (type == "close") {
        // A close request from the browser is ignored when the form is not closable, but the event
        // still counts as handled.
        if (closable_) Close();
        return true;
    }
    if (type == "size") {  // the user resized the window
        // Fixed and page-positioned windows ignore browser resizing.
        if (fixed_ || position_ == FormPosition::Page) return true;
        // With minWidth_ 0, a width of 30 becomes 50 and anything over 20000 becomes 20000. A
        // missing width keeps the current one.
        TakeBrowserSize(std::clamp(args.value("width", Width()), std::max(minWidth_, 50), 20000),
                        std::clamp(args.value("height", Height()), std::max(minHeight_, 30), 20000));
        if (OnResize) {
            FormEvent run = OnResize;
            run(*this);
        }
        return true;
    }
    return Control::Dispatch(type, args);
}

void Form::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(rtl_);
    p["position"] = position_ == FormPosition::Page ? "page" : position_ == FormPosition::Center ? "center" : "none";
    p["minWidth"] = minWidth_;
    p["minHeight"] = minHeight_;
    p["fixed"] = fixed_;
    p["keys"] = WantsKeys();
    p["keyPreview"] = keyPreview_;
    p["closable"] = closable_;
    p["rtl"] = rtl_;
}

void Form::CollectChanges(json& commands) {
    // Entries are in creation/change order, so a new container comes before its children.
    std::vector<Control*> work;
    // Swapping empties pending_ first, so controls queued during this pass wait for the next call.
    work.swap(pending_);
    for (Control* c : work) {
        if (c->live_) {
            // Live controls with no change are skipped.
            if (!c->dirty_) continue;
            c->dirty_ = false;
            commands.push_back({{"cmd", "update"}, {"id", c->Id()}, {"props", c->Props()}});
        } else if (c->parent_ && c->parent_->live_) {
            const auto& sib = c->parent_->Children();
            // The index is the control's place among its siblings, so a third child is sent as 2.
            // A control whose parent is not live yet sends nothing in this pass.
            int index = int(std::find(sib.begin(), sib.end(), c) - sib.begin());
            commands.push_back(
                {{"cmd", "create"}, {"parent", c->parent_->Id()}, {"index", index}, {"node", c->Node()}});
            // Marked live so that its later changes go out as updates.
            c->MarkLive(true);
        }
    }
}

}  // namespace web
