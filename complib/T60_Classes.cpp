/*
 * Keeps one form's numbered table of Arabic/English text pairs in a vector searched linearly by
 * id. LoadDefinition sorts the table, while Add, Replace and LoadFromFile keep the order they are
 * given. A lookup that misses goes through Fail, which shows an error box and throws os::EAbort.
 * SaveToFile writes the text form that LoadFromFile reads back, Base64-encoding each text when
 * Encrypt is set.
 */
#include "complib/T60_Classes.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "complib/T11_Base64.h"
#include "complib/T60_Msg.h"
#include "platform/os/Abort.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Session.h"

Tx60MsgHolder::Tx60MsgHolder(std::string ownerName, std::string name)
    : ownerName_(std::move(ownerName)), name_(std::move(name)) {}

Tx60MsgHolder::Tx60MsgHolder(std::string ownerName, std::string name, std::span<const MsgDef> definition)
    : Tx60MsgHolder(std::move(ownerName), std::move(name)) {
    LoadDefinition(definition);
}

// Null text pointers become empty strings. A repeated id is skipped, so ids {3, 1, 3} load as 3,
// 1, then sort to 1, 3 with the texts of the first 3.
void Tx60MsgHolder::LoadDefinition(std::span<const MsgDef> definition) {
    items_.clear();
    for (const auto& def : definition) {
        if (GetIndex(def.id) >= 0) continue;
        std::string a = def.arabic ? def.arabic : "", e = def.english ? def.english : "";
        // The constructor that takes a definition loads it while Encrypt is still false, so an
        // encoded definition needs Encrypt set and LoadDefinition called again.
        if (Encrypt) {
            a = Base64Decode(a);
            e = Base64Decode(e);
        }
        items_.push_back({def.id, std::move(a), std::move(e)});
    }
    SortById();
}

void Tx60MsgHolder::SortById() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const MsgHolderItemRec& x, const MsgHolderItemRec& y) { return x.Item_id < y.Item_id; });
}

void Tx60MsgHolder::Fail(const std::string& operation, const std::string& detail) const {
    ShowErrorBoxAndAbort(operation + "\r\n" + detail);
}

const MsgHolderItemRec& Tx60MsgHolder::Find(int id, const std::string& operation) const {
    int index = GetIndex(id);
    if (index < 0) Fail(operation, "Item ID (" + std::to_string(id) + ") not found.");
    return items_[index];
}

std::string Tx60MsgHolder::GetItem(int id) const {
    const auto& item = Find(id, name_ + ".GetItem");
    // Without the web flags the table answers in the language of the session.
    bool arabic = ISintraweb ? IsArabic : web::SessionRightToLeft();
    return arabic ? item.Name_a : item.Name_e;
}

std::string Tx60MsgHolder::GetStrA(int id) const { return Find(id, ownerName_ + "." + name_ + ".GetStrA").Name_a; }

std::string Tx60MsgHolder::GetStrE(int id) const { return Find(id, ownerName_ + "." + name_ + ".GetStrE").Name_e; }

// Returns the first match, so after Replace repeats an id, the later item can't be reached by id.
int Tx60MsgHolder::GetIndex(int id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Item_id == id) return static_cast<int>(i);
    return -1;
}

MsgHolderItemRec Tx60MsgHolder::GetItemRec(int index) const {
    if (index < 0 || index >= Count())
        Fail(name_ + ".GetItemRec", "Index (" + std::to_string(index) + ") out of range.");
    return items_[index];
}

void Tx60MsgHolder::Add(int id, const std::string& strA, const std::string& strE) {
    int index = GetIndex(id);
    if (index < 0) {
        items_.push_back({id, strA, strE});
        return;
    }
    // Any answer but Yes leaves the item as it was; either way it keeps its position.
    if (ConfirmBox("Item number " + std::to_string(id) + " already exists. Do you want to replace ?", false)) {
        items_[index].Name_a = strA;
        items_[index].Name_e = strE;
    }
}

void Tx60MsgHolder::Replace(int index, const MsgHolderItemRec& item) {
    if (index < 0 || index >= Count()) Fail(name_ + ".Replace", "Index (" + std::to_string(index) + ") out of range.");
    items_[index] = item;
}

