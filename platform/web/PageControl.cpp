/*
 * Keeps a page control's active sheet consistent with its children: a sheet built while none is
 * active becomes active, and an active sheet that is destroyed clears the pointer. Hiding the
 * active tab moves activity to the first visible sheet, or to none. The client reports its chosen
 * tab to ApplyValue as a sheet id, and the props carry back the active sheet's id, or 0 for none.
 */
#include "platform/web/PageControl.h"

namespace web {

std::vector<TabSheet*> PageControl::Pages() const {
    std::vector<TabSheet*> out;
    for (Control* c : Children())
        if (auto* t = dynamic_cast<TabSheet*>(c)) out.push_back(t);
    return out;
}

void PageControl::SetActivePage(TabSheet* page) { Set(active_, page); }

int PageControl::ActivePageIndex() const {
    auto pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == active_) return int(i);
    return -1;
}

void PageControl::ApplyValue(const json& value) {
    if (!value.is_number_integer()) return;
    // An id is taken only for a sheet whose tab is visible and that is enabled; an unknown or
    // unfit id leaves the active page as it is.
    for (TabSheet* t : Pages())
        if (t->Id() == value.get<uint64_t>() && t->TabVisible() && t->Enabled()) active_ = t;
}

bool PageControl::Dispatch(const std::string& type, const json& args) {
    return type == "tab" ? Fire(OnChange) : Control::Dispatch(type, args);
}

void PageControl::WriteEvents(json& events) const {
    if (OnChange) events.push_back("tab");
}

void PageControl::WriteProps(json& p) const { p["active"] = active_ ? active_->Id() : 0; }

TabSheet::TabSheet(PageControl* parent, std::string name, BiText caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {
    if (!parent->active_) parent->SetActivePage(this);
}

TabSheet::~TabSheet() {
    if (auto* pc = dynamic_cast<PageControl*>(Parent()); pc && pc->active_ == this) pc->active_ = nullptr;
}

void TabSheet::SetTabVisible(bool v) {
    Set(tabVisible_, v);
    auto* pc = static_cast<PageControl*>(Parent());
    if (!v && pc->ActivePage() == this) {
        for (TabSheet* t : pc->Pages())
            if (t->TabVisible()) {
                pc->SetActivePage(t);
                return;
            }
        pc->SetActivePage(nullptr);
    }
}

void TabSheet::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    p["tabVisible"] = tabVisible_;
}

}  // namespace web
