#pragma once
// TxBiStrings: the older bilingual string list of the form controller, kept sorted by id.
// Tx11Strings: a plain list of text lines given with the form (schema scripts).
#include <string>
#include <vector>

struct TxBilingualItem {
    int ID = 0;
    std::string StrArabic;
    std::string StrEnglish;
};

// What Add does when the id exists.
enum TxBiStrReplaceActions { RaNothing, RaAbort, RaError, RaConfirm, RaNewID };

class TxBiStrings {
public:
    int Count() const { return static_cast<int>(items_.size()); }

    // New ids are added; for an existing id: RaNothing overwrites, RaAbort keeps the old
    // item, RaError shows an error and aborts, RaConfirm asks (default No) and overwrites
    // on Yes, RaNewID keeps the old item and stores the texts under the greatest id + 1.
    void Add(int id, const std::string& strArabic, const std::string& strEnglish, TxBiStrReplaceActions action);
    void Delete(int id);  // a missing id shows an error and aborts
    void Clear() { items_.clear(); }
    void Assign(const TxBiStrings* source);  // nullptr: error and abort
    TxBilingualItem GetBilingualItem(int index) const;
    // StrArabic in an Arabic session, else StrEnglish; a missing id aborts.
    std::string GetItem(int id) const;

private:
    int IndexOf(int id) const;
    void SortById();
    std::vector<TxBilingualItem> items_;
};

class Tx11Strings {
public:
    explicit Tx11Strings(std::string name, std::vector<std::string> lines = {})
        : name_(std::move(name)), strings_(std::move(lines)) {}

    const std::vector<std::string>& Strings() const { return strings_; }
    void SetStrings(const std::vector<std::string>& lines) { strings_ = lines; }
    // Every line followed by "\n".
    std::string Text() const;
    // The line at Index; outside the list shows an error and aborts.
    std::string GetString(int index) const;

private:
    std::string name_;
    std::vector<std::string> strings_;
};
