/*
 * Converts values to a field's type before they reach its dataset, and formats them back to text
 * for controls. Each setter here ends in setVariant, which runs coerce, then the onValidate hook,
 * then store, and store hands the value to the owning DataSet. Readers take the slot's value
 * through stored() and convert it as they read. DataSet, as a friend, binds a field to a slot, and
 * a field detaches itself with forgetField when it is destroyed. In coerce, parse and range
 * failures become ValueRefused, while overflow and other conversion errors become DbError.
 */
#include "platform/db/Field.h"

#include <cstdio>
#include <limits>

#include "platform/db/DataSet.h"
#include "platform/os/CountText.h"
#include "platform/os/Text.h"

namespace db {
namespace {

// Only spaces and tabs are trimmed. An all-blank string yields empty text, and when b is found e
// is found too, so the length is valid.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool IsIntegerType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Smallint || t == FieldType::Tinyint || t == FieldType::LargeInt;
}

// LargeInt and every other type get the full int64 range, so only Smallint, Tinyint and Integer
// have narrower bounds checked.
void RangeOf(FieldType t, std::int64_t& lo, std::int64_t& hi) {
    switch (t) {
        case FieldType::Smallint:
            lo = -32768;
            hi = 32767;
            return;
        case FieldType::Tinyint:
            lo = 0;
            hi = 255;
            return;
        case FieldType::Integer:
            lo = std::numeric_limits<std::int32_t>::min();
            hi = std::numeric_limits<std::int32_t>::max();
            return;
        default:
            lo = std::numeric_limits<std::int64_t>::min();
            hi = std::numeric_limits<std::int64_t>::max();
            return;
    }
}

// Puts a comma before every third digit counted from the right, so 1234567 becomes 1,234,567. It
// expects bare digits, and the caller removes the sign first.
std::string GroupThousands(const std::string& digits) {
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return out;
}

}  // namespace

// A value outside the enumerators yields an empty name.
const char* FieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::Integer: return "Integer";
        case FieldType::Smallint: return "Smallint";
        case FieldType::Tinyint: return "Tinyint";
        case FieldType::LargeInt: return "LargeInt";
        case FieldType::Boolean: return "Boolean";
        case FieldType::Currency: return "Currency";
        case FieldType::Float: return "Float";
        case FieldType::String: return "String";
        case FieldType::Memo: return "Memo";
        case FieldType::DateTime: return "DateTime";
        case FieldType::Variant: return "Variant";
    }
    return "";
}

// Decimals are counted from the characters after the point up to the first one that is neither "0"
// nor "#". For example, "#,##0.0#" gives fixed 1 and optional 1, so two decimals are printed
// before trimming.
std::string FormatNumber(const Variant& v, const std::string& format) {
    if (v.isNull()) return {};
    std::size_t point = format.find('.');
    int fixed = 0, optional = 0;
    if (point != std::string::npos)
        for (std::size_t i = point + 1; i < format.size(); ++i) {
            if (format[i] == '0') ++fixed;
            else if (format[i] == '#') ++optional;
            else break;
        }
    int decimals = fixed + optional;
    std::string text;
    if (v.type() == VariantType::Double) {
        text = os::FormatFixed(v.toDouble(), decimals);
    } else {
        // toFixed stops at four decimals, so any further requested decimals are padded with zeros.
        text = v.toMoney().toFixed(decimals > 4 ? 4 : decimals);
        if (decimals > 4) text += std::string(decimals - 4, '0');
    }
    bool neg = !text.empty() && text[0] == '-';
    if (neg) text.erase(0, 1);
    std::string whole = text.substr(0, text.find('.'));
    std::string frac = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
    while ((int)frac.size() > fixed && !frac.empty() && frac.back() == '0') frac.pop_back();
    // Before this, trailing zeros are dropped down to the fixed count. With fixed 1, 12.50 becomes
    // 12.5; with fixed 0, 12.00 becomes 12.
    if (format.find(',') != std::string::npos) whole = GroupThousands(whole);
    std::string out = whole + (frac.empty() ? "" : "." + frac);
    // The sign is restored only when a non-zero digit remains, so a tiny negative shown as 0.00
    // gets no minus.
    if (neg && out.find_first_not_of("0.,") != std::string::npos) out = "-" + out;
    return out;
}

Field::Field(std::string name, FieldType type, int size) : name_(std::move(name)), type_(type), size_(size) {}

