#pragma once
// Conversions of field and variant values to numbers and texts that never raise: a Null, an
// unreadable value or a failing field gives the failure value.
#include <string>

#include "platform/db/Money.h"
#include "platform/db/Variant.h"

namespace db {
class Field;
}

// OldValue: the value before the current edit.
int FieldInt(const db::Field* Field, bool OldValue = false);
int VarInt(const db::Variant& Value);
void FieldIntText(const db::Field* Field, std::string& Text);   // "0" on failure
void FieldTrimText(const db::Field* Field, std::string& Text);  // "" on failure
void FieldText(const db::Field* Field, std::string& Text);      // "" on failure
void FieldNumText(const db::Field* Field, std::string& Text);   // "0" for a blank text
void VarNumText(const db::Variant& Value, std::string& Text);   // "0" for a blank text
db::Money FieldCurrency(const db::Field* Field, bool OldValue = false);
// The amount a text or number holds, exactly to 0.0001; 0 when it holds none.
db::Money VarCurrency(const db::Variant& Value);
void VarCurrencyText(const db::Variant& Value, std::string& Text);
