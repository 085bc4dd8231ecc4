#include "platform/web/ShownName.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/db/DbError.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

namespace web {
namespace {

// How far above a control a label over it may end, in pixels.
constexpr int kAboveReach = 30;
// The height of one line of an edit: a taller control's first line is this high.
constexpr int kLineHeight = 26;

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

// A control a user types into or chooses in, which a label beside it names.
bool TakesInput(const Control* c) {
    return dynamic_cast<const Edit*>(c) || dynamic_cast<const CheckBox*>(c) || dynamic_cast<const ItemList*>(c) ||
           dynamic_cast<const DateTimePicker*>(c) || dynamic_cast<const DBGrid*>(c);
}

// How far label l stands before control c on c's row, or -1 when it is not beside c. A label
// is beside a control when it stands before it and holds the control's middle, or, for a
// control taller than a line (a memo, a list, a grid), when its top lies within the first line.
int GapBeside(const Label& l, const Control& c) {
    if (l.Left() >= c.Left()) return -1;
    const int middle = c.Top() + c.Height() / 2, bottom = l.Top() + l.Height();
    const bool holdsMiddle = l.Top() <= middle && middle < bottom;
    const bool atFirstLine = c.Top() <= l.Top() && l.Top() < c.Top() + std::min(c.Height(), kLineHeight);
    if (!holdsMiddle && !atFirstLine) return -1;
    const int gap = c.Left() - (l.Left() + l.Width());
    return gap >= -c.Width() / 2 ? std::abs(gap) : -1;
}

// The label beside c among its siblings, the nearest one; gap receives how far it stands.
const Label* LabelBeside(const Control& c, int* gap = nullptr) {
    const Label* beside = nullptr;
    int besideGap = INT_MAX;
    for (const Control* sibling : c.Parent()->Children()) {
        const Label* l = sibling == &c ? nullptr : NamingLabel(sibling);
        if (!l) continue;
        const int g = GapBeside(*l, c);
        if (g >= 0 && g < besideGap) {
            beside = l;
            besideGap = g;
        }
    }
    if (gap) *gap = besideGap;
    return beside;
}

// Whether l names another visible control than c, standing nearer to it than `within`.
bool NamesAnother(const Label& l, const Control& c, int within) {
    for (const Control* other : c.Parent()->Children()) {
        if (other == &c || !other->Visible() || !TakesInput(other)) continue;
        int gap = 0;
        if (LabelBeside(*other, &gap) == &l && gap < within) return true;
    }
    return false;
}

}  // namespace

BiText ShownName(const Control& c) {
    if (const auto* box = dynamic_cast<const CheckBox*>(&c); box && !WithoutColon(box->Caption().en).empty())
        return Cleaned(box->Caption());
    if (!c.Parent()) return {};
    // Layout is in left-to-right terms (an Arabic page mirrors it): the label before a control
    // is on its left. A label beside the control wins over one above it; a label that another
    // control has beside it names that control, not this one.
    int gap = 0;
    if (const Label* l = LabelBeside(c, &gap); l && !NamesAnother(*l, c, gap)) return Cleaned(l->Caption());
    const Label* above = nullptr;
    int aboveGap = INT_MAX;
    for (const Control* sibling : c.Parent()->Children()) {
        const Label* l = sibling == &c ? nullptr : NamingLabel(sibling);
        if (!l) continue;
        const int right = l->Left() + l->Width(), bottom = l->Top() + l->Height();
        if (GapBeside(*l, c) < 0 && bottom <= c.Top() + 4 && c.Top() - bottom <= kAboveReach &&
            l->Left() < c.Left() + c.Width() && c.Left() < right + 4 && c.Top() - bottom < aboveGap &&
            !NamesAnother(*l, c, INT_MAX)) {
            above = l;
            aboveGap = c.Top() - bottom;
        }
    }
    if (above) return Cleaned(above->Caption());
    return {};
}

void NameRefusedField(std::exception& e, const BiText& name) {
    if (auto* refused = dynamic_cast<db::ValueRefused*>(&e)) refused->NameField(name.en, name.ar);
}

void NameRefusedField(std::exception& e, const Control& c) {
    if (dynamic_cast<db::ValueRefused*>(&e)) NameRefusedField(e, ShownName(c));
}

}  // namespace web
