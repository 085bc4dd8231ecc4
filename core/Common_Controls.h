#pragma once
// Helpers for the controls of the forms: key combo boxes ("key: name" items), switching a
// group of controls between editable and locked, and the scope of filling controls from a record.
#include <initializer_list>
#include <memory>
#include <string>

namespace web {
struct BiText;
class ComboBox;
class Control;
class DateTimePicker;
class DBGrid;
class DBLookupComboBox;
class Form;
class Panel;
class SpeedButton;
}  // namespace web
class Tx60ADODataSet;

// The key of the selected "key: name" item ("0" when nothing is selected).
void ComboKey(const web::ComboBox& Combo, std::string& Key);
// As ComboKey; an item without ":" gives the text before its first "-".
void ComboKeyEx(const web::ComboBox& Combo, std::string& Key);
// Fills the combo with one "key: name" item per row of SQL on the session connection (the
// Arabic name in an Arabic session), after "0:0" when AddZero. False when the rows could not
// be read (the failure is shown).
bool FillKeyCombo(web::ComboBox& Combo, const std::string& SQL, const std::string& KeyField,
                  const std::string& ArabicNameField, const std::string& EnglishNameField, bool AddZero);
// Binds a lookup combo to a field of its form's dataset and to a list dataset (opened on SQL
// over the session connection when OpenList): the key field is written, the Arabic or English
// list field shown by the form's language.
void SetupLookupCombo(web::DBLookupComboBox& Combo, std::unique_ptr<Tx60ADODataSet>& ListDataSet,
                      const std::string& SQL, const std::string& DataField, const std::string& KeyField,
                      const std::string& ArabicListField, const std::string& EnglishListField, bool OpenList);
// Shows the Boolean texts of the grid's columns named in FieldNames ("A|B") as check marks.
void SetCheckColumns(web::DBGrid& Grid, const std::string& FieldNames);
// A picker for a date, or for a time of day.
void SetupDatePicker(web::DateTimePicker& Picker, bool DateKind);

// Enables or locks every control of the list.
void SetEditsEnabled(std::initializer_list<web::Control*> Controls, bool Editable);
// A record or tool button of a form's toolbar: Width wide at Left, 4 pixels from the top.
web::SpeedButton* ToolbarButton(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Width = 80);
// The head of an editing window: the window's caption, a caption panel "CaptionPanel" with
// the same text, and below it the toolbar panel "pButtons" (returned) for its buttons.
web::Panel* AddFormHead(web::Form& Form, const web::BiText& Caption, web::Panel*& CaptionPanel);

// Sets Flag while it lives: a form fills its controls from the record meanwhile, and its
// edits' change handlers write nothing back.
class TShowingScope {
public:
    explicit TShowingScope(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~TShowingScope() { flag_ = false; }
    TShowingScope(const TShowingScope&) = delete;
    TShowingScope& operator=(const TShowingScope&) = delete;

private:
    bool& flag_;
};
