#pragma once
// The value of one cell or parameter: Empty, Null, Bool, Int (64-bit), Double, Currency
// (exact Money), String (UTF-8) or DateTime. Conversions between kinds follow what a
// careful reader expects ("12" reads as 12, Null reads as 0 or ""); a conversion that
// cannot be made raises VariantError.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/db/DateTime.h"
#include "platform/db/Money.h"

namespace db {

enum class VariantType { Empty, Null, Bool, Int, Double, Currency, String, DateTime };

class VariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Variant {
public:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    struct EmptyTag {
        friend bool operator==(EmptyTag, EmptyTag) { return true; }
    };

    Variant() = default;  // Empty
    Variant(NullTag) : v_(NullTag{}) {}
    Variant(bool b) : v_(b) {}
    Variant(const void*) = delete;  // a pointer must never turn into a Boolean silently
    Variant(int i) : v_(std::int64_t{i}) {}
    Variant(long i) : v_(std::int64_t{i}) {}
    Variant(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(unsigned i) : v_(std::int64_t{i}) {}
    Variant(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(double d) : v_(d) {}
    Variant(Money m) : v_(m) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::in_place_type<std::string>, s) {}
    Variant(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Variant(DateTime d) : v_(d) {}

    static Variant null() { return Variant(NullTag{}); }

    VariantType type() const { return static_cast<VariantType>(v_.index()); }
    bool isEmpty() const { return type() == VariantType::Empty; }
    bool isNull() const { return type() == VariantType::Empty || type() == VariantType::Null; }  // Empty counts as Null
    bool isNumeric() const;

    // The kind a cell usually holds is read inline (a walk over many rows reads cells this
    // way); the others convert out of line.
    bool toBool() const {  // numbers: non-zero; "True"/"False"/"1"/"0"; Null false
        if (const bool* b = std::get_if<bool>(&v_)) return *b;
        return convertToBool();
    }
    std::int64_t toInt64() const {  // Double and Money round half away from zero; Null 0
        if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) return *i;
        return convertToInt64();
    }
    int toInt() const;        // as toInt64, range-checked
    double toDouble() const;  // Null 0
    Money toMoney() const {   // Double rounded to 4 decimals; Null 0
        if (const Money* m = std::get_if<Money>(&v_)) return *m;
        return convertToMoney();
    }
    std::string toString() const;  // Null ""; Bool "True"/"False"; Money "12.5"; DateTime ISO
    DateTime toDateTime() const;   // numbers are day counts; text in ISO form

    // Raw access when the kind is known.
    const std::string& str() const { return std::get<std::string>(v_); }
    std::int64_t rawInt() const { return std::get<std::int64_t>(v_); }

    // Same kind and value, or numerically equal numbers; Null equals only Null/Empty.
    friend bool operator==(const Variant& a, const Variant& b);
    // Order for sorting and Locate: Null first, numbers by value, text by bytes.
    static int compare(const Variant& a, const Variant& b, bool ignoreCase = false);

private:
    bool convertToBool() const;
    std::int64_t convertToInt64() const;
    Money convertToMoney() const;

    std::variant<EmptyTag, NullTag, bool, std::int64_t, double, Money, std::string, DateTime> v_;
};

// ASCII-and-Latin case folding used wherever names and texts are compared ignoring case.
bool SameText(std::string_view a, std::string_view b);
std::string LowerText(std::string_view s);
// Number of characters (code points) of UTF-8 text.
std::size_t Utf8Length(std::string_view s);

}  // namespace db
