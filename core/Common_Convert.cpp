/*
 * Wraps field and variant reads in Guarded, so a std::exception turns into the failure value
 * instead of leaving the call. Money goes first through an exact parse of the text and only falls
 * back to a double when that parse fails.
 */
#include "core/Common_Convert.h"

#include <exception>

#include "complib/T11_Text.h"
#include "platform/db/Field.h"
#include "platform/os/Text.h"

namespace {

// The text of a value as the platform converts it: Booleans as "TRUE" / "FALSE".
std::string ValueText(const db::Variant& v) {
    if (v.type() == db::VariantType::Bool) return v.toBool() ? "TRUE" : "FALSE";
    return v.toString();
}

// Catches only std::exception; any other kind of throw still leaves the call.
template <class T, class F>
T Guarded(T failure, F&& f) {
    try {
        return f();
    } catch (const std::exception&) {
        return failure;
    }
}

db::Money MoneyFromText(const std::string& text) {
    // The exact parse of the trimmed text runs first, so an amount is rounded through a double
    // only when the parse fails; a throw in that fallback gives 0.
    if (auto m = db::Money::parse(os::Trim(text))) return *m;
    return Guarded(db::Money(), [&] { return db::Money::fromDouble(StrToFloatZero(text)); });
}

}  // namespace

int FieldInt(const db::Field* Field, bool OldValue) {
    if (!Field) return 0;
    return Guarded(0, [&] {
        // The old value is read through its text, with a Boolean becoming "TRUE" or "FALSE"; the
        // current value gives 0 when Null.
        if (OldValue) return StrToIntZero(ValueText(Field->oldValue()));
        return Field->isNull() ? 0 : Field->asInteger();
    });
}

int VarInt(const db::Variant& Value) {
    std::string text;
    VarNumText(Value, text);
    return StrToIntZero(os::Trim(text));
}

void FieldIntText(const db::Field* Field, std::string& Text) {
    // An isNull that throws counts as Null, so the text is "0".
    Text = Field && !Guarded(true, [&] { return Field->isNull(); }) ? std::to_string(FieldInt(Field)) : "0";
}

void FieldTrimText(const db::Field* Field, std::string& Text) {
    FieldText(Field, Text);
    Text = os::Trim(Text);
}

void FieldText(const db::Field* Field, std::string& Text) {
    Text = Field ? Guarded(std::string(), [&] { return Field->asString(); }) : std::string();
}

void FieldNumText(const db::Field* Field, std::string& Text) {
    FieldText(Field, Text);
    if (IsBlank(Text)) Text = "0";
}

void VarNumText(const db::Variant& Value, std::string& Text) {
    Text = Guarded(std::string(), [&] { return ValueText(Value); });
    if (IsBlank(Text)) Text = "0";
}

db::Money FieldCurrency(const db::Field* Field, bool OldValue) {
    if (!Field) return {};
    return Guarded(db::Money(), [&] {
        if (OldValue) return MoneyFromText(ValueText(Field->oldValue()));
        return Field->asCurrency();
    });
}

db::Money VarCurrency(const db::Variant& Value) {
    return Guarded(db::Money(), [&] {
        // Currency and Int values convert directly; every other type goes through its text.
        if (Value.type() == db::VariantType::Currency || Value.type() == db::VariantType::Int) return Value.toMoney();
        return MoneyFromText(ValueText(Value));
    });
}

void VarCurrencyText(const db::Variant& Value, std::string& Text) { Text = VarCurrency(Value).toString(); }
