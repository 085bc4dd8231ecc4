/*
 * Implements the input controls' server side. A value the browser reports arrives through
 * ApplyValue, is turned into text by ValueText and TypedText and, for an edit, cut to its
 * character filter and length by Clean; WriteProps and WriteEvents write each control's state and
 * handled events back as JSON. Edit asks its owner form about refused input both when its text is
 * set and when its props are written. ItemList keeps the items and a chosen index that it holds at
 * -1 whenever the index would fall outside the items; RadioGroup and ComboBox build on it.
 */
#include "platform/web/Inputs.h"

#include <algorithm>

#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace web {
namespace {

// Splits UTF-8 text into its characters (each a small string); invalid bytes stay single.
std::vector<std::string> Utf8Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx
        // four; a stray continuation byte counts as one. Following bytes are not checked, so
        // "\xC3A" becomes one two-byte piece.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence running past the end is cut to its lead byte, so the loop always advances and
        // substr never comes up short.
        if (i + n > s.size()) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Text as the browser reports it.
std::string ValueText(const json& v) {
    if (v.is_string()) return TypedText(v.get<std::string>());
    // Integers go through to_string, so 5 is "5"; other numbers use dump. Bool, null, arrays and
    // objects give empty text.
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return v.dump();
    return {};
}

// Arabic-Indic and Eastern Arabic-Indic digits (U+0660-0669, U+06F0-06F9) and the Arabic
// decimal separator (U+066B) as the plain characters of a number: an Arabic keyboard types
// these into a number edit.
std::string PlainDigit(const std::string& ch) {
    // Each of these characters is two bytes in UTF-8; for example U+0663 is D9 A3, which gives '0'
    // + 3 = '3'.
    if (ch.size() != 2) return ch;
    unsigned char a = ch[0], b = ch[1];
    if (a == 0xD9 && b >= 0xA0 && b <= 0xA9) return std::string(1, char('0' + (b - 0xA0)));
    if (a == 0xDB && b >= 0xB0 && b <= 0xB9) return std::string(1, char('0' + (b - 0xB0)));
    if (a == 0xD9 && b == 0xAB) return ".";
    return ch;
}

}  // namespace

std::string TypedText(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    // U+202A-U+202E (embeddings, overrides, their end) and U+2066-U+2069 (isolates): E2 80 AA-AE, E2 81 A6-A9.
    auto directionControl = [&](size_t i) {
        // Fewer than three bytes left from i means no control can start there.
        if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2) return false;
        const auto b = static_cast<unsigned char>(text[i + 1]), c = static_cast<unsigned char>(text[i + 2]);
        return (b == 0x80 && c >= 0xAA && c <= 0xAE) || (b == 0x81 && c >= 0xA6 && c <= 0xA9);
    };
    // Compacts in place: out never passes i, so each byte is read before its slot is overwritten.
    // For example "a", E2 80 AE, "b" becomes "ab".
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        if (directionControl(i)) {
            i += 3;
            continue;
        }
        text[out++] = text[i++];
    }
    text.resize(out);
    return text;
}

std::string Edit::Clean(std::string text) const {
    // With neither a filter nor a limit, the text passes unchanged.
    if (charFilter_.empty() && maxLength_ <= 0) return text;
    auto allowed = Utf8Chars(charFilter_);
    auto isAllowed = [&](const std::string& ch) {
        return std::find(allowed.begin(), allowed.end(), ch) != allowed.end();
    };
    std::string out;
    int count = 0;
    for (auto ch : Utf8Chars(text)) {
        // A character outside the filter is first mapped to its plain digit, so a filter of
        // "0123456789" still takes Arabic-Indic digits and stores them as ASCII. It is dropped
        // only if the mapped character is refused too.
        if (!charFilter_.empty() && !isAllowed(ch)) ch = PlainDigit(ch);
        if (!charFilter_.empty() && !isAllowed(ch)) continue;
        // Only kept characters count toward the limit; for example maxLength 3 and a digit filter
        // turn "a1b2c3d4" into "123".
        if (maxLength_ > 0 && count >= maxLength_) break;
        out += ch;
        ++count;
    }
    return out;
}

void Edit::SetText(std::string t) {
    // While the form holds this edit's input as refused, a text set in the same event is ignored;
    // in a later event the refusal is cleared first.
    if (Form* f = OwnerForm(); f && f->InputRefused(*this)) {
        if (f->RefusedInThisEvent(*this)) return;  // the refused text stays in view
        f->AcceptInput(*this);
    }
    Set(text_, std::move(t));
}

