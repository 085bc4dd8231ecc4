#pragma once
// Push buttons and tool (speed) buttons with an optional glyph image.
#include "platform/web/Control.h"

namespace web {

class Button : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "button"; }

    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    const std::string& Glyph() const { return glyph_; }
    void SetGlyph(std::string url) { Set(glyph_, std::move(url)); }
    // Clicking sets the form's modal result (a modal form then closes).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    // Enter clicks the default button, Escape the cancel button.
    bool IsDefault() const { return default_; }
    void SetDefault(bool v) { Set(default_, v); }
    bool IsCancel() const { return cancel_; }
    void SetCancel(bool v) { Set(cancel_, v); }

    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    BiText caption_;
    std::string glyph_;
    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
};

// A flat tool button; it may stay down (a toggle within its group).
class SpeedButton : public Button {
public:
    using Button::Button;
    const char* Kind() const override { return "speedbutton"; }
    bool Down() const { return down_; }
    void SetDown(bool v) { Set(down_, v); }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { Set(flat_, v); }

protected:
    void WriteProps(json& p) const override;

private:
    bool down_ = false;
    bool flat_ = true;
};

}  // namespace web
