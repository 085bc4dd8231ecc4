#pragma once
// Text helpers over the data layer's values and fields.
#include <string>

#include "platform/db/Field.h"
#include "platform/db/Variant.h"

// "TRUE" or "FALSE" for a Boolean; otherwise the value's text ("" for Null, "12.5" with a
// "." whatever the locale).
std::string VariantToText(const db::Variant& value);
// A copy of A when Flag is true, else of B.
db::Variant VarIfThen(bool flag, const db::Variant& a, const db::Variant& b);
// True when the field's text is blank (IsBlank); a Null field is blank.
bool FieldIsBlank(const db::Field& field);
