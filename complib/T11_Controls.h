#pragma once
// The library's bilingual controls as web controls: the label with decorative text styles
// and its data-aware form (`Tx11dbText`, the one with instances: the cash forms' framed
// labels), the number-filtering edit and its data-aware form, and the form controller that
// switches a form between Arabic and English. Desktop-only behaviour (window placement in
// the ini file, textures, keyboard layouts, dragging the window by a label) has no web
// counterpart and is left out.
#include <functional>
#include <string>

#include "complib/T11_BiStrings.h"
#include "platform/web/DBControls.h"
#include "platform/web/Form.h"

// A Windows colour value (blue × 65536 + green × 256 + red) as a CSS colour.
std::string WinColorToCss(int color);

enum class TxTextStyle { TxNormal, Tx3D, TxShadow };

class Tx11CustomLabel : public web::Label {
public:
    Tx11CustomLabel(web::Control* parent, std::string name);
    const char* Kind() const override { return "bilabel"; }

    std::string _Caption_a() const { return Caption().ar; }
    std::string _Caption_e() const { return Caption().en; }
    void Set_Caption_a(std::string t) { SetCaption({Caption().en, std::move(t)}); }
    void Set_Caption_e(std::string t) { SetCaption({std::move(t), Caption().ar}); }
    // The font of each language (the Arabic one in a right-to-left form).
    void SetFonts(web::Font arabic, web::Font english);

    void Set_TextStyle(TxTextStyle s) { Set(style_, s); }
    void Set_TextShade(int color) { Set(shade_, color); }
    void Set_TextShadowPos(int px) { Set(shadowPos_, px); }
    void Set_Rectangle(bool v) { Set(rect_, v); }
    void Set_RectColor(int color) { Set(rectColor_, color); }

protected:
    void WriteProps(web::json& p) const override;

private:
    web::Font fontA_, fontE_;
    TxTextStyle style_ = TxTextStyle::TxNormal;
    int shade_ = 8421504;
    int shadowPos_ = 1;
    bool rect_ = false;
    int rectColor_ = 0;
};

// Shows the display text of a field: `_DataField_a` in a right-to-left form, `_DataField_e`
// otherwise (a blank name keeps the other binding).
class Tx11dbText : public Tx11CustomLabel {
public:
    Tx11dbText(web::Control* parent, std::string name);
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void Set_DataField_a(std::string name);
    void Set_DataField_e(std::string name);
    const std::string& DataField() const { return link_.FieldName(); }
    db::Field* Field() const { return link_.Field(); }

private:
    void Bind();
    void Refresh();
    web::DataLink link_;
    std::string fieldA_, fieldE_;
};

enum class TxDataEntry { DeAnything, DeInteger, DeFloat };

// Widths of `_FixedSize` 1 to 6; any other value leaves the width free.
int FixedEditWidth(int fixedSize);

class Tx11Edit : public web::Edit {
public:
    Tx11Edit(web::Control* parent, std::string name);
    void Set_FixedSize(int n);
    void Set_DataEntry(TxDataEntry d);
    TxDataEntry _DataEntry() const { return entry_; }
    void Set_ColorEnabled(int c) {
        colorEnabled_ = c;
        SetEnabledColors();
    }
    void Set_ColorDisabled(int c) {
        colorDisabled_ = c;
        SetEnabledColors();
    }
    void SetEnabledState(bool enabled);  // enabling also sets the colour

    // The text read with the process's formats; 0 when empty or invalid.
    int AsInteger() const;
    double AsFloat() const;
    bool IsEmpty() const;
    void SetAsInteger(int v) { SetText(std::to_string(v)); }
    void SetAsFloat(double v);

    // A typed number that is not one is refused with "Incorrect number." and the text kept.
    void ApplyValue(const web::json& value) override;

private:
    void SetEnabledColors();
    TxDataEntry entry_ = TxDataEntry::DeAnything;
    int colorEnabled_ = 16777215, colorDisabled_ = 15790320;
};

class Tx11dbEdit : public web::DBEdit {
public:
    Tx11dbEdit(web::Control* parent, std::string name);
    void Set_FixedSize(int n);
};

// The form controller: the form's captions in both languages and its language switch.
class Tx11Form : public web::Control {
public:
    // A second controller on one form is refused ("Only one TxForm class is allowed for each
    // form.") through ShowErrorAndAbort.
    Tx11Form(web::Form* owner, std::string name);
    const char* Kind() const override { return "datalink"; }

    std::string Caption_a, Caption_e;
    bool LangLocked = false;
    TxBiStrings BiStrings;
    std::function<void(Tx11Form&)> OnLangChange;

    // Right to left for Arabic. A switch to the language in force changes nothing; a locked
    // controller ignores it.
    bool Language() const;
    void SetLanguage(bool rightToLeft);
    std::string GetBiMsg(int id) const { return BiStrings.GetItem(id); }
};
