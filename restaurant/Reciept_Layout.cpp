#include "restaurant/Reciept_Layout.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "platform/report/Template.h"

namespace {

// Nearest integer, halves to even (the default floating-point rounding mode).
int R(double x) { return static_cast<int>(std::nearbyint(x)); }

struct Place {
    int left;
    int width;
};

// The memo rules: names and where they go for a usable width W. The columns of the item
// rows, from the left: totals 3/16 of the width, quantities 2/16, prices 3/16, names the rest.
// mFirm, mfTax/mfhTax and mfNet/mfhNet are lines of this system's own receipts; they follow
// the rows they stand among, so they never stick out of a narrower paper.
struct MemoRule {
    std::initializer_list<std::string_view> names;
    Place (*place)(int W);
};

const MemoRule kMemoRules[] = {
    {{"mHeader1", "mHeader2", "mHeader3"},
     [](int W) {
         return Place{R(W / 3.0) + 10, 2 * R(W / 3.0)};
     }},
    {{"mFooter1", "mFooter2", "mFooter3", "mBill", "mtable", "mCust", "mFirm"},
     [](int W) {
         return Place{10, W};
     }},
    {{"mfdate"},
     [](int W) {
         return Place{10, R(W / 2.0)};
     }},
    {{"mfhTotal", "mfhCredit", "mfTime", "mfhTax", "mfhNet"},
     [](int W) {
         return Place{R(W / 2.0) + 10, W - R(W / 2.0)};
     }},
    {{"mfCasher"},
     [](int W) {
         return Place{10, R(2.0 * W / 3)};
     }},
    {{"mfhCasher"},
     [](int W) {
         return Place{R(2.0 * W / 3) + 10, W - R(2.0 * W / 3)};
     }},
    {{"mfDue", "mfDISC", "mhTotal", "mTotal", "mDisc"},
     [](int W) {
         return Place{10, R(3.0 * W / 16)};
     }},
    {{"MfhdISC", "mfhDue", "mhQty", "mQty"},
     [](int W) {
         return Place{R(3.0 * W / 16) + 10, R(2.0 * W / 16)};
     }},
    {{"mfCredit", "mfTotal", "mhPrice", "mPrice", "mfTax", "mfNet"},
     [](int W) {
         return Place{R(3.0 * W / 16) + R(2.0 * W / 16) + 10, R(3.0 * W / 16)};
     }},
    {{"mhItem", "mItem", "mhDisc"},
     [](int W) {
         const int used = R(3.0 * W / 16) + R(2.0 * W / 16) + R(3.0 * W / 16);
         return Place{used + 10, W - used};
     }},
};

// The address line of the order receipt ("mAddr" in this system's own template).
const MemoRule kOrderMemoRule = {{"mAdress", "mAddr"}, [](int W) { return Place{10, W}; }};

bool Matches(const MemoRule& Rule, std::string_view Name) {
    for (std::string_view n : Rule.names)
        if (report::SameName(n, Name)) return true;
    return false;
}

void Move(report::Node& Object, Place p) { Object.SetBounds(p.left, Object.top(), p.width, Object.height()); }

bool LaidOutBand(std::string_view ClassName) {
    return ClassName == report::kMasterData || ClassName == report::kHeader || ClassName == report::kFooter ||
           ClassName == report::kPageHeader || ClassName == report::kReportSummary;
}

}  // namespace

int ReceiptUsableWidth(int WidthMm) { return R(96 * 0.039370078740157480314 * WidthMm) - 20; }

bool LayoutReceiptObject(report::Node& Object, int W, bool OrderReceipt) {
    if (Object.className() == "Picture") {
        Move(Object, {10, R(W / 3.0)});
        return true;
    }
    if (Object.className() == "Line") {
        Move(Object, {10, W});
        return true;
    }
    if (Object.className() != "Memo") return false;
    const std::string name = Object.name();
    for (const MemoRule& rule : kMemoRules)
        if (Matches(rule, name)) {
            Move(Object, rule.place(W));
            return true;
        }
    if (OrderReceipt && Matches(kOrderMemoRule, name)) {
        Move(Object, kOrderMemoRule.place(W));
        return true;
    }
    return false;
}

void ApplyReceiptLayoutTo(report::Template& Layout, int WidthMm, bool OrderReceipt,
                          const std::function<void(const std::string&)>& Trace) {
    const std::vector<report::Node*> pages = Layout.Pages();
    if (pages.empty()) return;
    report::Node& page = *pages.front();
    const int W = ReceiptUsableWidth(WidthMm);
    page.SetNumber("paperWidth", WidthMm);
    for (report::Node* band : Layout.Bands(page)) {
        if (!LaidOutBand(band->className())) continue;
        for (const auto& object : band->children()) {
            if (Trace) Trace(object->className() + ":" + object->name());
            LayoutReceiptObject(*object, W, OrderReceipt);
        }
    }
}
