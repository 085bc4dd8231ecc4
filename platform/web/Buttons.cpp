#include "platform/web/Buttons.h"

#include "platform/web/Form.h"

namespace web {

bool Button::Dispatch(const std::string& type, const json& args) {
    if (type != "click") return Control::Dispatch(type, args);
    if (OnClick) OnClick(*this);
    if (modalResult_ != mrNone && OwnerForm()) OwnerForm()->SetModalResult(modalResult_);
    return true;
}

void Button::WriteEvents(json& events) const {
    if (modalResult_ != mrNone && !OnClick) events.push_back("click");
}

void Button::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    if (!glyph_.empty()) p["glyph"] = glyph_;
    if (default_) p["default"] = true;
    if (cancel_) p["cancel"] = true;
}

void SpeedButton::WriteProps(json& p) const {
    Button::WriteProps(p);
    p["down"] = down_;
    p["flat"] = flat_;
}

}  // namespace web
