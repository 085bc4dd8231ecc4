/*
 * A page control holds its tab sheets as children and keeps a pointer to the active one.
 * TabSheet's constructor, destructor and SetTabVisible update that pointer directly through
 * friendship. OnChange fires when the client sends a "tab" event.
 */
#pragma once
// Tabbed pages. Tabs can be hidden by code (rights decide which pages a user sees).
#include "platform/web/Control.h"

namespace web {

class TabSheet;

class PageControl : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "pagecontrol"; }
    std::vector<TabSheet*> Pages() const;
    TabSheet* ActivePage() const { return active_; }
    void SetActivePage(TabSheet* page);
    int ActivePageIndex() const;

    NotifyEvent OnChange;  // the user chose another tab

    void ApplyValue(const json& value) override;
    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    friend class TabSheet;
    // Null when no sheet is active; the active sheet's destructor clears it, so it does not dangle
    // after that sheet goes.
    TabSheet* active_ = nullptr;
};

class TabSheet : public Control {
public:
    TabSheet(PageControl* parent, std::string name, BiText caption = {});
    ~TabSheet() override;
    const char* Kind() const override { return "tabsheet"; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);

protected:
    // A sheet whose tab is hidden counts as not shown even while Visible is true.
    bool ShownItself() const override { return Visible() && tabVisible_; }
    void WriteProps(json& p) const override;

private:
    BiText caption_;
    bool tabVisible_ = true;
};

}  // namespace web
