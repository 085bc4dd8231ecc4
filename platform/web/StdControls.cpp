/*
 * Writes each display control's settings into the props sent to the browser, one key per setting,
 * with captions picked for the form's direction.
 */
#include "platform/web/StdControls.h"

namespace web {

const char* TextAlignName(TextAlign a) {
    switch (a) {
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
        // Any value other than Center or Right is written as "left".
        default: return "left";
    }
}

void Label::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    p["alignment"] = TextAlignName(alignment_);
    p["wordWrap"] = wordWrap_;
    p["autoSize"] = autoSize_;
    p["vcenter"] = vcenter_;
}

void Panel::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    p["border"] = border_;
    p["alignment"] = TextAlignName(alignment_);
    p["mirror"] = mirror_;
    // An unstyled panel sends no styleClass key at all.
    if (!styleClass_.empty()) p["styleClass"] = styleClass_;
}

void Image::WriteProps(json& p) const {
    p["url"] = url_;
    p["stretch"] = stretch_;
    p["proportional"] = proportional_;
    p["center"] = center_;
}

void ProgressBar::SetRange(int min, int max) {
    Set(min_, min);
    Set(max_, max);
}

void ProgressBar::WriteProps(json& p) const {
    p["min"] = min_;
    p["max"] = max_;
    p["position"] = position_;
}

void HtmlFrame::WriteProps(json& p) const { p["html"] = html_; }

void UrlFrame::WriteProps(json& p) const { p["url"] = url_; }

}  // namespace web
