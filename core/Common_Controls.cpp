/*
 * Builds and fills form controls over the session's main module. FillKeyCombo writes "key: name"
 * items that ComboKey and ComboKeyEx read back, SetupLookupCombo binds a lookup combo to a list
 * dataset, and the remaining helpers set grid check columns, picker kinds, enabled state and a
 * form's head and toolbar.
 */
#include "core/Common_Controls.h"

#include "complib/T11_Text.h"
#include "complib/T60_Ado.h"
#include "core/Common_Query.h"
#include "core/Common_Text.h"
#include "core/MainModule.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/DatePicker.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

namespace {
// An index outside the items, which includes no selection, gives an empty text; otherwise the
// item's en text.
std::string SelectedItem(const web::ComboBox& Combo) {
    const int i = Combo.ItemIndex();
    if (i < 0 || i >= static_cast<int>(Combo.Items().size())) return {};
    return Combo.Items()[i].en;
}
}  // namespace

void ComboKey(const web::ComboBox& Combo, std::string& Key) {
    if (Combo.ItemIndex() < 0) {
        Key = "0";
        return;
    }
    FirstWord(SelectedItem(Combo), ":", Key);
}

void ComboKeyEx(const web::ComboBox& Combo, std::string& Key) {
    const std::string item = SelectedItem(Combo);
    // A selected item with no ':' is cut at '-'; any other item, and no selection at all, goes
    // through ComboKey.
    if (Combo.ItemIndex() >= 0 && item.find(':') == std::string::npos) FirstWord(item, "-", Key);
    else ComboKey(Combo, Key);
}

bool FillKeyCombo(web::ComboBox& Combo, const std::string& SQL, const std::string& KeyField,
                  const std::string& ArabicNameField, const std::string& EnglishNameField, bool AddZero) {
    Combo.ClearItems();
    // The "0:0" item is added before the session check, so a failure still leaves that item in the
    // combo.
    if (AddZero) Combo.AddItem("0:0");
    TUniMainModule* m = GetMainModule();
    if (!m) return false;
    std::unique_ptr<db::DataSet> rows = OpenRecordset(m->Conn, SQL, true);
    if (!rows) return false;
    // An Arabic (RTL) session shows the Arabic name field; the key field is the same in both
    // languages.
    const std::string& nameField = m->RTL() ? ArabicNameField : EnglishNameField;
    for (rows->first(); !rows->eof(); rows->next())
        Combo.AddItem(rows->fieldByName(KeyField).asString() + ": " + rows->fieldByName(nameField).asString());
    rows->close();
    return true;
}

void SetupLookupCombo(web::DBLookupComboBox& Combo, std::unique_ptr<Tx60ADODataSet>& ListDataSet,
                      const std::string& SQL, const std::string& DataField, const std::string& KeyField,
                      const std::string& ArabicListField, const std::string& EnglishListField, bool OpenList) {
    // Without OpenList the list dataset is bound as it stands, whether it is open or not.
    if (OpenList) OpenClientQuery(ListDataSet, SQL, false);
    Combo.SetDataField(DataField);
    Combo.SetKeyField(KeyField);
    Combo.SetListFields(ArabicListField, EnglishListField);
    Combo.SetListSource(ListDataSet.get());
}

void SetCheckColumns(web::DBGrid& Grid, const std::string& FieldNames) {
    std::string rest = FieldNames;
    // The loop ends when rest is empty or only a lone "|" is left; a name with no grid column is
    // skipped.
    while (!rest.empty() && rest != "|") {
        const std::string name = ExtractWord(rest, "|");
        if (web::GridColumn* c = Grid.ColumnByField(name)) c->checkMark = true;
    }
    Grid.Invalidate();
}

void SetupDatePicker(web::DateTimePicker& Picker, bool DateKind) {
    Picker.SetKind(DateKind ? web::PickerKind::Date : web::PickerKind::Time);
}

void SetEditsEnabled(std::initializer_list<web::Control*> Controls, bool Editable) {
    // Null entries of the list are skipped.
    for (web::Control* c : Controls)
        if (c) c->SetEnabled(Editable);
}

web::SpeedButton* ToolbarButton(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Width) {
    auto* b = new web::SpeedButton(Parent, Name);
    b->SetBounds(Left, 4, Width, 28);
    b->SetCaption(std::move(Caption));
    return b;
}

web::Panel* AddFormHead(web::Form& Form, const web::BiText& Caption, web::Panel*& CaptionPanel) {
    Form.SetCaption(Caption);
    // The caption panel is created before the toolbar and both align to the top, so the 30-pixel
    // caption sits above the 36-pixel toolbar.
    CaptionPanel = new web::Panel(&Form, "CaptionPanel");
    CaptionPanel->SetAlign(web::Align::Top);
    CaptionPanel->SetHeight(30);
    CaptionPanel->SetCaption(Caption);
    auto* bar = new web::Panel(&Form, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    return bar;
}
