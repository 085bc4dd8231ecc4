/*
 * Data-aware controls that show and edit a dataset field. Each control holds a DataLink whose
 * callback reloads the control from the field on every data event except UpdateRecord. A value
 * from the browser reaches ApplyValue, which writes it through WriteField: the dataset enters
 * edit, the field is set, and if the write fails the control is reloaded and the exception goes on
 * up. Read-only state and the link's CanModify decide both whether the browser is offered the
 * change event and whether a value that arrives is taken.
 */
#include "platform/web/DBControls.h"

#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {
namespace {

// Nulls equal only nulls. Variant::compare may throw for mixed types; then the text forms are
// compared, so an integer 5 and a string "5" count as the same key.
bool SameKey(const db::Variant& a, const db::Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    try {
        return db::Variant::compare(a, b) == 0;
    } catch (...) {
        return a.toString() == b.toString();
    }
}

// Runs a change of the bound field; a refused one puts the control back and goes on up.
template <class Write>
void WriteField(const Control& c, const DataLink& link, Write write, const std::function<void()>& refresh) {
    // Edit comes first so the dataset is in edit state before the field is set. On any failure the
    // refresh puts the control back to the field's value, so the browser does not keep a value the
    // field refused, and the rethrow lets the caller report it.
    try {
        link.Edit();
        write(*link.Field());
    } catch (std::exception& e) {
        NameRefusedField(e, c);
        refresh();
        throw;
    } catch (...) {
        refresh();
        throw;
    }
}

}  // namespace

// Reports the error here and returns true only if a session exists and the form says this
// control's input was refused in the current event; otherwise returns false and leaves the caller
// to handle it.
bool TellRefusedInThisEvent(const Control& c, const std::exception& e) {
    const Form* form = c.OwnerForm();
    Session* s = form ? form->GetSession() : nullptr;
    if (!s || !form->RefusedInThisEvent(c)) return false;
    s->ReportError(e);
    return true;
}

DBNumberEdit::DBNumberEdit(Control* parent, std::string name, ComponentOwner* owner)
    : DBEdit(parent, std::move(name), owner) {
    SetAlignment(TextAlign::Right);
    SetCharFilter("0123456789.-");
}

// ---- check box

DBCheckBox::DBCheckBox(Control* parent, std::string name, ComponentOwner* owner)
    : CheckBox(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) {
          if (e != db::DataEvent::UpdateRecord) Refresh();
      }) {}

void DBCheckBox::Refresh() {
    db::Field* f = link_.Field();
    // No field or a null field shows unchecked. Changed marks the control even when the checked
    // state did not change, so a browser showing a different state is set back.
    SetChecked(f && !f->isNull() && f->asBoolean());
    Changed();
}

void DBCheckBox::ApplyValue(const json& value) {
    // A value that is not a boolean is ignored without an error.
    if (ReadOnly() || !link_.CanModify() || !value.is_boolean()) return;
    bool v = value.get<bool>();
    db::Field* f = link_.Field();
    // A null field is always written, even with false, so null becomes an explicit false.
    if (!f->isNull() && f->asBoolean() == v) return;
    WriteField(
        *this, link_, [v](db::Field& fld) { fld.setAsBoolean(v); }, [this] { Refresh(); });
}

void DBCheckBox::WriteProps(json& p) const {
    CheckBox::WriteProps(p);
    p["readOnly"] = ReadOnly() || !link_.CanModify();
}

// A bound box, picker or lookup sends its value as soon as it is chosen: the dataset enters
// edit state then, and the window's record buttons follow.
void DBCheckBox::WriteEvents(json& events) const {
    CheckBox::WriteEvents(events);
    if (!ReadOnly() && link_.CanModify()) events.push_back("change");
}

// ---- date and time picker

DBDateTimePicker::DBDateTimePicker(Control* parent, std::string name, ComponentOwner* owner)
    : DateTimePicker(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) {
          if (e != db::DataEvent::UpdateRecord) Refresh();
      }) {}

// An integer field holds the system's integer date or time; a date-time field the value.
void DBDateTimePicker::Refresh() {
    // No field or a null field clears both date and time to 0.
    db::Field* f = link_.Field();
    if (!f || f->isNull()) {
        SetDateInt(0);
        SetTimeInt(0);
    } else if (f->type() == db::FieldType::DateTime) {
        SetValue(f->asDateTime());
    } else if (kind_ == PickerKind::Date) {
        SetDateInt(f->asInteger());
    } else {
        SetTimeInt(f->asInteger());
    }
    Changed();
}

void DBDateTimePicker::ApplyValue(const json& value) {
    int d, t;
    if (EffectiveReadOnly() || !Parse(value, d, t)) return;
    // An unchanged pick writes nothing and leaves the dataset out of edit state.
    if (d == date_ && t == time_) return;
    date_ = d;
    time_ = t;
    // d and t are captured by value for the same reason, so the write does not read date_ or time_
    // after Edit.
    db::DateTime picked = Value();  // entering edit state shows the field's value again
    WriteField(
        *this, link_,
        [this, d, t, picked](db::Field& f) {
            if (f.type() == db::FieldType::DateTime) f.setAsDateTime(picked);
            else f.setAsInteger(kind_ == PickerKind::Date ? d : t);
        },
        [this] { Refresh(); });
}

