#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "platform/db/Money.h"

namespace report {

// A value printed by a report: from a dataset field, a variable or an expression.
// Dates are integer yyyymmdd and times integer hhmm, as the system stores them, tagged so
// that they print as dates and times.
class Value {
public:
    enum class Kind { Null, Text, Integer, Number, Bool, Date, Time };

    Value() = default;
    static Value Text(std::string text);
    static Value Integer(std::int64_t value);
    static Value Num(db::Money value);
    static Value Float(double value);  // rounded to four places
    static Value Bool(bool value);
    static Value Date(std::int64_t yyyymmdd);
    static Value Time(std::int64_t hhmm);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsNumeric() const;  // Integer, Number, Bool, Date, Time

    // Numbers as text the way a report shows them without a display format; Null is "".
    std::string AsText() const;
    // Numeric value; text is parsed ("" and unparsable text are 0), Null is 0.
    db::Money AsNumber() const;
    std::int64_t AsInteger() const;  // AsNumber truncated toward zero

    // The text when Kind::Text, else "".
    const std::string& text() const { return text_; }

private:
    Kind kind_ = Kind::Null;
    std::string text_;
    db::Money number_;  // Integer, Bool, Date and Time keep their value here as well
};

}  // namespace report
