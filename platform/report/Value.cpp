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
    v.number_ = report::Number::FromInt(value);
    return v;
}

Value Value::Num(report::Number value) {
    Value v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

Value Value::Float(double value) { return Num(report::Number::FromDouble(value)); }

Value Value::Bool(bool value) {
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
        case Kind::Bool: return number_.IsZero() ? "False" : "True";
        case Kind::Date: {
            const std::int64_t d = AsInteger();
            if (d == 0) return "";
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", int(d % 100), int(d / 100 % 100), int(d / 10000));
            return buf;
        }
        case Kind::Time: {
            const std::int64_t t = AsInteger();
            std::snprintf(buf, sizeof buf, "%02d:%02d", int(t / 100), int(t % 100));
            return buf;
        }
        case Kind::Integer:
        case Kind::Number: return number_.ToString();
    }
    return "";
}

report::Number Value::AsNumber() const {
    if (kind_ == Kind::Text) {
        std::string_view t = text_;
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return report::Number::Parse(t).value_or(report::Number());
    }
    return number_;
}

std::int64_t Value::AsInteger() const { return AsNumber().scaled() / report::Number::kScale; }

}  // namespace report