// Detaching here means the dataset does not keep a pointer to a destroyed field.
Field::~Field() {
    if (dataSet_) dataSet_->forgetField(this);
}

Variant Field::oldValue() const {
    if (!dataSet_ || slot_ < 0) return Variant::null();
    return dataSet_->oldSlotValue(slot_);
}

bool Field::isNull() const { return getValue().isNull(); }

void Field::store(const Variant& v) {
    // Storing through a field that was never bound, or whose dataset is gone, raises DbError
    // instead of writing anywhere.
    if (!dataSet_ || slot_ < 0) throw DbError("Field '" + name_ + "' is not bound to an open dataset");
    dataSet_->storeField(*this, v);
}

Variant Field::getValue() const {
    const Variant& v = stored();
    // A Boolean field holding a non-Bool value is converted with toBool on read.
    if (type_ == FieldType::Boolean && !v.isNull() && v.type() != VariantType::Bool) return Variant(v.toBool());
    return v;
}

// The typed readers work on the stored value itself (no copy): a walk over many rows reads
// fields this way.
std::string Field::getAsString() const {
    const Variant& v = stored();
    // String values are returned as stored. DateTime is read as ISO text and Boolean as
    // True/False.
    if (v.type() == VariantType::String) return v.str();
    if (v.isNull()) return {};
    if (type_ == FieldType::DateTime) return v.toDateTime().toIso();
    if (type_ == FieldType::Boolean) return v.toBool() ? "True" : "False";
    return v.toString();
}

int Field::getAsInteger() const { return stored().toInt(); }
std::int64_t Field::getAsLargeInt() const { return stored().toInt64(); }
Money Field::getAsCurrency() const { return stored().toMoney(); }
bool Field::getAsBoolean() const { return stored().toBool(); }
double Field::getAsFloat() const { return stored().toDouble(); }
DateTime Field::getAsDateTime() const { return stored().toDateTime(); }

void Field::setVariant(const Variant& v) {
    // coerce runs first so onValidate sees the converted value. A throw from either step means
    // store is never reached and the record is unchanged.
    Variant c = coerce(v);
    if (onValidate) onValidate(*this, c);
    store(c);
}

void Field::setString(const std::string& s) {
    // Text types keep the string exactly as typed, blanks included. Other types are trimmed, and
    // blank text stores Null, so emptying the edit of a number clears it.
    bool text = type_ == FieldType::String || type_ == FieldType::Memo || type_ == FieldType::Variant;
    if (!text && Trim(s).empty()) {
        setVariant(Variant::null());
        return;
    }
    setVariant(text ? Variant(s) : Variant(Trim(s)));
}

