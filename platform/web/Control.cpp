/*
 * Implements the control tree and how it reaches the browser. A new control joins its owner's
 * component list, its parent's child list and its form's registry, and if its parent is already
 * live the form is told to send it. Setters call Changed, which puts a live control on the form's
 * pending list once until the next send. Props and Node build the JSON the browser is sent.
 * Destruction goes in reverse: one destroy notice for the subtree, then the children newest first,
 * then removal from the parent, the owner and the form.
 */
#include "platform/web/Control.h"

#include <strings.h>

#include <algorithm>
#include <atomic>

#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {
namespace {
// One process-wide atomic counter gives every control a distinct id even across sessions on
// different threads; it starts at 1, so no control has id 0.
std::atomic<uint64_t> g_nextId{1};
}

const char* AlignName(Align a) {
    switch (a) {
        case Align::Top: return "top";
        case Align::Bottom: return "bottom";
        case Align::Left: return "left";
        case Align::Right: return "right";
        case Align::Client: return "client";
        default: return "none";
    }
}

// A linear scan in creation order: with two components of the same name, the older one is
// returned.
Control* ComponentOwner::FindComponent(const std::string& name) const {
    for (Control* c : components_)
        if (strcasecmp(c->Name().c_str(), name.c_str()) == 0) return c;
    return nullptr;
}

// Each delete runs ~Control, which erases the control from components_, so the vector shrinks and
// the loop ends; taking back() frees the newest first.
void ComponentOwner::FreeComponents() {
    while (!components_.empty()) delete components_.back();
}

Control::Control(Control* parent, std::string name, ComponentOwner* owner)
    : id_(g_nextId++), name_(std::move(name)), parent_(parent) {
    // The default owner is the parent itself when it is a form or frame, else the parent's owner.
    // For example, a button in a panel on a form gets the form, since a panel returns null from
    // AsOwner.
    if (!owner && parent) owner = parent->AsOwner() ? parent->AsOwner() : parent->owner_;
    owner_ = owner;
    if (owner_) {
        owner_->components_.push_back(this);
        form_ = owner_->OwnerForm();
    }
    if (parent_) {
        if (!parent_->children_) parent_->children_ = std::make_unique<std::vector<Control*>>();
        parent_->children_->push_back(this);
    }
    // Only a control made under a live parent is noted pending; one made under a parent not yet
    // sent goes out inside that parent's Node.
    if (form_) {
        form_->Register(this);
        if (parent_ && parent_->live_) form_->NotePending(this);
    }
}

void Control::Detach() {
    if (detached_) return;
    detached_ = true;
    // Counted as live only if its parent is live too. MarkLive(false) clears the whole subtree, so
    // when the children are deleted later they see live_ false and send no destroy of their own:
    // the subtree costs one destroy command.
    bool wasLive = live_ && parent_ && parent_->live_;
    MarkLive(false);
    if (form_ && form_ != this) {
        form_->Unregister(this);
        if (wasLive) form_->NoteDestroyed(id_);
    }
}

Control::~Control() {
    Detach();
    while (children_ && !children_->empty()) delete children_->back();
    if (form_ && form_ != this) form_->Unregister(this);
    if (parent_) parent_->RemoveChild(this);
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Frees the handlers only if this control owns them; shared ones are left to whoever holds
    // them.
    DropPointer();
}

const std::vector<Control*>& Control::Children() const {
    static const std::vector<Control*> none;
    return children_ ? *children_ : none;
}

void Control::RemoveChild(Control* c) {
    if (children_) children_->erase(std::remove(children_->begin(), children_->end(), c), children_->end());
}

// Clearing dirty_ along with live_ means a subtree the browser has just received whole is not also
// queued as changed.
void Control::MarkLive(bool live) {
    live_ = live;
    dirty_ = false;
    for (Control* c : Children()) c->MarkLive(live);
}

bool Control::RightToLeft() const { return form_ && form_->IsRightToLeft(); }

void Control::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

void Control::SetFont(Font f) { SetLook(&Looks::font, std::move(f)); }

