#pragma once
// Input controls: edit, memo, check box, radio group, combo box. Values typed in the
// browser arrive with the next event (ApplyValue) and are checked here again, since a
// request may come from something other than our client.
#include "platform/web/Control.h"

namespace web {

// Text as the browser reports it typed. A NUL character cannot come from typing; it is
// dropped, as it would cut an SQL statement short and no text column can hold it. The
// direction embeddings, overrides and isolates are dropped too: kept in a stored name they
// would reorder the text around it on every screen and printout that shows the name
// ("ph\u202Eenohp" reads "phphone"). The marks LRM and RLM, which order nothing but
// themselves, stay.
std::string TypedText(std::string text);

class Edit : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "edit"; }

    const std::string& Text() const { return text_; }
    void SetText(std::string t);
    // Shows this character in place of each typed one (0 = plain text).
    void SetPasswordChar(char c) { Set(passwordChar_, c); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n) { Set(maxLength_, n); }  // in characters; 0 = no limit
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { Set(readOnly_, v); }
    // Only these characters can be typed (empty = any).
    void SetCharFilter(std::string allowed) { Set(charFilter_, std::move(allowed)); }
    void SetAlignment(TextAlign a) { Set(alignment_, a); }
    void SetEmptyText(BiText t) { Set(emptyText_, std::move(t)); }

    NotifyEvent OnChange;

    void ApplyValue(const json& value) override;
    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;
    std::string Clean(std::string text) const;  // filter and length limit applied

    std::string text_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    std::string charFilter_;

private:
    char passwordChar_ = 0;
    TextAlign alignment_ = TextAlign::Left;
    BiText emptyText_;
};

class Memo : public Edit {
public:
    using Edit::Edit;
    const char* Kind() const override { return "memo"; }
    void SetWordWrap(bool v) { Set(wordWrap_, v); }
    bool WantsReturn() const override { return true; }

protected:
    void WriteProps(json& p) const override;

private:
    bool wordWrap_ = true;
};

class CheckBox : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "checkbox"; }
    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { Set(checked_, v); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { Set(readOnly_, v); }
    // OnClick runs when the user toggles the box.

    void ApplyValue(const json& value) override;

protected:
    void WriteProps(json& p) const override;

private:
    BiText caption_;
    bool checked_ = false;
    bool readOnly_ = false;
};

// Shared by the radio group and the combo box: a list of items and the chosen one.
class ItemList : public Control {
public:
    using Control::Control;
    const std::vector<BiText>& Items() const { return items_; }
    void SetItems(std::vector<BiText> items);
    void AddItem(BiText item);
    void ClearItems();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    // The chosen item's text in the form's language ("" when none).
    std::string SelectedText() const;

    NotifyEvent OnChange;

    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;
    int ClampIndex(const json& v) const;

    std::vector<BiText> items_;
    int itemIndex_ = -1;
};

class RadioGroup : public ItemList {
public:
    using ItemList::ItemList;
    const char* Kind() const override { return "radiogroup"; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    void SetColumns(int n) { Set(columns_, n); }
    void ApplyValue(const json& value) override;

protected:
    void WriteProps(json& p) const override;

private:
    BiText caption_;
    int columns_ = 1;
};

class ComboBox : public ItemList {
public:
    using ItemList::ItemList;
    const char* Kind() const override { return "combobox"; }
    // Editable: the user may type a text that is not in the list.
    void SetEditable(bool v) { Set(editable_, v); }
    // The shown text: the chosen item, or what was typed into an editable box.
    std::string Text() const;
    void SetText(std::string t);
    void ApplyValue(const json& value) override;

protected:
    void WriteProps(json& p) const override;

private:
    bool editable_ = false;
    std::string typed_;
};

}  // namespace web