void DBDateTimePicker::WriteEvents(json& events) const {
    DateTimePicker::WriteEvents(events);
    if (!OnChange && !EffectiveReadOnly()) events.push_back("change");
}

// ---- label

DBText::DBText(Control* parent, std::string name, ComponentOwner* owner)
    : Label(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) {
          if (e != db::DataEvent::UpdateRecord) Refresh();
      }) {
    SetAutoSize(false);
}

void DBText::Refresh() {
    db::Field* f = link_.Field();
    // With no field the caption is empty; otherwise it shows the field's display text.
    SetCaption(f ? f->displayText() : std::string());
}

// ---- lookup combo box

DBLookupComboBox::DBLookupComboBox(Control* parent, std::string name, ComponentOwner* owner)
    : ComboBox(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) {
          if (e != db::DataEvent::UpdateRecord) Select();
      }),
      list_([this](db::DataEvent e, db::Field*) {
          // The list is rebuilt only when the list dataset changes or changes state, not on record
          // moves within it.
          if (e == db::DataEvent::DataSetChange || e == db::DataEvent::StateChange) Rebuild();
      }) {}

void DBLookupComboBox::SetKeyField(std::string name) {
    keyField_ = std::move(name);
    Rebuild();
}

void DBLookupComboBox::SetListFields(std::string arabic, std::string english) {
    listAr_ = std::move(arabic);
    listEn_ = std::move(english);
    Rebuild();
}

void DBLookupComboBox::Rebuild() {
    std::vector<BiText> items;
    keys_.clear();
    db::DataSet* list = list_.DataSet();
    // Unless the list is active and all three fields exist, items and keys_ stay empty and Select
    // finds no match.
    if (list && list->active() && !keyField_.empty() && !listEn_.empty() && list->findField(keyField_) &&
        list->findField(listEn_) && list->findField(listAr_)) {
        for (int r = 0; r < list->recordCount(); ++r) {
            // keys_ runs parallel to the items: item i stands for keys_[i].
            keys_.push_back(list->valueAt(r, keyField_));
            items.push_back({list->valueAt(r, listEn_).toString(), list->valueAt(r, listAr_).toString()});
        }
    }
    SetItems(std::move(items));
    Select();
}

void DBLookupComboBox::Select() {
    db::Field* f = link_.Field();
    int index = -1;
    if (f && !f->isNull()) {
        db::Variant v = f->value();
        // The first matching key wins, and no match leaves -1: a field holding 7 with keys {3, 7,
        // 9} selects index 1.
        for (size_t i = 0; i < keys_.size() && index < 0; ++i)
            if (SameKey(keys_[i], v)) index = int(i);
    }
    SetItemIndex(index);
    Changed();
}

db::Variant DBLookupComboBox::KeyValue() const {
    // An index out of range, including -1, gives a null key.
    return itemIndex_ >= 0 && itemIndex_ < int(keys_.size()) ? keys_[itemIndex_] : db::Variant::null();
}

void DBLookupComboBox::ApplyValue(const json& value) {
    if (!link_.CanModify()) return;
    // The index may come bare or as an object's "index"; a missing one reads as -1, and a negative
    // or unchanged index writes nothing.
    int index = ClampIndex(value.is_object() ? value.value("index", json(-1)) : value);
    if (index < 0 || index == itemIndex_) return;
    db::Variant key = keys_[index];
    WriteField(
        *this, link_, [&key](db::Field& f) { f.setValue(key); }, [this] { Select(); });
}

void DBLookupComboBox::WriteEvents(json& events) const {
    ComboBox::WriteEvents(events);
    if (!OnChange && link_.CanModify()) events.push_back("change");
}

void DBLookupComboBox::WriteProps(json& p) const {
    ComboBox::WriteProps(p);
    // Overrides the "enabled" ComboBox wrote: a link that cannot modify shows the box disabled.
    p["enabled"] = Enabled() && link_.CanModify();
}

// ---- form caption

DBFormCaption::DBFormCaption(Control* parent, std::string name, ComponentOwner* owner)
    : Control(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) {
          if (e != db::DataEvent::UpdateRecord) Refresh();
      }) {}

void DBFormCaption::SetPrefix(BiText prefix) {
    prefix_ = std::move(prefix);
    Refresh();
}

void DBFormCaption::Refresh() {
    Form* form = OwnerForm();
    db::Field* f = link_.Field();
    if (!form || !f) return;
    std::string text = f->displayText();
    // Each language gets its prefix plus the same display text: prefix "Order " and text "42" give
    // "Order 42". Without a form or a field nothing is set.
    form->SetCaption({prefix_.en + text, prefix_.ar + text});
}

// ---- key combo

void FillKeyItems(ComboBox& combo, const db::DataSet& rows, const std::string& keyField, const std::string& arabicField,
                  const std::string& englishField, bool addZero) {
    std::vector<BiText> items;
    // With addZero the "0:0" item comes first, so item i then stands for row i-1. Items read "key:
    // name"; the selection is cleared afterwards.
    if (addZero) items.push_back(BiText("0:0"));
    for (int r = 0; r < rows.recordCount(); ++r) {
        std::string key = rows.valueAt(r, keyField).toString();
        items.push_back({key + ": " + rows.valueAt(r, englishField).toString(),
                         key + ": " + rows.valueAt(r, arabicField).toString()});
    }
    combo.SetItems(std::move(items));
    combo.SetItemIndex(-1);
}

}  // namespace web
