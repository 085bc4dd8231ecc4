/*
 * Web forms of the library's bilingual controls. The label writes its fonts and decorations into
 * its JSON properties, taking the font of the control's current direction. The data-aware label
 * binds to the field named for the current direction and re-reads its display text on data events.
 * The edits take fixed widths, filter typed characters and check typed numbers. The form
 * controller switches its form's direction and bilingual caption, and calls OnLangChange when the
 * form is the session's active one.
 */
#include "complib/T11_Controls.h"

#include <cstdio>
#include <cstdlib>

#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "platform/os/Text.h"
#include "platform/web/Session.h"

namespace {

const char* StyleName(TxTextStyle s) {
    switch (s) {
        case TxTextStyle::Tx3D: return "3d";
        case TxTextStyle::TxShadow: return "shadow";
        // Anything other than 3D or shadow, including TxNormal, is "normal".
        default: return "normal";
    }
}

// Unset members (empty name or colour, zero size, false flags) are left out of the object.
web::json FontJson(const web::Font& f) {
    web::json j = web::json::object();
    if (!f.name.empty()) j["name"] = f.name;
    if (f.size) j["size"] = f.size;
    if (f.bold) j["bold"] = true;
    if (f.italic) j["italic"] = true;
    if (!f.color.empty()) j["color"] = f.color;
    return j;
}

// Tahoma 8 point in navy, as the library's labels are made.
const web::Font kLabelFont{.name = "Tahoma", .size = 11, .bold = false, .italic = false, .color = "#000080"};

// The whole trimmed text must parse; integers must also fit in 32 bits. E.g. " 7 " passes and
// "12a" fails; strtoll saturates on overflow, which the range test then rejects.
bool WholeText(const std::string& text, bool integer) {
    std::string t = os::Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    if (integer) {
        long long v = std::strtoll(t.c_str(), &end, 10);
        return *end == 0 && v >= -2147483648LL && v <= 2147483647LL;
    }
    // Accepts anything strtod reads in full, such as "1e3".
    std::strtod(t.c_str(), &end);
    return *end == 0;
}

}  // namespace

std::string WinColorToCss(int color) {
    char buf[8];
    // Red is the lowest byte, so 255 becomes "#ff0000".
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
    return buf;
}

// ---- labels

Tx11CustomLabel::Tx11CustomLabel(web::Control* parent, std::string name) : web::Label(parent, std::move(name)) {
    // Keeps the position and sets the default 101 × 21 size.
    SetBounds(Left(), Top(), 101, 21);
    SetColor(WinColorToCss(13168890));
    SetVerticalCenter(true);
    SetAlignment(web::TextAlign::Center);
    fontA_ = fontE_ = kLabelFont;
}

void Tx11CustomLabel::SetFonts(web::Font arabic, web::Font english) {
    fontA_ = std::move(arabic);
    fontE_ = std::move(english);
    Changed();
}

void Tx11CustomLabel::WriteProps(web::json& p) const {
    web::Label::WriteProps(p);
    // The font is picked at serialisation, so a direction change shows the other font.
    p["font"] = FontJson(RightToLeft() ? fontA_ : fontE_);
    p["textStyle"] = StyleName(style_);
    p["shade"] = WinColorToCss(shade_);
    p["shadowPos"] = shadowPos_;
    p["rect"] = rect_;
    p["rectColor"] = WinColorToCss(rectColor_);
}

Tx11dbText::Tx11dbText(web::Control* parent, std::string name)
    : Tx11CustomLabel(parent, std::move(name)), link_([this](db::DataEvent e, db::Field*) {
          // Every data event except UpdateRecord re-reads the field.
          if (e != db::DataEvent::UpdateRecord) Refresh();
      }) {
    SetAutoSize(false);
}

void Tx11dbText::Set_DataField_a(std::string name) {
    fieldA_ = std::move(name);
    Bind();
}

void Tx11dbText::Set_DataField_e(std::string name) {
    fieldE_ = std::move(name);
    Bind();
}

void Tx11dbText::Bind() {
    const std::string& name = RightToLeft() ? fieldA_ : fieldE_;
    // A blank name keeps the current binding, and an unchanged name avoids rebinding; only the
    // current direction's name is used.
    if (!IsBlank(name) && name != link_.FieldName()) link_.SetFieldName(name);
}

