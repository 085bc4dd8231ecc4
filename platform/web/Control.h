#pragma once
// The control model: every visible or non-visual piece of a window is a Control with a
// parent (layout) and an owner (a Form or a Frame, which frees it). Property changes are
// tracked so that each reply carries only what changed since the browser last saw it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/os/Text.h"
#include "platform/web/BiText.h"

namespace web {

using json = nlohmann::json;

class Control;
class Form;
class Session;

enum class Align : std::uint8_t { None, Top, Bottom, Left, Right, Client };
enum class TextAlign { Left, Center, Right };

struct KeyEvent {
    std::string key;   // DOM key name: "F7", "Enter", "Escape", "a", "Delete"
    std::string code;  // DOM code: "KeyA", "F7"
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool handled = false;  // set by a handler to stop further processing
    bool Is(const std::string& k, bool c = false, bool s = false, bool a = false) const {
        return key == k && ctrl == c && shift == s && alt == a;
    }
    // The same, a letter in either case (Caps Lock turns Ctrl+Z into Ctrl+"Z").
    bool IsAnyCase(const std::string& k, bool c = false, bool s = false, bool a = false) const {
        return os::EqualsIgnoreCase(key, k) && ctrl == c && shift == s && alt == a;
    }
};

struct Font {
    bool operator==(const Font&) const = default;
    std::string name;
    int size = 0;  // pixels; 0 = the theme's
    bool bold = false;
    bool italic = false;
    std::string color;  // CSS colour; empty = the theme's
};

// A pointer event: the button (0 left, 1 middle, 2 right) and the position relative to the
// control's top-left corner.
struct MouseEvent {
    int button = 0;
    int x = 0;
    int y = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

using NotifyEvent = std::function<void(Control& sender)>;
using MouseEventHandler = std::function<void(Control& sender, const MouseEvent& e)>;
// A drag released at this position (the control's new Left and Top).
using DragEndHandler = std::function<void(Control& sender, int left, int top)>;
using KeyHandler = std::function<void(Control& sender, KeyEvent& key)>;
using MouseHandler = std::function<void(Control& sender, int x, int y)>;

// An event handler of a control: one pointer until a handler is set, as most controls
// (the hundreds of tiles of a floor plan) have none of most events. Set, test and call it
// as the std::function it holds. A handler many controls run alike (every tile of a plan) is
// shared: the slot points at it and does not own it.
template <class F>
class HandlerSlot {
public:
    HandlerSlot() = default;
    HandlerSlot(const HandlerSlot& o) { CopyFrom(o); }
    HandlerSlot& operator=(const HandlerSlot& o) {
        if (this != &o) {
            Reset();
            CopyFrom(o);
        }
        return *this;
    }
    ~HandlerSlot() { Reset(); }
    template <class G>
    requires(!std::is_same_v<std::decay_t<G>, HandlerSlot> && std::is_constructible_v<F, G>) HandlerSlot& operator=(
        G&& g) {
        F f(std::forward<G>(g));
        Reset();
        if (f) bits_ = reinterpret_cast<std::uintptr_t>(new F(std::move(f)));
        return *this;
    }
    // Runs Shared, which must outlive this slot (its control), without a copy of its own.
    void Share(const F& Shared) {
        Reset();
        if (Shared) bits_ = reinterpret_cast<std::uintptr_t>(&Shared) | kShared;
    }
    explicit operator bool() const { return bits_ != 0; }
    operator const F&() const { return bits_ ? *Get() : Empty(); }
    template <class... A>
    auto operator()(A&&... a) const {
        return static_cast<const F&>(*this)(std::forward<A>(a)...);
    }

private:
    static constexpr std::uintptr_t kShared = 1;
    static_assert(alignof(F) > 1);
    static const F& Empty() {
        static const F none;
        return none;
    }
    const F* Get() const { return reinterpret_cast<const F*>(bits_ & ~kShared); }
    void Reset() {
        if (bits_ && !(bits_ & kShared)) delete Get();
        bits_ = 0;
    }
    void CopyFrom(const HandlerSlot& o) {
        if (!o.bits_) return;
        bits_ = (o.bits_ & kShared) ? o.bits_ : reinterpret_cast<std::uintptr_t>(new F(*o.Get()));
    }
    std::uintptr_t bits_ = 0;
};

// Pointer events (Pointer.cpp): moves are sent while no other event is in flight. Dragging
// with the left button moves the control in the browser on its drag grid; the new position
// comes with the release (OnEndDrag, then OnMouseUp).
struct PointerHandlers {
    HandlerSlot<MouseEventHandler> OnMouseDown, OnMouseMove, OnMouseUp;
    HandlerSlot<NotifyEvent> OnMouseEnter, OnMouseLeave;
    HandlerSlot<DragEndHandler> OnEndDrag;
};

// Holds and frees components (Form, Frame). Components are freed newest first.
class ComponentOwner {
public:
    virtual ~ComponentOwner() = default;
    const std::vector<Control*>& Components() const { return components_; }
    Control* FindComponent(const std::string& name) const;  // ignores letter case
    template <class T>
    std::vector<T*> ComponentsOf() const {
        std::vector<T*> out;
        for (Control* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    virtual Form* OwnerForm() = 0;

protected:
    void FreeComponents();

private:
    friend class Control;
    std::vector<Control*> components_;
};

class Control {
public:
    // parent: the container this control is laid out in (null only for a form).
    // owner: who frees it; by default the form or frame the parent belongs to.
    Control(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual const char* Kind() const = 0;

    uint64_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    Control* Parent() const { return parent_; }
    const std::vector<Control*>& Children() const;
    ComponentOwner* Owner() const { return owner_; }
    Form* OwnerForm() const { return form_; }
    bool RightToLeft() const;  // the form's language direction

    // Geometry and layout.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { Set(left_, v); }
    void SetTop(int v) { Set(top_, v); }
    void SetWidth(int v) { Set(width_, v); }
    void SetHeight(int v) { Set(height_, v); }
    Align GetAlign() const { return align_; }
    void SetAlign(Align a) { Set(align_, a); }

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { Set(visible_, v); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { Set(enabled_, v); }
    // Enabled here and in every container above (a disabled panel disables its contents).
    // A control that discards a refused text counts as enabled while the text stands.
    bool EffectivelyEnabled() const;
    // Shown here and in every container above, a hidden tab's sheet counting as hidden.
    bool EffectivelyVisible() const;

    const BiText& Hint() const { return LooksOrNone().hint; }
    void SetHint(BiText t) { SetLook(&Looks::hint, std::move(t)); }
    // A hint that names the data field the control stands for (forms bind edits by their
    // hint): kept for the binding, never shown as a tip.
    void SetBindingHint(BiText t) {
        SetHint(std::move(t));
        SetLook(&Looks::hintBinds, true);
    }
    bool HintBinds() const { return LooksOrNone().hintBinds; }
    const Font& GetFont() const { return LooksOrNone().font; }
    void SetFont(Font f);
    const std::string& Color() const { return LooksOrNone().color; }
    void SetColor(std::string css) { SetLook(&Looks::color, std::move(css)); }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { Set(tabOrder_, static_cast<std::int16_t>(std::clamp(v, -1, 32767))); }
    void SetFocus();

    // Events every control may have.
    HandlerSlot<NotifyEvent> OnClick;
    HandlerSlot<NotifyEvent> OnDblClick;
    HandlerSlot<KeyHandler> OnKeyDown;
    // Pointer events, which most controls do not take: kept apart, made when first set.
    PointerHandlers& Pointer();
    const PointerHandlers& PointerEvents() const;
    // Runs Shared's handlers, which must outlive this control, as its own (every tile of a
    // plan alike); Pointer() then makes a copy of its own.
    void SharePointer(const PointerHandlers& Shared);
    // Dragging with the left button moves the control in the browser on a grid of this many
    // pixels (1 = free); the new position comes with the release. 0 = not draggable.
    int DragGrid() const { return dragGrid_; }
    void SetDragGrid(int px) { Set(dragGrid_, static_cast<std::int16_t>(std::clamp(px, 0, 32767))); }

    // Protocol side.
    json Node() const;                             // this control with its whole subtree
    json Props() const;                            // current props
    virtual void ApplyValue(const json& value) {}  // a value the browser reports
    // Runs a browser event on this control; false when the control has no such event.
    virtual bool Dispatch(const std::string& type, const json& args);

    bool Live() const { return live_; }
    // An event of this control that did not run (its window holds a refused input, or the
    // control is hidden, disabled or covered): the browser is shown the control as the server
    // has it.
    virtual void NotRun(const std::string& type, const json& args) { Changed(); }
    // Whether this event types again the text the control refused (see Form::RefuseInput).
    virtual bool TakesCorrection(const std::string& type, const json& args) const { return type == "change"; }
    // True when Enter belongs to the control itself (a memo) rather than the default button.
    virtual bool WantsReturn() const { return false; }
    // Forms and frames own the components made inside them.
    virtual ComponentOwner* AsOwner() { return nullptr; }

protected:
    // Whether this control itself is shown (a tab sheet also needs its tab).
    virtual bool ShownItself() const { return visible_; }
    // Takes the control out of the browser (one destroy command for the whole subtree) and
    // out of pending updates. Forms and frames call it first in their destructors.
    void Detach();
    virtual void WriteProps(json& p) const {}
    virtual void WriteEvents(json& events) const {}
    // Marks the control as changed so the next reply updates it in the browser.
    void Changed();
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        Changed();
    }
    void RemoveChild(Control* c);
    void WritePointer(json& p, json& events) const;
    bool DispatchPointer(const std::string& type, const json& args);
    // A size the browser already shows (the user resized a window): no update goes back.
    void TakeBrowserSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Runs a handler when one is set; an event the control knows counts as handled.
    // The handler is copied first: it may free this control (and so itself) while it runs.
    bool Fire(const NotifyEvent& handler) {
        if (handler) {
            NotifyEvent run = handler;
            run(*this);
        }
        return true;
    }

private:
    friend class Form;
    friend class Session;
    friend class ComponentOwner;
    void MarkLive(bool live);
    // Enabled itself, as the browser is told (see EffectivelyEnabled).
    bool EnabledNow() const;

    uint64_t id_;
    std::string name_;
    Control* parent_ = nullptr;
    ComponentOwner* owner_ = nullptr;
    Form* form_ = nullptr;
    // Made with the first child: most controls (every tile of a floor plan) have none.
    std::unique_ptr<std::vector<Control*>> children_;

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // Hint, font and colour, which most controls leave as they are: kept apart, made when
    // one is first set.
    struct Looks {
        BiText hint;
        bool hintBinds = false;
        Font font;
        std::string color;
    };
    std::unique_ptr<Looks> looks_;
    const Looks& LooksOrNone() const;
    // The pointer handlers: null, owned, or shared (the lowest bit set).
    std::uintptr_t pointer_ = 0;
    static constexpr std::uintptr_t kSharedPointer = 1;
    void DropPointer();
    template <class T>
    void SetLook(T Looks::*field, T value) {
        if (LooksOrNone().*field == value) return;
        if (!looks_) looks_ = std::make_unique<Looks>();
        looks_.get()->*field = std::move(value);
        Changed();
    }
    // The small fields together, so that a control (thousands of tiles in a session) packs tight.
    std::int16_t tabOrder_ = -1;
    std::int16_t dragGrid_ = 0;
    Align align_ = Align::None;
    bool visible_ = true;
    bool enabled_ = true;
    bool detached_ = false;
    bool live_ = false;   // the browser has this control
    bool dirty_ = false;  // changed since the browser got it

public:
    int Tag = 0;  // free for the form's own use
};

const char* AlignName(Align a);

}  // namespace web
