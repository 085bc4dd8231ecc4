/*
 * Matches button names against substrings, ignoring letter case, to pick glyph files and record
 * actions. ButtonGlyphFiles runs fixed rule groups in order and collects every file that matches.
 * NormaliseRecordButtonName rewrites the "btnAdd_" style into "btn_Add_" so ParseRecordButton only
 * tests the underscore prefixes, in an order chosen by its caller. RecordButtonEnabled then maps a
 * parsed action and the dataset's mode to enabled or not.
 */
#include "core/Button_Rules.h"

#include <initializer_list>
#include <span>

#include "core/Core_Text.h"
#include "platform/os/Text.h"

namespace {

// True on the first pattern found anywhere in the name; an empty list gives false.
bool HasAny(std::string_view name, std::initializer_list<std::string_view> patterns) {
    for (auto p : patterns)
        if (ContainsTextNoCase(name, p)) return true;
    return false;
}

struct GlyphRule {
    std::initializer_list<std::string_view> patterns;
    const char* file;
};

// Rules 3 to 17 of the glyph table: each one that matches adds its file.
const GlyphRule kPlainRules[] = {
    {{"btnok", "btn_ok"}, "imgs\\OK2.bmp"},
    {{"delete", "btn_del", "btndel"}, "imgs\\Delete2.bmp"},
    {{"cancel"}, "imgs\\cancel.bmp"},
    {{"save"}, "imgs\\save.bmp"},
    {{"close"}, "imgs\\Exit.bmp"},
    {{"Exit"}, "imgs\\Exit.bmp"},
    {{"btnedit"}, "imgs\\Edit.bmp"},
    {{"btnfind", "btn_find"}, "imgs\\Search.bmp"},
    {{"btnPrint", "btn_Print"}, "imgs\\Print.bmp"},
    {{"btnRefresh", "btn_Refresh"}, "imgs\\Refresh.bmp"},
    {{"btnEMPTY", "btn_EMPTY", "btn_CLEAR", "btnCLEAR"}, "imgs\\Stop.bmp"},
    {{"btn_Select", "btnSelect"}, "imgs\\Select.bmp"},
    {{"btn_Outlay", "btnOutlay"}, "imgs\\Outlay.bmp"},
    {{"btnCollect", "btn_Collect"}, "imgs\\collect.bmp"},
    {{"btn_VisitCard", "btnVisitCard"}, "imgs\\visit.bmp"},
};

// Rule 2: the first of these, when rule 1 did not match.
const GlyphRule kFirstOfRules[] = {
    {{"btnpay"}, "imgs\\Pay.bmp"},
    {{"btn_Down"}, "imgs\\Down.bmp"},
    {{"edit"}, "imgs\\Edit.bmp"},
    {{"add"}, "imgs\\add.bmp"},
};

struct Prefix {
    RecordAction action;
    std::string_view text;
};
constexpr Prefix kAdd{RecordAction::Add, "btn_Add_"}, kEdit{RecordAction::Edit, "btn_Edit_"},
    kCancel{RecordAction::Cancel, "btn_Cancel_"}, kSave{RecordAction::Save, "btn_Save_"},
    kDelete{RecordAction::Delete, "btn_Del_"}, kFirst{RecordAction::First, "btnFirst_"},
    kPrior{RecordAction::Prior, "btnPrior_"}, kNext{RecordAction::Next, "btnNext_"},
    kLast{RecordAction::Last, "btnLast_"};
// Order decides a name that holds two prefixes: one holding both "btn_Add_" and "btn_Edit_" parses
// as Add here and as Edit in kClickOrder.
constexpr Prefix kUpdateOrder[] = {kAdd, kEdit, kCancel, kSave, kDelete, kFirst, kPrior, kNext, kLast};
constexpr Prefix kClickOrder[] = {kEdit, kAdd, kCancel, kSave, kDelete, kFirst, kPrior, kNext, kLast};

// Replaces every occurrence of From (any letter case) by To.
std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (i + from.size() <= text.size() && os::EqualsIgnoreCase(text.substr(i, from.size()), from)) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> ButtonGlyphFiles(std::string_view name, bool rtl) {
    std::vector<std::string> files;
    // A "btn_Up" name gets Up.bmp and skips rule 2, and so does a name holding "btn_Post" or
    // "btnAdditionType"; both kinds still go through the later rules.
    const bool up = ContainsTextNoCase(name, "btn_Up");
    if (up) files.push_back("imgs\\Up.bmp");
    if (!up && !HasAny(name, {"btn_Post", "btnAdditionType"})) {
        // Only the first match of rule 2 is taken, so "edit" wins over "add": "btnEditAdd" gets
        // Edit.bmp alone. The rule-3 "btnedit" pattern can add Edit.bmp a second time.
        for (const auto& r : kFirstOfRules)
            if (HasAny(name, r.patterns)) {
                files.push_back(r.file);
                break;
            }
    }
    for (const auto& r : kPlainRules)
        if (HasAny(name, r.patterns)) files.push_back(r.file);

    // Navigation arrows point the other way in a right-to-left form.
    const bool preview = ContainsTextNoCase(name, "Preview");
    if (HasAny(name, {"btnFirst", "btn_First"})) files.push_back(rtl ? "imgs\\Last.bmp" : "imgs\\First.bmp");
    // In a preview, Prior is dropped left to right and Next is dropped right to left. With rtl
    // true, Prior still pushes Next.bmp; with rtl false, Next pushes Next.bmp.
    if (HasAny(name, {"btnPrior", "btn_Prior", "btnPrev", "btn_Prev"}) && (rtl || !preview))
        files.push_back(rtl ? "imgs\\Next.bmp" : "imgs\\Prev.bmp");
    if (HasAny(name, {"btnNext", "btn_Next"}) && (!rtl || !preview))
        files.push_back(rtl ? "imgs\\Prev.bmp" : "imgs\\Next.bmp");
    if (HasAny(name, {"btnlast", "btn_Last"})) files.push_back(rtl ? "imgs\\First.bmp" : "imgs\\Last.bmp");

    if (HasAny(name, {"btnJump", "btn_Jump"})) files.push_back("imgs\\select.bmp");
    return files;
}

std::string NormaliseRecordButtonName(std::string_view name) {
    std::string n(name);
    // Each pair is applied to the whole name in turn; "BTNSAVE_Orders" becomes "btn_Save_Orders".
    for (auto [from, to] : {std::pair{"btnAdd_", "btn_Add_"},
                            {"btnSave_", "btn_Save_"},
                            {"btnEdit_", "btn_Edit_"},
                            {"btnDel_", "btn_Del_"},
                            {"btnCancel_", "btn_Cancel_"}})
        n = ReplaceAllNoCase(n, from, to);
    return n;
}

RecordButton ParseRecordButton(std::string_view name, bool forClick) {
    const std::string n = NormaliseRecordButtonName(name);
    // The dataset is the name with every occurrence of the prefix removed: "btnSave_Orders" gives
    // Save and "Orders".
    for (const Prefix& p : forClick ? std::span<const Prefix>(kClickOrder) : std::span<const Prefix>(kUpdateOrder))
        if (ContainsTextNoCase(n, p.text)) return {p.action, ReplaceAllNoCase(n, p.text, "")};
    return {};
}

// Add and Edit need Browse mode, and Save and Cancel need Edit or Insert mode. Delete and the four
// moves also need records, and None is never enabled.
bool RecordButtonEnabled(RecordAction action, DataSetMode mode, bool hasRecords) {
    const bool browsing = mode == DataSetMode::Browse;
    switch (action) {
        case RecordAction::Add:
        case RecordAction::Edit: return browsing;
        case RecordAction::Save:
        case RecordAction::Cancel: return !browsing;
        case RecordAction::Delete:
        case RecordAction::First:
        case RecordAction::Prior:
        case RecordAction::Next:
        case RecordAction::Last: return browsing && hasRecords;
        case RecordAction::None: break;
    }
    return false;
}
