/*
 * Holds one report value as a kind tag plus either text or a db::Money; each factory sets the tag,
 * and the readers convert from whichever field the tag names. Bool, Date and Time are built
 * through Integer so their value sits in the Money field, which lets AsNumber and AsInteger read
 * them like any number.
 */
#include "platform/report/Value.h"

#include <cstdio>

namespace report {

Value Value::Text(std::string text) {
    Value v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

Value Value::Integer(std::int64_t value) {
    Value v;
    v.kind_ = Kind::Integer;
    v.number_ = db::Money::fromInt(value);
    return v;
}

Value Value::Num(db::Money value) {
    Value v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

Value Value::Float(double value) { return Num(db::Money::fromDouble(value)); }

Value Value::Bool(bool value) {
    // Built as an Integer first so number_ holds 0 or 1; only the tag changes afterwards.
    Value v = Integer(value ? 1 : 0);
    v.kind_ = Kind::Bool;
    return v;
}

Value Value::Date(std::int64_t yyyymmdd) {
    Value v = Integer(yyyymmdd);
    v.kind_ = Kind::Date;
    return v;
}

Value Value::Time(std::int64_t hhmm) {
    Value v = Integer(hhmm);
    v.kind_ = Kind::Time;
    return v;
}

bool Value::IsNumeric() const { return kind_ != Kind::Null && kind_ != Kind::Text; }

std::string Value::AsText() const {
    char buf[32];
    switch (kind_) {
        case Kind::Null: return "";
        case Kind::Text: return text_;
        case Kind::Bool: return number_.scaled() == 0 ? "False" : "True";
        case Kind::Date: {
            const std::int64_t d = AsInteger();
            if (d == 0) return "";
            // Printed day/month/year: the low two digits are the day, the next two the month, the
            // rest the year; a zero date prints empty.
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", int(d % 100), int(d / 100 % 100), int(d / 10000));
            return buf;
        }
        case Kind::Time: {
            const std::int64_t t = AsInteger();
            // An hhmm of 930 prints as "09:30".
            std::snprintf(buf, sizeof buf, "%02d:%02d", int(t / 100), int(t % 100));
            return buf;
        }
        case Kind::Integer:
        case Kind::Number: return number_.toString();
    }
    return "";
}

db::Money Value::AsNumber() const {
    if (kind_ == Kind::Text) return db::Money::parse(text_).value_or(db::Money());
    return number_;
}

// Integer division of the scaled amount truncates toward zero, so -2.5 gives -2.
std::int64_t Value::AsInteger() const { return AsNumber().scaled() / db::Money::kScale; }

}  // namespace report
