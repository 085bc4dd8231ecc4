#pragma once
// Data-aware controls: each shows one field of a dataset's current record and writes what
// the user changes back through the field (so integer dates, times and money show and
// parse as their field classes say). The first key typed into a bound edit or memo of a
// record being browsed puts the dataset into edit state at once (the browser sends `edit`), so
// the window's record buttons follow before the text arrives; a check box, a picker or a
// lookup combo sends its value as soon as it is chosen. A refused edit (a Before event, a
// right) puts the control back to the field's value and leaves it read-only until the record
// is shown anew, so that one attempt tells its refusal once; a value the
// field refuses stays in the control and is written again when the record is posted, so
// the post is refused too and nothing typed is lost silently. A bound edit's refused text is
// also a refused input of its window (Form::RefuseInput): drawn as refused, it holds the
// window's actions until a sound text is typed into it or the record is shown anew.
#include "platform/os/Abort.h"
#include "platform/web/DataLink.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/ShownName.h"
#include "platform/web/StdControls.h"

namespace web {

// When c's window holds a text c refused in the running event, shows the failure's box and
// returns true.
bool TellRefusedInThisEvent(const Control& c, const std::exception& e);

// The shared part of the bound edit and memo.
template <class Base>
class DBTextControl : public Base {
public:
    DBTextControl(Control* parent, std::string name, ComponentOwner* owner = nullptr)
        : Base(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field* f) { OnData(e, f); }) {}

    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    db::DataSet* DataSet() const { return link_.DataSet(); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    const std::string& DataField() const { return link_.FieldName(); }
    db::Field* Field() const { return link_.Field(); }
    // True while the control holds text the field has not taken.
    bool Pending() const { return pending_; }

    void ApplyValue(const json& value) override {
        if (EffectiveReadOnly() || !value.is_string()) return;
        std::string text = this->Clean(value.get<std::string>());
        db::Field* f = link_.Field();
        if (!f || text == f->editText()) {
            this->text_ = text;
            pending_ = false;
            Accepted();
            return;
        }
        this->text_ = std::move(text);
        pending_ = true;
        try {
            Commit();
        } catch (const std::exception& e) {
            // The text the field refused stays, and its window holds the action it came with:
            // the event goes on so that the other values typed with it reach their controls.
            if (!TellRefusedInThisEvent(*this, e)) throw;
        }
    }

    // The field judged the text as it came (ApplyValue): a change event leaves its refusal be.
    // `edit` is the first key typed into the control while its record is browsed.
    bool Dispatch(const std::string& type, const json& args) override {
        if (type == "edit") {
            StartEdit();
            return true;
        }
        return type == "change" ? this->Fire(this->OnChange) : Base::Dispatch(type, args);
    }

    // Puts the dataset into edit state for typing into this control, as the first key does.
    void StartEdit() {
        if (EffectiveReadOnly()) {
            this->Changed();  // the browser is shown the control as it stands
            return;
        }
        try {
            link_.Edit();
        } catch (...) {
            RefuseEdit();
            throw;
        }
    }

protected:
    void WriteProps(json& p) const override {
        Base::WriteProps(p);
        p["readOnly"] = EffectiveReadOnly();
        p["displayText"] = pending_ ? this->text_ : displayText_;
        // The first key typed asks the server to begin the edit (PROTOCOL.md, `edit`).
        const db::DataSet* ds = link_.DataSet();
        p["startsEdit"] = !EffectiveReadOnly() && ds && ds->state() == db::DataSetState::Browse;
    }
    bool EffectiveReadOnly() const { return this->readOnly_ || editRefused_ || !link_.CanModify(); }

private:
    void OnData(db::DataEvent e, db::Field* f) {
        if (e == db::DataEvent::UpdateRecord) {
            if (pending_) Commit();
            return;
        }
        if (e == db::DataEvent::FieldChange && f && f != link_.Field()) return;
        if (e != db::DataEvent::FieldChange) editRefused_ = false;  // the record shown anew
        Refresh();
    }
    // The dataset refused to enter edit state: the control shows the field again and takes no
    // typing until the record is shown anew.
    void RefuseEdit() {
        db::DataSet* ds = link_.DataSet();
        editRefused_ = ds && ds->active() && !ds->inEditMode();
        Refresh();
    }
    void Refresh() {
        db::Field* f = link_.Field();
        this->Set(displayText_, f ? f->displayText() : std::string());
        this->SetText(f ? f->editText() : std::string());
        // A text refused by this very event stays in view (Edit::SetText), and so does its
        // claim on the post.
        const Form* form = this->OwnerForm();
        pending_ = form && form->InputRefused(*this);
        this->Changed();  // read-only state may follow the dataset's
    }
    void Commit() {
        db::Field* f = link_.Field();
        if (!f) return;
        std::string text = this->text_;  // entering edit state shows the field's text again
        try {
            link_.Edit();
            f->setEditText(text);
        } catch (std::exception& e) {
            NameRefusedField(e, *this);
            if (Kept(std::move(text)) && !dynamic_cast<const os::EAbort*>(&e))
                if (Form* form = this->OwnerForm()) form->RefuseInput(*this, e);
            throw;
        } catch (...) {
            Kept(std::move(text));
            throw;
        }
        pending_ = false;
        Accepted();
    }
    // After a failed write: a refused edit puts the control back; a value the field refused
    // stays for the user (true).
    bool Kept(std::string text) {
        db::DataSet* ds = link_.DataSet();
        if (!ds || !ds->inEditMode()) {
            RefuseEdit();
            return false;
        }
        this->text_ = std::move(text);
        pending_ = true;
        this->Changed();
        return true;
    }
    void Accepted() {
        if (Form* form = this->OwnerForm()) form->AcceptInput(*this);
    }

    DataLink link_;
    std::string displayText_;
    bool pending_ = false;
    bool editRefused_ = false;
};

class DBEdit : public DBTextControl<Edit> {
public:
    using DBTextControl<Edit>::DBTextControl;
    const char* Kind() const override { return "dbedit"; }
};

class DBMemo : public DBTextControl<Memo> {
public:
    using DBTextControl<Memo>::DBTextControl;
};

// Bound edits for numbers and money: right-aligned, only number characters typed.
class DBNumberEdit : public DBEdit {
public:
    DBNumberEdit(Control* parent, std::string name, ComponentOwner* owner = nullptr);
};

class DBCurrencyEdit : public DBNumberEdit {
public:
    using DBNumberEdit::DBNumberEdit;
};

class DBCheckBox : public CheckBox {
public:
    DBCheckBox(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    const std::string& DataField() const { return link_.FieldName(); }
    db::Field* Field() const { return link_.Field(); }
    void ApplyValue(const json& value) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    void Refresh();
    DataLink link_;
};

class DBDateTimePicker : public DateTimePicker {
public:
    DBDateTimePicker(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    const std::string& DataField() const { return link_.FieldName(); }
    void ApplyValue(const json& value) override;

protected:
    bool EffectiveReadOnly() const override { return readOnly_ || !link_.CanModify(); }
    void WriteEvents(json& events) const override;

private:
    void Refresh();
    DataLink link_;
};

// A combo box showing, for the data field's value, the matching row of a list dataset:
// the key field is written, the list field shown (its Arabic or English column by the
// form's language).
class DBLookupComboBox : public ComboBox {
public:
    DBLookupComboBox(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    const std::string& DataField() const { return link_.FieldName(); }
    void SetListSource(db::DataSet* list) { list_.SetDataSet(list); }
    db::DataSet* ListSource() const { return list_.DataSet(); }
    void SetKeyField(std::string name);
    const std::string& KeyField() const { return keyField_; }
    // One list field for both languages, or one per language.
    void SetListField(std::string name) { SetListFields(name, name); }
    void SetListFields(std::string arabic, std::string english);
    // The key of the chosen row (Null when none).
    db::Variant KeyValue() const;
    void ApplyValue(const json& value) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    void Rebuild();
    void Select();
    DataLink link_, list_;
    std::string keyField_, listAr_, listEn_;
    std::vector<db::Variant> keys_;
};

// A label showing the display text of a field.
class DBText : public Label {
public:
    DBText(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    const std::string& DataField() const { return link_.FieldName(); }
    db::Field* Field() const { return link_.Field(); }

private:
    void Refresh();
    DataLink link_;
};

// Keeps a form's caption showing a field of the current record (non-visual).
class DBFormCaption : public Control {
public:
    DBFormCaption(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    const char* Kind() const override { return "datalink"; }
    void SetDataSet(db::DataSet* ds) { link_.SetDataSet(ds); }
    void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
    // Text put before the field's text.
    void SetPrefix(BiText prefix);

private:
    void Refresh();
    DataLink link_;
    BiText prefix_;
};

// Fills a combo box with "key: name" items from rows of a dataset (the name from the
// Arabic or English field by language), with "0:0" first when asked.
void FillKeyItems(ComboBox& combo, const db::DataSet& rows, const std::string& keyField, const std::string& arabicField,
                  const std::string& englishField, bool addZero);

}  // namespace web
