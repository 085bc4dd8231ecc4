#include "platform/web/ShownName.h"

#include <climits>
#include <cstdlib>

#include "platform/db/DbError.h"
#include "platform/web/DBControls.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

namespace web {
namespace {

// How far above a control a label over it may end, in pixels.
constexpr int kAboveReach = 30;

std::string WithoutColon(std::string s) {
    const char* kSpace = " \t\u00a0";
    std::size_t end = s.find_last_not_of(kSpace);
    s.erase(end == std::string::npos ? 0 : end + 1);
    while (!s.empty() && s.back() == ':') {
        s.pop_back();
        end = s.find_last_not_of(kSpace);
        s.erase(end == std::string::npos ? 0 : end + 1);
    }
    std::size_t begin = s.find_first_not_of(kSpace);
    return begin == std::string::npos ? std::string() : s.substr(begin);
}

BiText Cleaned(const BiText& t) { return {WithoutColon(t.en), WithoutColon(t.ar)}; }

// A label that names what is beside it (a field's value shown as a label names nothing).
const Label* NamingLabel(const Control* c) {
    const auto* l = dynamic_cast<const Label*>(c);
    if (!l || dynamic_cast<const DBText*>(c) || !l->Visible() || WithoutColon(l->Caption().en).empty()) return nullptr;
    return l;
}

}  // namespace

BiText ShownName(const Control& c) {
    if (const auto* box = dynamic_cast<const CheckBox*>(&c); box && !WithoutColon(box->Caption().en).empty())
        return Cleaned(box->Caption());
    const Control* parent = c.Parent();
    if (!parent) return {};
    // Layout is in left-to-right terms (an Arabic page mirrors it): the label before a control
    // is on its left.
    const int middle = c.Top() + c.Height() / 2;
    const Label *beside = nullptr, *above = nullptr;
    int besideGap = INT_MAX, aboveGap = INT_MAX;
    for (const Control* sibling : parent->Children()) {
        const Label* l = sibling == &c ? nullptr : NamingLabel(sibling);
        if (!l) continue;
        const int right = l->Left() + l->Width(), bottom = l->Top() + l->Height();
        if (l->Left() < c.Left() && l->Top() <= middle && middle < bottom) {
            const int gap = c.Left() - right;
            if (gap >= -c.Width() / 2 && std::abs(gap) < besideGap) {
                beside = l;
                besideGap = std::abs(gap);
            }
        } else if (bottom <= c.Top() + 4 && c.Top() - bottom <= kAboveReach && l->Left() < c.Left() + c.Width() &&
                   c.Left() < right + 4 && c.Top() - bottom < aboveGap) {
            above = l;
            aboveGap = c.Top() - bottom;
        }
    }
    if (const Label* l = beside ? beside : above) return Cleaned(l->Caption());
    return {};
}

void NameRefusedField(std::exception& e, const BiText& name) {
    if (auto* refused = dynamic_cast<db::ValueRefused*>(&e)) refused->NameField(name.en, name.ar);
}

void NameRefusedField(std::exception& e, const Control& c) {
    if (dynamic_cast<db::ValueRefused*>(&e)) NameRefusedField(e, ShownName(c));
}

}  // namespace web
