#include "platform/web/Buttons.h"

#include "platform/web/Form.h"

namespace web {

bool Button::Dispatch(const std::string& type, const json& args) {
    if (type != "click") return Control::Dispatch(type, args);
    // Read before the handler runs: it may free the button. A freed form outlives the event.
    int result = modalResult_;
    Form* form = OwnerForm();
    Fire(OnClick);
    if (result != mrNone && form) form->SetModalResult(result);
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
