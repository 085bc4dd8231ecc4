/*
 * Menu items fire OnClick for a client "menu" or "click" event, after closing every popup menu
 * among their ancestors. Popup menus queue a popup command on their form's session when there is
 * one. They record whether they were shown at a point or beside a control, and ShownItself uses
 * that to decide whether their items are reachable.
 */
#include "platform/web/Menus.h"

#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {

MenuItem::MenuItem(Control* parent, std::string name, BiText caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}

bool MenuItem::Dispatch(const std::string& type, const json& args) {
    if (type != "menu" && type != "click") return Control::Dispatch(type, args);
    // Closing happens before the handler runs, so a handler that pops the menu up again at a point
    // leaves it open.
    for (Control* c = Parent(); c; c = c->Parent())
        if (auto* menu = dynamic_cast<PopupMenu*>(c)) menu->Closed();
    return Fire(OnClick);
}

void MenuItem::WriteEvents(json& events) const {
    if (OnClick) events.push_back("menu");
}

void MenuItem::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    if (!shortcut_.empty()) p["shortcut"] = shortcut_;
    if (!glyph_.empty()) p["glyph"] = glyph_;
    if (checked_) p["checked"] = true;
}

void PopupMenu::Popup(int x, int y) {
    openAtPoint_ = true;
    if (OwnerForm() && OwnerForm()->GetSession())
        OwnerForm()->GetSession()->Queue({{"cmd", "popup"}, {"menu", Id()}, {"x", x}, {"y", y}});
}

void PopupMenu::PopupAt(const Control& beside) {
    popper_ = beside.Id();
    openAtPoint_ = false;
    if (OwnerForm() && OwnerForm()->GetSession())
        OwnerForm()->GetSession()->Queue({{"cmd", "popup"}, {"menu", Id()}, {"at", beside.Id()}});
}

bool PopupMenu::ShownItself() const {
    if (!Visible()) return false;
    // A menu with no popper that was never shown at a point is as reachable as its own visibility
    // allows.
    if (openAtPoint_ || !popper_) return true;
    const Control* popper = OwnerForm() ? OwnerForm()->FindById(popper_) : nullptr;
    // The popper gone (a tile of a reloaded floor plan): nothing shows the menu any more.
    return popper && popper->EffectivelyVisible() && popper->EffectivelyEnabled();
}

}  // namespace web