PointerHandlers& Control::Pointer() {
    // The first write to shared handlers copies them, so changing one control never changes the
    // others that share them.
    if (pointer_ & kSharedPointer) {
        auto own = std::make_unique<PointerHandlers>(PointerEvents());
        pointer_ = reinterpret_cast<std::uintptr_t>(own.release());
    } else if (!pointer_) {
        pointer_ = reinterpret_cast<std::uintptr_t>(new PointerHandlers);
    }
    return *reinterpret_cast<PointerHandlers*>(pointer_);
}

const PointerHandlers& Control::PointerEvents() const {
    static const PointerHandlers none;
    return pointer_ ? *reinterpret_cast<const PointerHandlers*>(pointer_ & ~kSharedPointer) : none;
}

void Control::SharePointer(const PointerHandlers& Shared) {
    // PointerHandlers is aligned to more than one byte, so a real address always has its lowest
    // bit clear, leaving that bit free as the shared mark.
    static_assert(alignof(PointerHandlers) > 1);
    DropPointer();
    pointer_ = reinterpret_cast<std::uintptr_t>(&Shared) | kSharedPointer;
}

void Control::DropPointer() {
    if (pointer_ && !(pointer_ & kSharedPointer)) delete reinterpret_cast<PointerHandlers*>(pointer_);
    pointer_ = 0;
}

const Control::Looks& Control::LooksOrNone() const {
    static const Looks none;
    return looks_ ? *looks_ : none;
}

// The form can report a disabled control as enabled while it holds a refused text.
bool Control::EnabledNow() const { return enabled_ || (form_ && form_->EnabledOverRefusal(*this)); }

bool Control::EffectivelyEnabled() const {
    if (!EnabledNow()) return false;
    // The containers above are checked by their own enabled_ flag only, not by EnabledNow.
    for (const Control* c = parent_; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->ShownItself()) return false;
    return true;
}

void Control::SetFocus() {
    if (form_ && form_->GetSession()) form_->GetSession()->Queue({{"cmd", "focus"}, {"id", id_}});
}

void Control::Changed() {
    // dirty_ keeps a control from being noted twice between sends. A control that is not live
    // notes nothing, because Node will carry its current props.
    if (live_ && !dirty_ && form_) {
        dirty_ = true;
        form_->NotePending(this);
    }
}

json Control::Props() const {
    json p = json::object();
    p["left"] = left_;
    p["top"] = top_;
    p["width"] = width_;
    p["height"] = height_;
    p["align"] = AlignName(align_);
    p["visible"] = visible_;
    p["enabled"] = EnabledNow();
    const Looks& looks = LooksOrNone();
    const Font& font = looks.font;
    // A binding hint goes out empty, so the browser never shows the field name as a tip.
    p["hint"] = looks.hintBinds ? std::string() : looks.hint.Pick(RightToLeft());
    if (!looks.color.empty()) p["color"] = looks.color;
    // The font object is sent only when the font differs from the default, and only fields that
    // differ: a bold font sends {"bold":true}.
    if (!(font == Font{})) {
        json f = json::object();
        if (!font.name.empty()) f["name"] = font.name;
        if (font.size) f["size"] = font.size;
        if (font.bold) f["bold"] = true;
        if (font.italic) f["italic"] = true;
        if (!font.color.empty()) f["color"] = font.color;
        p["font"] = f;
    }
    if (tabOrder_ >= 0) p["tabIndex"] = tabOrder_;
    json events = json::array();
    if (OnClick) events.push_back("click");
    if (OnDblClick) events.push_back("dblclick");
    if (OnKeyDown) events.push_back("key");
    // Subclass hooks run last, so WriteProps can overwrite base keys; DBLookupComboBox replaces
    // "enabled" this way.
    WritePointer(p, events);
    WriteEvents(events);
    p["events"] = events;
    WriteProps(p);
    return p;
}

json Control::Node() const {
    json n = {{"id", id_}, {"kind", Kind()}, {"name", name_}, {"props", Props()}};
    json kids = json::array();
    for (const Control* c : Children()) kids.push_back(c->Node());
    n["children"] = std::move(kids);
    return n;
}

// click and dblclick always count as handled, even with no handler set; any other type falls to
// DispatchPointer.
bool Control::Dispatch(const std::string& type, const json& args) {
    if (type == "click") return Fire(OnClick);
    if (type == "dblclick") return Fire(OnDblClick);
    return DispatchPointer(type, args);
}

}  // namespace web
