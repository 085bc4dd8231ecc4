/*
 * Converts, compares and orders Variant values. The header reads the usual kind inline; the
 * convertTo* methods here handle every other kind, parse text through the trimming helpers
 * ParseInt and ParseDouble, and raise VariantError through Bad when text cannot be read.
 * operator== and compare treat mixed numbers alike: a Double on either side compares as doubles,
 * otherwise both sides go through Money.
 */
#include "platform/db/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/os/Text.h"

namespace db {
namespace {

// Strips spaces, tabs, CR and LF from both ends; text made only of these yields an empty string,
// which both parsers reject.
std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Accepts only a whole trimmed integer. std::from_chars takes no leading '+', so one is skipped.
// The end check fails "12.5" and "12abc". A value beyond the int64 range also fails, so
// convertToInt64 retries it as a double.
bool ParseInt(const std::string& text, std::int64_t& out) {
    std::string t = Trimmed(text);
    const char* b = t.data();
    if (!t.empty() && t[0] == '+') ++b;
    auto r = std::from_chars(b, t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Uses from_chars' general format, so "1e3" reads as 1000; trailing text fails.
bool ParseDouble(const std::string& text, double& out) {
    std::string t = Trimmed(text);
    if (t.empty()) return false;
    const char* b = t.data();
    if (t[0] == '+') ++b;
    auto r = std::from_chars(b, t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

[[noreturn]] void Bad(const Variant& v, const char* to) {
    throw VariantError("Could not convert variant of type (" + v.toString() + ") into type (" + to + ")");
}

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). The bounds lie just inside the int64 range,
// so the cast stays defined. The negated test also rejects NaN, which fails both comparisons.
std::int64_t RoundAway(double d) {
    double r = std::round(d);
    if (!(r >= -9.2e18 && r <= 9.2e18)) throw VariantError("Integer overflow");
    return static_cast<std::int64_t>(r);
}

// Lowers only ASCII A-Z; every other byte, including each byte of a multibyte UTF-8 character,
// passes unchanged.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

std::string LowerText(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    return r;
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "héllo", six bytes, gives
// 5.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Bool counts as a number, so True equals Int 1; DateTime and String do not.
bool Variant::isNumeric() const {
    auto t = type();
    return t == VariantType::Int || t == VariantType::Double || t == VariantType::Currency || t == VariantType::Bool;
}

bool Variant::convertToBool() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return false;
        case VariantType::Bool: return std::get<bool>(v_);
        case VariantType::Int: return std::get<std::int64_t>(v_) != 0;
        case VariantType::Double: return std::get<double>(v_) != 0;
        case VariantType::Currency: return std::get<Money>(v_).scaled() != 0;
        // Trimmed text matches "true"/"false" ignoring case, else reads as a number; "yes" raises.
        // Bad never returns, so nothing falls through.
        case VariantType::String: {
            const auto& s = std::get<std::string>(v_);
            if (SameText(Trimmed(s), "true")) return true;
            if (SameText(Trimmed(s), "false")) return false;
            double d;
            if (ParseDouble(s, d)) return d != 0;
            Bad(*this, "Boolean");
        }
        case VariantType::DateTime: return std::get<DateTime>(v_).days != 0;
    }
    return false;
}

std::int64_t Variant::convertToInt64() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return 0;
        case VariantType::Bool: return std::get<bool>(v_) ? 1 : 0;
        case VariantType::Int: return std::get<std::int64_t>(v_);
        case VariantType::Double: return RoundAway(std::get<double>(v_));
        // Division truncates toward zero and the remainder keeps the sign, so a half moves q away
        // from zero: 2.5 gives q 2, r kScale/2, result 3; -2.5 gives -3.
        case VariantType::Currency: {
            std::int64_t s = std::get<Money>(v_).scaled();
            std::int64_t q = s / Money::kScale, r = s % Money::kScale;
            if (r >= Money::kScale / 2) ++q;
            else if (r <= -Money::kScale / 2) --q;
            return q;
        }
        // Exact integer text is tried first, keeping digits a double would lose; "12.5" then
        // rounds to 13.
        case VariantType::String: {
            std::int64_t i;
            if (ParseInt(std::get<std::string>(v_), i)) return i;
            double d;
            if (ParseDouble(std::get<std::string>(v_), d)) return RoundAway(d);
            Bad(*this, "Integer");
        }
        case VariantType::DateTime: return RoundAway(std::get<DateTime>(v_).days);
    }
    return 0;
}

// Beyond toInt64's own errors, the value must fit an int: 3000000000 raises Integer overflow.
int Variant::toInt() const {
    std::int64_t v = toInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw VariantError("Integer overflow");
    return static_cast<int>(v);
}

double Variant::toDouble() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return 0;
        case VariantType::Bool: return std::get<bool>(v_) ? 1 : 0;
        case VariantType::Int: return static_cast<double>(std::get<std::int64_t>(v_));
        case VariantType::Double: return std::get<double>(v_);
        case VariantType::Currency: return std::get<Money>(v_).toDouble();
        case VariantType::String: {
            double d;
            if (ParseDouble(std::get<std::string>(v_), d)) return d;
            Bad(*this, "Double");
        }
        case VariantType::DateTime: return std::get<DateTime>(v_).days;
    }
    return 0;
}