Variant Field::coerce(const Variant& v) const {
    // Null passes unchanged for every type.
    if (v.isNull()) return Variant::null();
    try {
        if (IsIntegerType(type_)) {
            if (v.type() == VariantType::String) {
                // Whole numbers only: "12.5" is not an integer.
                std::int64_t i;
                const std::string& s = v.str();
                std::string t = Trim(s);
                char* end = nullptr;
                // errno is reset so that strtoll's range error can be seen. The *end test refuses
                // trailing text such as 12.5 or 12a, and the empty test refuses text of blanks
                // only.
                errno = 0;
                long long parsed = std::strtoll(t.c_str(), &end, 10);
                if (t.empty() || *end || errno) throw ValueRefused("'" + s + "' is not a valid integer value", "'" + s + "' ليست قيمة عددية صحيحة");
                i = parsed;
                // Recursing with the parsed int64 sends it through the range check below. For
                // example, Tinyint "300" gives 300, which lies outside 0..255, so ValueRefused is
                // raised.
                return coerce(Variant(static_cast<long long>(i)));
            }
            std::int64_t i = v.toInt64();
            std::int64_t lo, hi;
            RangeOf(type_, lo, hi);
            if (i < lo || i > hi) {
                const std::string value = std::to_string(i), from = std::to_string(lo), to = std::to_string(hi);
                throw ValueRefused(name_,
                                   {value + " is not a valid value for field '" + ValueRefused::kFieldName +
                                        "'. The allowed range is " + from + " to " + to + ".",
                                    value + " ليست قيمة صحيحة للحقل '" + ValueRefused::kFieldName + "'. المسموح من " +
                                        from + " إلى " + to + "."},
                                   {value + " is not a valid value: the allowed range is " + from + " to " + to + ".",
                                    value + " ليست قيمة صحيحة: المسموح من " + from + " إلى " + to + "."});
            }
            return Variant(static_cast<long long>(i));
        }
        switch (type_) {
            case FieldType::Boolean:
                if (v.type() == VariantType::String) {
                    // Accepts true/t/yes/1 and false/f/no/0 in any letter case, after trimming.
                    std::string t = LowerText(Trim(v.str()));
                    if (t == "true" || t == "t" || t == "yes" || t == "1") return Variant(true);
                    if (t == "false" || t == "f" || t == "no" || t == "0") return Variant(false);
                    throw ValueRefused("'" + v.str() + "' is not a valid boolean value",
                                       "'" + v.str() + "' ليست قيمة منطقية صحيحة");
                }
                return Variant(v.toBool());
            case FieldType::Currency:
                if (v.type() == VariantType::String) {
                    // parse allows blanks and a sign, rounds past four decimals half to even, and
                    // returns nullopt on bad or overflowing text, which is refused here.
                    auto m = Money::parse(v.str());
                    if (!m) throw ValueRefused("'" + v.str() + "' is not a valid amount", "'" + v.str() + "' ليس مبلغاً صحيحاً");
                    return Variant(*m);
                }
                return Variant(v.toMoney());
            case FieldType::Float:
                if (v.type() == VariantType::String) {
                    try {
                        // Only a conversion of text is turned into ValueRefused. A VariantError
                        // from a non-string value falls to the outer handler as DbError.
                        return Variant(v.toDouble());
                    } catch (const VariantError&) {
                        throw ValueRefused("'" + v.str() + "' is not a valid floating point value",
                                           "'" + v.str() + "' ليست قيمة رقمية صحيحة");
                    }
                }
                return Variant(v.toDouble());
            case FieldType::String:
            case FieldType::Memo: {
                std::string s = v.toString();
                // Length is counted by Utf8Length, not by bytes, and a size of 0 sets no limit.
                // For example, size 10 with 12 characters is refused.
                if (size_ > 0 && Utf8Length(s) > static_cast<std::size_t>(size_)) {
                    static constexpr os::CountNouns kCharacters{"character", "characters", "حرف واحد", "حرفان",
                                                                "أحرف",      "حرفاً",       "حرف"};
                    const auto length = static_cast<long long>(Utf8Length(s));
                    const std::string given = os::CountText(length, kCharacters, false),
                                      givenAr = os::CountText(length, kCharacters, true),
                                      most = std::to_string(size_);
                    throw ValueRefused(
                        name_,
                        {"The text for field '" + std::string(ValueRefused::kFieldName) + "' is too long: " + given +
                             ", at most " + most + " allowed.",
                         "النص فى الحقل '" + std::string(ValueRefused::kFieldName) + "' طويل جداً: " + givenAr +
                             "، والمسموح " + most + " على الأكثر."},
                        {"The text is too long: " + given + ", at most " + most + " allowed.",
                         "النص طويل جداً: " + givenAr + "، والمسموح " + most + " على الأكثر."});
                }
                return Variant(std::move(s));
            }
            case FieldType::DateTime: try { return Variant(v.toDateTime());
                } catch (const VariantError&) {
                    throw ValueRefused("'" + v.toString() + "' is not a valid date and time",
                                       "'" + v.toString() + "' ليس تاريخاً ووقتاً صحيحاً");
                }
            // Variant fields store any value unchanged.
            default: return v;
        }
    } catch (const MoneyOverflow&) {
        throw DbError("The value for field '" + name_ + "' is out of range", "22003");
    } catch (const VariantError& e) {
        throw DbError(std::string(e.what()) + " (field '" + name_ + "')");
    }
}

std::string Field::displayText() const {
    Variant v = getValue();
    if (v.isNull()) return {};
    // The display format is applied only to Currency and Float fields. Every other case shows the
    // plain text.
    if ((type_ == FieldType::Currency || type_ == FieldType::Float) && !displayFormat_.empty())
        return FormatNumber(v, displayFormat_);
    return getAsString();
}

// Edit text carries no grouping or format, so typing it back parses as a value.
std::string Field::editText() const { return getAsString(); }

// Always the base Field, whatever the type.
std::unique_ptr<Field> MakeField(const std::string& name, FieldType type, int size) {
    return std::make_unique<Field>(name, type, size);
}

}  // namespace db
