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

class PopupMenu : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "popupmenu"; }
    // At a point of the page (pixels from its top-left corner).
    void Popup(int x, int y);
    // Beside a control (below it, on the reading side).
    void PopupAt(const Control& beside);
};

}  // namespace web