Money Variant::convertToMoney() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return Money();
        case VariantType::Bool: return Money::fromInt(std::get<bool>(v_) ? 1 : 0);
        case VariantType::Int: return Money::fromInt(std::get<std::int64_t>(v_));
        case VariantType::Double: return Money::fromDouble(std::get<double>(v_));
        case VariantType::Currency: return std::get<Money>(v_);
        // Money::parse first keeps decimal text exact; text it rejects but that reads as a double
        // goes through fromDouble.
        case VariantType::String: {
            if (auto m = Money::parse(std::get<std::string>(v_))) return *m;
            double d;
            if (ParseDouble(std::get<std::string>(v_), d)) return Money::fromDouble(d);
            Bad(*this, "Currency");
        }
        case VariantType::DateTime: return Money::fromDouble(std::get<DateTime>(v_).days);
    }
    return Money();
}

std::string Variant::toString() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return {};
        case VariantType::Bool: return std::get<bool>(v_) ? "True" : "False";
        case VariantType::Int: return std::to_string(std::get<std::int64_t>(v_));
        case VariantType::Double: {
            return os::FormatDouble(std::get<double>(v_));
        }
        case VariantType::Currency: return std::get<Money>(v_).toString();
        case VariantType::String: return std::get<std::string>(v_);
        case VariantType::DateTime: return std::get<DateTime>(v_).toIso();
    }
    return {};
}

DateTime Variant::toDateTime() const {
    switch (type()) {
        case VariantType::Empty:
        case VariantType::Null: return DateTime{};
        case VariantType::DateTime: return std::get<DateTime>(v_);
        case VariantType::String: {
            if (auto d = DateTime::parseIso(std::get<std::string>(v_))) return *d;
            double n;
            if (ParseDouble(std::get<std::string>(v_), n)) return DateTime{n};
            Bad(*this, "Date");
        }
        default: return DateTime{toDouble()};
    }
}

// Null and Empty equal each other only. Mixed numbers are exact through Money unless a Double is
// present, so Int 1, Bool True and Currency 1 are equal; Int 12 never equals String "12".
bool operator==(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.type() == b.type()) return a.v_ == b.v_;
    if (a.isNumeric() && b.isNumeric()) {
        if (a.type() == VariantType::Double || b.type() == VariantType::Double) return a.toDouble() == b.toDouble();
        return a.toMoney() == b.toMoney();
    }
    return false;
}

int Variant::compare(const Variant& a, const Variant& b, bool ignoreCase) {
    // A null against a non-null gives 0 - 1 = -1, so nulls sort first; two nulls give 0.
    if (a.isNull() || b.isNull()) return (a.isNull() ? 0 : 1) - (b.isNull() ? 0 : 1);
    if (a.isNumeric() && b.isNumeric()) {
        if (a.type() == VariantType::Double || b.type() == VariantType::Double) {
            double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        auto x = a.toMoney(), y = b.toMoney();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A DateTime on either side forces both through toDateTime, so unreadable text raises here.
    if (a.type() == VariantType::DateTime || b.type() == VariantType::DateTime) {
        double x = a.toDateTime().days, y = b.toDateTime().days;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Remaining mixes compare as bytes: Int 12 against String "9" puts "12" first.
    std::string x = a.toString(), y = b.toString();
    if (ignoreCase) {
        x = LowerText(x);
        y = LowerText(y);
    }
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace db
