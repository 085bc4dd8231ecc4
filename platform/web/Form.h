#pragma once
// A window of a session. A form owns the components made in its constructor (in order),
// shows itself modeless or modal, closes with an action and a modal result, and tracks the
// controls whose state the browser must learn on the next reply.
#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_map>

#include "platform/web/Control.h"

namespace web {

enum class CloseAction { None, Hide, Free };
enum class FormPosition { Designed, Center, Page };

// Classic modal results.
enum ModalResultCode { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class Form;
using ModalCallback = std::function<void(Form& sender, int modalResult)>;
using FormEvent = std::function<void(Form& sender)>;
using CloseEvent = std::function<void(Form& sender, CloseAction& action)>;

class Form : public Control, public ComponentOwner {
public:
    explicit Form(std::string name);
    ~Form() override;

    const char* Kind() const override { return "form"; }
    Form* OwnerForm() override { return this; }
    ComponentOwner* AsOwner() override { return this; }
    Session* GetSession() const { return session_; }

    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    FormPosition Position() const { return position_; }
    void SetPosition(FormPosition p) { Set(position_, p); }
    void SetMinSize(int width, int height);
    bool Fixed() const { return fixed_; }
    void SetFixed(bool v) { Set(fixed_, v); }  // the user cannot resize the window
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { Set(keyPreview_, v); }
    bool CloseOnEscape() const { return closeOnEscape_; }
    void SetCloseOnEscape(bool v) { Set(closeOnEscape_, v); }
    bool Closable() const { return closable_; }
    void SetClosable(bool v) { Set(closable_, v); }  // shows the close box
    void SetRightToLeft(bool rtl);
    bool IsRightToLeft() const { return rtl_; }
    // A form made anew for each use is freed when it closes.
    bool FreeOnClose() const { return freeOnClose_; }
    void SetFreeOnClose(bool v) { freeOnClose_ = v; }

    bool Showing() const { return shown_; }
    bool Modal() const { return modal_; }
    bool Creating() const { return creating_; }
    void Show();
    void ShowModal(ModalCallback callback = nullptr);
    // Closes the window (OnClose may refuse); a modal callback gets the modal result.
    void Close();
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal form.
    void SetModalResult(int r);
    void BringToFront();

    FormEvent OnCreate;
    FormEvent OnShow;
    FormEvent OnActivate;
    FormEvent OnResize;  // the browser's viewport changed (page forms) or the user resized the window
    CloseEvent OnClose;
    // Runs once OnClose let the window go, before it is taken away or freed and before its
    // modal callback runs. A Close called meanwhile (by an event this step fires) does nothing.
    FormEvent OnClosing;
    bool Closing() const { return closing_; }

    // Finds any control of this form (its frames' controls included) by protocol id.
    Control* FindById(uint64_t id) const;
    // Finds a component owned directly by the form by name, ignoring case.
    Control* FindComponentByName(const std::string& name) const { return FindComponent(name); }

    // Handles Enter and Escape after the key handlers left them: Enter clicks the default
    // button, Escape clicks the cancel button or closes the form when it closes on Escape.
    void DefaultKey(Control* target, KeyEvent& key);
    bool Dispatch(const std::string& type, const json& args) override;

    // Protocol side, used by the session.
    void CollectChanges(json& commands);

    // A typed text a control of this window refused (a text that is no amount): the text
    // stays, shown as refused, and the window's actions do not run while it does (they would
    // post the value kept before it); see Session::Dispatch. Typing it again, or the record
    // shown anew by a later event (a cancel), ends the refusal. Message is the refusal's text.
    void RefuseInput(Control& c, std::string message);
    // The same for a value a data field refused: told again in the words of the box that
    // the failure itself shows.
    void RefuseInput(Control& c, const std::exception& e);
    void AcceptInput(Control& c);
    bool InputRefused(const Control& c) const;
    // True while the event that refused c runs: the window showing its record again then
    // keeps the text typed.
    bool RefusedInThisEvent(const Control& c) const;
    // The controls that discard what was typed (cancel, close) work while a text is refused,
    // and so do Escape and the keys this filter names. Such a control can be pressed then
    // even where the window disabled it (a Cancel waiting for a record to be edited): the
    // key that discards works too, and a finger has no key.
    void WorksOverRefusal(Control* c) {
        if (std::find(overRefusal_.begin(), overRefusal_.end(), c) == overRefusal_.end()) overRefusal_.push_back(c);
    }
    bool EnabledOverRefusal(const Control& c) const;
    std::function<bool(const KeyEvent&)> DiscardKey;

    // What a box of this window says of an action whose commit may have stored it (the
    // connection lost while the server answered it): that it may be stored, and how to see
    // what is, in this window's own terms. Empty: the general text.
    const BiText& MaybeStoredText() const { return maybeStored_; }
    void SetMaybeStoredText(BiText t) { maybeStored_ = std::move(t); }

protected:
    void WriteProps(json& p) const override;

private:
    friend class Control;
    friend class Session;
    void Register(Control* c) { index_[c->Id()] = c; }
    void Unregister(Control* c);
    void NotePending(Control* c) { pending_.push_back(c); }
    void NoteDestroyed(uint64_t id);
    void Open(bool modal, ModalCallback cb);
    // Runs the leave handlers of the shown controls that have one.
    void PointerLeaves();
    bool WantsKeys() const;

    Session* session_ = nullptr;
    BiText caption_;
    FormPosition position_ = FormPosition::Center;
    int minWidth_ = 0, minHeight_ = 0;
    bool fixed_ = false;
    bool keyPreview_ = false;
    bool closeOnEscape_ = false;
    bool closable_ = true;
    bool rtl_ = false;
    bool freeOnClose_ = false;

    bool creating_ = false;
    bool closeRequested_ = false;  // Close() while being created: the next Show does nothing
    bool closing_ = false;         // OnClosing runs
    bool shown_ = false;
    bool modal_ = false;
    bool destroying_ = false;
    int modalResult_ = 0;
    ModalCallback modalCallback_;

    std::unordered_map<uint64_t, Control*> index_;
    std::vector<Control*> pending_;

    struct Refusal {
        Control* control;
        std::string message;
        int64_t seq;     // the request that refused it
        uint64_t event;  // the session's event that refused it
    };
    std::vector<Refusal> refusals_;
    std::vector<Control*> overRefusal_;
    BiText maybeStored_;
    const Refusal* HeldRefusal() const { return refusals_.empty() ? nullptr : &refusals_.front(); }
    bool WorksOverRefusal(const Control& target, const std::string& type, const json& args) const;
    // Removes c's refusal; the discarding controls are shown anew when the last one ends.
    bool DropRefusal(const Control* c);
};

}  // namespace web