void Edit::ApplyValue(const json& value) {
    // A read-only edit ignores the browser's value entirely.
    if (readOnly_) return;
    // The filter and the limit are applied again here, so a request that bypasses the client still
    // cannot store a longer or refused text.
    text_ = Clean(ValueText(value));
}

bool Edit::Dispatch(const std::string& type, const json& args) {
    if (type != "change") return Control::Dispatch(type, args);
    // The text typed again is judged anew.
    if (Form* f = OwnerForm()) f->AcceptInput(*this);
    return Fire(OnChange);
}

void Edit::WriteEvents(json& events) const {
    if (OnChange) events.push_back("change");
}

void Edit::WriteProps(json& p) const {
    p["text"] = text_;
    if (passwordChar_) p["password"] = true;
    if (maxLength_ > 0) p["maxLength"] = maxLength_;
    p["readOnly"] = readOnly_;
    const Form* f = OwnerForm();
    // Asked of the form on every write, so the mark follows the form's current judgement.
    p["refused"] = f && f->InputRefused(*this);
    if (!charFilter_.empty()) p["charFilter"] = charFilter_;
    p["alignment"] = TextAlignName(alignment_);
    if (!emptyText_.en.empty()) p["emptyText"] = emptyText_.Pick(RightToLeft());
}

void Memo::WriteProps(json& p) const {
    Edit::WriteProps(p);
    p["wordWrap"] = wordWrap_;
}

void CheckBox::ApplyValue(const json& value) {
    if (!readOnly_ && value.is_boolean()) checked_ = value.get<bool>();
}

void CheckBox::WriteProps(json& p) const {
    p["caption"] = caption_.Pick(RightToLeft());
    p["checked"] = checked_;
    p["readOnly"] = readOnly_;
}

void ItemList::SetItems(std::vector<BiText> items) {
    items_ = std::move(items);
    // The choice is kept only while it still names an item; a list shorter than the index clears
    // it.
    if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
    Changed();
}

void ItemList::AddItem(BiText item) {
    items_.push_back(std::move(item));
    Changed();
}

void ItemList::ClearItems() {
    items_.clear();
    itemIndex_ = -1;
    Changed();
}

void ItemList::SetItemIndex(int i) { Set(itemIndex_, i >= 0 && i < int(items_.size()) ? i : -1); }

std::string ItemList::SelectedText() const {
    return itemIndex_ >= 0 ? items_[itemIndex_].Pick(RightToLeft()) : std::string();
}

// Anything but an in-range integer gives -1; for example 3 with three items gives -1.
int ItemList::ClampIndex(const json& v) const {
    if (!v.is_number_integer()) return -1;
    long long i = v.get<long long>();
    return i >= 0 && i < (long long)items_.size() ? int(i) : -1;
}

bool ItemList::Dispatch(const std::string& type, const json& args) {
    return type == "change" ? Fire(OnChange) : Control::Dispatch(type, args);
}

void ItemList::WriteEvents(json& events) const {
    if (OnChange) events.push_back("change");
}

void ItemList::WriteProps(json& p) const {
    json items = json::array();
    for (const auto& it : items_) items.push_back(it.Pick(RightToLeft()));
    p["items"] = std::move(items);
    p["itemIndex"] = itemIndex_;
}

void RadioGroup::ApplyValue(const json& value) { itemIndex_ = ClampIndex(value); }

void RadioGroup::WriteProps(json& p) const {
    ItemList::WriteProps(p);
    p["caption"] = caption_.Pick(RightToLeft());
    p["columns"] = columns_;
}

std::string ComboBox::Text() const {
    if (itemIndex_ >= 0) return SelectedText();
    return editable_ ? typed_ : std::string();
}

void ComboBox::SetText(std::string t) {
    // Text equal to an item in the form's language selects that item. Otherwise the choice is
    // cleared, and the text is kept only in an editable box.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Pick(RightToLeft()) == t) {
            SetItemIndex(int(i));
            return;
        }
    SetItemIndex(-1);
    if (editable_) Set(typed_, std::move(t));
}

void ComboBox::ApplyValue(const json& value) {
    if (value.is_object()) {
        // The object form carries "index" and "text"; a missing index means none, and text is
        // taken only by an editable box.
        itemIndex_ = ClampIndex(value.value("index", json(-1)));
        if (editable_) typed_ = ValueText(value.value("text", json("")));
    } else {
        itemIndex_ = ClampIndex(value);
    }
}

void ComboBox::WriteProps(json& p) const {
    ItemList::WriteProps(p);
    p["editable"] = editable_;
    p["text"] = Text();
}

}  // namespace web
