// Pointer events of every control: mouse down, move and up with the button and the position
// inside the control, hover and leave, and dragging on a grid with the final position.
#include "platform/web/Control.h"
#include "platform/web/Form.h"

namespace web {
namespace {

MouseEvent MouseOf(const json& a) {
    MouseEvent m;
    m.button = a.value("button", 0);
    m.x = a.value("x", 0);
    m.y = a.value("y", 0);
    m.shift = a.value("shift", false);
    m.ctrl = a.value("ctrl", false);
    m.alt = a.value("alt", false);
    return m;
}

}  // namespace

void Control::WritePointer(json& p, json& events) const {
    const PointerHandlers& h = PointerEvents();
    if (h.OnMouseDown) events.push_back("mousedown");
    if (h.OnMouseMove) events.push_back("mousemove");
    if (h.OnMouseUp) events.push_back("mouseup");
    if (h.OnMouseEnter) events.push_back("mouseenter");
    if (h.OnMouseLeave) events.push_back("mouseleave");
    // A control that takes presses always carries its grid, so that a drag turned off (0)
    // reaches a page that had it on.
    if (dragGrid_ > 0 || h.OnMouseDown || h.OnEndDrag) p["dragGrid"] = dragGrid_;
}

bool Control::DispatchPointer(const std::string& type, const json& args) {
    // Handlers are copied before they run: one may free this control (a tile taken off the
    // plan), and with it the handlers themselves.
    auto fire = [&](MouseEventHandler handler) {
        if (handler) handler(*this, MouseOf(args));
        return true;
    };
    const PointerHandlers& h = PointerEvents();
    if (type == "mousedown") return fire(h.OnMouseDown);
    if (type == "mousemove") return fire(h.OnMouseMove);
    if (type == "mouseup") {
        MouseEventHandler up = h.OnMouseUp;
        // A drag's release carries where the control was dropped.
        if (dragGrid_ > 0 && args.contains("left") && args.contains("top")) {
            int left = args.value("left", left_), top = args.value("top", top_);
            SetLeft(left);
            SetTop(top);
            if (DragEndHandler end = h.OnEndDrag) {
                Form* form = OwnerForm();
                uint64_t id = Id();
                end(*this, left, top);
                if (form && form->FindById(id) != this) return true;  // the drop took it away
            }
        }
        return fire(up);
    }
    if (type == "mouseenter") return Fire(h.OnMouseEnter);
    if (type == "mouseleave") return Fire(h.OnMouseLeave);
    return false;
}

}  // namespace web
