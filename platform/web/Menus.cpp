#include "platform/web/Menus.h"

#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {

MenuItem::MenuItem(Control* parent, std::string name, BiText caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}

bool MenuItem::Dispatch(const std::string& type, const json& args) {
    return type == "menu" || type == "click" ? Fire(OnClick) : Control::Dispatch(type, args);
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
    if (OwnerForm() && OwnerForm()->GetSession())
        OwnerForm()->GetSession()->Queue({{"cmd", "popup"}, {"menu", Id()}, {"x", x}, {"y", y}});
}

void PopupMenu::PopupAt(const Control& beside) {
    if (OwnerForm() && OwnerForm()->GetSession())
        OwnerForm()->GetSession()->Queue({{"cmd", "popup"}, {"menu", Id()}, {"at", beside.Id()}});
}

}  // namespace web
