#pragma once
// Main menu (a bar across the top of its form), popup menu (shown at a point or beside a
// control) and their items. An item whose caption is "-" is a separator; an item with
// children opens a sub-menu.
#include "platform/web/Control.h"

namespace web {

class MenuItem : public Control {
public:
    MenuItem(Control* parent, std::string name, BiText caption = {});
    const char* Kind() const override { return "menuitem"; }
    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    // Shown beside the caption and handled by the client, e.g. "Alt+X", "Ctrl+F7", "F10".
    void SetShortCut(std::string s) { Set(shortcut_, std::move(s)); }
    const std::string& ShortCut() const { return shortcut_; }
    void SetChecked(bool v) { Set(checked_, v); }
    void SetGlyph(std::string url) { Set(glyph_, std::move(url)); }
    bool IsSeparator() const { return caption_.en == "-"; }

    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    BiText caption_;
    std::string shortcut_;
    std::string glyph_;
    bool checked_ = false;
};

class MainMenu : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "mainmenu"; }
};

// A popup menu's items are reachable only while the menu can be on screen: while the control
// that pops it up is reachable (visible, enabled, not covered), or, for a menu shown at a
// point, from then until one of its items is chosen. The control is the one named by
// SetPopupControl, else the one it was last popped up beside. A menu with neither, never
// popped up at a point, is reachable with its form.
class PopupMenu : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "popupmenu"; }
    // At a point of the page (pixels from its top-left corner).
    void Popup(int x, int y);
    // Beside a control (below it, on the reading side); that control pops the menu up from now on.
    void PopupAt(const Control& beside);
    // The control that pops the menu up (a menu button), known before it ever does.
    void SetPopupControl(const Control& control) { popper_ = control.Id(); }
    // An item was chosen: a menu shown at a point has closed.
    void Closed() { openAtPoint_ = false; }

protected:
    bool ShownItself() const override;

private:
    uint64_t popper_ = 0;
    bool openAtPoint_ = false;
};

}  // namespace web
