/*
 * TxBiStrings keeps Arabic/English item pairs in a vector, finds ids by a linear scan and re-sorts
 * by id after each Add. Failed lookups report through ShowErrorAndAbort, and GetItem picks the
 * language from the current session on every call. Tx11Strings holds a named list of text lines.
 */
#include "complib/T11_BiStrings.h"

#include <algorithm>

#include "complib/T11_Msg.h"
#include "platform/web/Session.h"

int TxBiStrings::IndexOf(int id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].ID == id) return static_cast<int>(i);
    // -1 tells the callers that the id is absent.
    return -1;
}

void TxBiStrings::SortById() {
    // Keeps the vector in id order, so index-based GetBilingualItem walks items by ascending id.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TxBilingualItem& a, const TxBilingualItem& b) { return a.ID < b.ID; });
}

void TxBiStrings::Add(int id, const std::string& strArabic, const std::string& strEnglish,
                      TxBiStrReplaceActions action) {
    int index = IndexOf(id);
    if (index < 0) {
        items_.push_back({id, strArabic, strEnglish});
    } else {
        switch (action) {
            case RaNothing: items_[index] = {id, strArabic, strEnglish}; break;
            case RaAbort: return;
            case RaError: ShowErrorAndAbort("TxBiStrings.Add\r\nItem ID already exists.");
            case RaConfirm:
                if (!SelectYes("TxBiStrings.Add\r\nItem ID already exists. Do you want to replace existing item?",
                               false))
                    return;
                items_[index] = {id, strArabic, strEnglish};
                break;
            case RaNewID: {
                // Starts at 0, so when all existing ids are negative the new id is 1; with ids {3,
                // 7}, re-adding 3 stores under 8.
                int greatest = 0;
                for (const auto& item : items_) greatest = std::max(greatest, item.ID);
                items_.push_back({greatest + 1, strArabic, strEnglish});
                break;
            }
        }
    }
    SortById();
}

void TxBiStrings::Delete(int id) {
    int index = IndexOf(id);
    if (index < 0) ShowErrorAndAbort("Item (" + std::to_string(id) + ") does not exist.");
    // Erasing keeps the remaining order, so no re-sort is needed.
    items_.erase(items_.begin() + index);
}

void TxBiStrings::Assign(const TxBiStrings* source) {
    if (!source) ShowErrorAndAbort("TxBiStrings.Assign: Incompatible source.");
    // Copied before Clear, so assigning an object to itself keeps its items.
    const std::vector<TxBilingualItem> copy = source->items_;
    Clear();
    // Re-adding with RaNothing sorts again after each item.
    for (const auto& item : copy) Add(item.ID, item.StrArabic, item.StrEnglish, RaNothing);
}

TxBilingualItem TxBiStrings::GetBilingualItem(int index) const {
    if (index < 0 || index >= Count()) ShowErrorAndAbort("TxBiStrings.GetBilingualItem: item index out of range.");
    return items_[index];
}

std::string TxBiStrings::GetItem(int id) const {
    int index = IndexOf(id);
    if (index < 0) ShowErrorAndAbort("The item (" + std::to_string(id) + ") does not exist.");
    return web::SessionRightToLeft() ? items_[index].StrArabic : items_[index].StrEnglish;
}

std::string Tx11Strings::Text() const {
    std::string text;
    // The last line also gets "\n"; an empty list gives "".
    for (const auto& line : strings_) text += line + "\n";
    return text;
}

std::string Tx11Strings::GetString(int index) const {
    if (index < 0 || index >= static_cast<int>(strings_.size()))
        ShowErrorAndAbort(name_ + ".GetString: Index out of range.");
    return strings_[index];
}