void Tx60MsgHolder::Delete(int id) {
    int index = GetIndex(id);
    if (index >= 0) items_.erase(items_.begin() + index);
}

void Tx60MsgHolder::DeleteAt(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void Tx60MsgHolder::Assign(const Tx60MsgHolder* source) {
    if (!source) return;
    // The copy is taken before Clear, and the items come back through Add in source order; a
    // repeated id in the source would raise Add's replace prompt.
    const std::vector<MsgHolderItemRec> copy = source->items_;  // Assign(this) stays whole
    Clear();
    for (const auto& item : copy) Add(item.Item_id, item.Name_a, item.Name_e);
}

// Text file form: the item count; then per item its id, the Arabic text, a line
// "{$END$}", the English text and a line "{$END$}". A text may span several lines.
namespace {
const char* const kEndMarker = "{$END$}";

// Splits on '\n' only and keeps each '\r'. "3\nA\n" gives {"3", "A"} because the loop ends when
// start reaches the end, while "3\n\nA" keeps its empty middle line.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        if (nl == std::string::npos) nl = content.size();
        lines.push_back(content.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The lines up to the end marker, joined by line breaks; a last "\r" of a Windows line
// end is dropped.
std::string ReadText(const std::vector<std::string>& lines, size_t& at) {
    std::string text;
    bool first = true;
    while (true) {
        if (at >= lines.size()) throw std::runtime_error("Unexpected end of file.");
        const std::string& line = lines[at++];
        // Trimming lets a marker line that ends in '\r' still close the text.
        if (os::TrimView(line) == kEndMarker) break;
        if (!first) text += "\n";
        text += line;
        first = false;
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

int ReadNumber(const std::vector<std::string>& lines, size_t& at) {
    long long value;
    if (at >= lines.size()) throw std::runtime_error("Unexpected end of file.");
    if (!os::ParseInteger(lines[at], value))
        throw std::runtime_error("'" + lines[at] + "' is not a valid integer value.");
    ++at;
    return static_cast<int>(value);
}
}  // namespace

void Tx60MsgHolder::LoadFromFile(const std::string& fileName) {
    std::string content;
    // Fail aborts before Clear, so a missing or unreadable file leaves the current items in place.
    if (!std::filesystem::exists(fileName) || !os::ReadWholeFile(fileName, content))
        Fail(name_ + ".LoadFromFile", "File not found.");
    try {
        Clear();
        std::vector<std::string> lines = SplitLines(content);
        // An empty file gives an empty table, and lines after the counted items are ignored.
        if (lines.empty()) return;
        size_t at = 0;
        int count = ReadNumber(lines, at);
        for (int i = 0; i < count; ++i) {
            int id = ReadNumber(lines, at);
            std::string a = ReadText(lines, at);
            std::string e = ReadText(lines, at);
            if (Encrypt) {
                a = Base64Decode(a);
                e = Base64Decode(e);
            }
            // Add keeps the file order and asks the user about each repeated id.
            Add(id, a, e);
        }
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        ShowErrorBox(web::UserErrorText(ex, name_ + ".LoadFromFile: "));
    }
}

void Tx60MsgHolder::SaveToFile(const std::string& fileName) const {
    std::string out;
    // An empty table writes an empty file, which loads back as an empty table.
    if (!items_.empty()) {
        out = std::to_string(items_.size()) + "\n";
        for (const auto& item : items_) {
            out += std::to_string(item.Item_id) + "\n";
            // ReadText takes off the line break before each marker again, so a multi-line text
            // comes back with the same lines.
            out += (Encrypt ? Base64Encode(item.Name_a) : item.Name_a) + "\n" + kEndMarker + "\n";
            out += (Encrypt ? Base64Encode(item.Name_e) : item.Name_e) + "\n" + kEndMarker + "\n";
        }
    }
    try {
        // A write failure is only shown, not thrown, so callers can't tell that saving failed.
        os::WriteFileAtomically(fileName, out);
    } catch (const std::exception& ex) {
        ShowErrorBox(web::UserErrorText(ex, name_ + ".SaveToFile: "));
    }
}