void Tx11dbText::Refresh() {
    db::Field* f = link_.Field();
    // With no field bound, the caption is empty.
    SetCaption(f ? f->displayText() : std::string());
}

// ---- edits

int FixedEditWidth(int fixedSize) { return fixedSize >= 1 && fixedSize <= 6 ? 101 + (fixedSize - 1) * 104 : 0; }

Tx11Edit::Tx11Edit(web::Control* parent, std::string name) : web::Edit(parent, std::move(name)) {
    Set_FixedSize(1);
    SetEnabledColors();
}

void Tx11Edit::Set_FixedSize(int n) {
    // Width changes only for sizes 1 to 6, e.g. 3 gives 309; the height is always 21.
    if (int w = FixedEditWidth(n)) SetWidth(w);
    SetHeight(21);
}

void Tx11Edit::Set_DataEntry(TxDataEntry d) {
    entry_ = d;
    // DeAnything clears the filter. The filter limits only characters, so "1-2" gets through to
    // ApplyValue's check.
    SetCharFilter(d == TxDataEntry::DeInteger ? "0123456789-" : d == TxDataEntry::DeFloat ? "0123456789-." : "");
}

void Tx11Edit::SetEnabledState(bool enabled) {
    SetEnabled(enabled);
    SetEnabledColors();
}

void Tx11Edit::SetEnabledColors() { SetColor(WinColorToCss(Enabled() ? colorEnabled_ : colorDisabled_)); }

// Invalid or empty text gives 0.
int Tx11Edit::AsInteger() const { return WholeText(Text(), true) ? std::atoi(os::Trim(Text()).c_str()) : 0; }

double Tx11Edit::AsFloat() const {
    return WholeText(Text(), false) ? std::strtod(os::Trim(Text()).c_str(), nullptr) : 0;
}

bool Tx11Edit::IsEmpty() const { return IsBlank(Text()); }

void Tx11Edit::SetAsFloat(double v) {
    char buf[64];
    // Up to 15 significant digits without trailing zeros, e.g. 2.5 gives "2.5".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    SetText(buf);
}

void Tx11Edit::ApplyValue(const web::json& value) {
    web::Edit::ApplyValue(value);
    // The base has already stored the value, so refused text stays in the edit; blank text is
    // always accepted.
    if (entry_ == TxDataEntry::DeAnything || IsBlank(Text())) return;
    if (!WholeText(Text(), entry_ == TxDataEntry::DeInteger)) {
        ShowError(IncorrectNumberMessage());
        SetFocus();
    }
}

Tx11dbEdit::Tx11dbEdit(web::Control* parent, std::string name) : web::DBEdit(parent, std::move(name)) {
    Set_FixedSize(1);
    SetColor(WinColorToCss(16777215));
}

void Tx11dbEdit::Set_FixedSize(int n) {
    if (int w = FixedEditWidth(n)) SetWidth(w);
    SetHeight(21);
}

// ---- form controller

Tx11Form::Tx11Form(web::Form* owner, std::string name) : web::Control(owner, std::move(name)) {
    if (owner->ComponentsOf<Tx11Form>().size() > 1)
        ShowErrorAndAbort("Only one TxForm class is allowed for each form.");
    (owner->IsRightToLeft() ? Caption_a : Caption_e) = owner->Caption().Pick(owner->IsRightToLeft());
}

bool Tx11Form::Language() const { return OwnerForm() && OwnerForm()->IsRightToLeft(); }

void Tx11Form::SetLanguage(bool rightToLeft) {
    web::Form* form = OwnerForm();
    // No form, a locked controller or the language already in force: nothing happens.
    if (!form || LangLocked || rightToLeft == Language()) return;
    form->SetRightToLeft(rightToLeft);
    // Passed as the {English, Arabic} pair.
    form->SetCaption({Caption_e, Caption_a});
    web::Session* s = form->GetSession();
    // OnLangChange fires only when this form is its session's active form.
    if (OnLangChange && s && s->ActiveForm() == form) OnLangChange(*this);
}
