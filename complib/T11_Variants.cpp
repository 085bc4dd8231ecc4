/*
 * Turns data-layer values and fields into text: Booleans as TRUE or FALSE, a choice between two
 * values, and a blank-field test.
 */
#include "complib/T11_Variants.h"

#include "complib/T11_Text.h"

std::string VariantToText(const db::Variant& value) {
    if (value.type() == db::VariantType::Bool) return value.toBool() ? "TRUE" : "FALSE";
    return value.toString();
}

db::Variant VarIfThen(bool flag, const db::Variant& a, const db::Variant& b) { return flag ? a : b; }

bool FieldIsBlank(const db::Field& field) { return IsBlank(field.asString()); }
