#pragma once
// Helpers for the controls of the forms: key combo boxes ("key: name" items) and switching a
// group of controls between editable and locked.
#include <initializer_list>
#include <string>

namespace web {
class ComboBox;
class Control;
}

// The key of the selected "key: name" item ("0" when nothing is selected).
void ComboKey(const web::ComboBox& Combo, std::string& Key);
// As ComboKey; an item without ":" gives the text before its first "-".
void ComboKeyEx(const web::ComboBox& Combo, std::string& Key);
// Fills the combo with one "key: name" item per row of SQL on the session connection (the
// Arabic name in an Arabic session), after "0:0" when AddZero.
void FillKeyCombo(web::ComboBox& Combo, const std::string& SQL, const std::string& KeyField,
                  const std::string& ArabicNameField, const std::string& EnglishNameField, bool AddZero);
// Enables or locks every control of the list.
void SetEditsEnabled(std::initializer_list<web::Control*> Controls, bool Editable);
