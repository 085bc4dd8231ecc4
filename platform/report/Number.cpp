/*
 * Implements the four-place fixed-point Number: each value is an int64 count of ten-thousandths.
 * Arithmetic widens to __int128 so no intermediate wraps, and Checked turns any result outside
 * int64 into a report::Error. Multiplication and division rescale through DivideHalfEven, which
 * rounds halves to even. Parse applies the same rounding to digits past the fourth place, while
 * Split rounds halves away from zero for printing, and ToString is built on Split.
 */
#include "platform/report/Number.h"

#include "platform/report/Error.h"

#include <cmath>
#include <limits>

namespace report {

namespace {

[[noreturn]] void Overflow() { throw Error("number out of range"); }

std::int64_t Checked(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min()) Overflow();
    return std::int64_t(v);
}

// numerator / denominator rounded to the nearest integer, halves to even.
__int128 DivideHalfEven(__int128 numerator, __int128 denominator) {
    // A positive denominator leaves the sign to the numerator. Truncating division then puts q
    // toward zero, and the remainder's size decides rounding. Example: 25/10 gives q 2 with twice
    // the remainder equal to 10, and q is even, so it stays 2; 35/10 gives 3, which is odd, so 4;
    // -25/10 stays -2.
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    __int128 q = numerator / denominator, r = numerator % denominator;
    if (r < 0) r = -r;
    const __int128 twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        q += numerator < 0 ? -1 : 1;
    return q;
}

}  // namespace

Number Number::FromInt(std::int64_t value) { return FromScaled(Checked(__int128(value) * kScale)); }

Number Number::FromDouble(double value) {
    const double scaled = std::nearbyint(value * kScale);  // the default rounding mode is to even
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18) Overflow();
    return FromScaled(std::int64_t(scaled));
}

std::optional<Number> Number::Parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    __int128 whole = 0, fraction = 0;
    int digits = 0, fractionDigits = 0;
    bool roundUp = false, sticky = false;
    int extraDigit = -1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            // Keeps four fraction digits, remembers the fifth for rounding and folds any later
            // nonzero digit into sticky. digits counts both parts, so ".5" and "5." parse but "-"
            // does not.
            if (fractionDigits < 4) fraction = fraction * 10 + (text[i] - '0'), ++fractionDigits;
            else if (extraDigit < 0) extraDigit = text[i] - '0';
            else sticky |= text[i] != '0';
        }
    }
    if (digits == 0 || i != text.size()) return std::nullopt;
    for (; fractionDigits < 4; ++fractionDigits) fraction *= 10;
    __int128 scaled = whole * kScale + fraction;
    // Rounds the magnitude before the sign is applied: "1.00005" stays 10000 (even), "1.00015"
    // becomes 10002, and "1.000051" rounds up through sticky.
    if (extraDigit > 5 || (extraDigit == 5 && (sticky || scaled % 2 != 0))) roundUp = true;
    if (roundUp) ++scaled;
    if (negative) scaled = -scaled;
    if (scaled > std::numeric_limits<std::int64_t>::max() || scaled < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return FromScaled(std::int64_t(scaled));
}

Number Number::operator+(Number o) const { return FromScaled(Checked(__int128(scaled_) + o.scaled_)); }
Number Number::operator-(Number o) const { return FromScaled(Checked(__int128(scaled_) - o.scaled_)); }
Number Number::operator-() const { return FromScaled(Checked(-__int128(scaled_))); }

// Both operands carry the scale, so the product is divided by kScale once: 1.5 * 1.5 is 15000 *
// 15000 / 10000 = 22500, that is 2.25.
Number Number::operator*(Number o) const {
    return FromScaled(Checked(DivideHalfEven(__int128(scaled_) * o.scaled_, kScale)));
}

Number Number::operator/(Number o) const {
    if (o.scaled_ == 0) throw Error("division by zero");
    return FromScaled(Checked(DivideHalfEven(__int128(scaled_) * kScale, o.scaled_)));
}

std::string Number::ToString() const {
    bool negative = false;
    std::string whole, fraction;
    Split(4, negative, whole, fraction);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

void Number::Split(int decimals, bool& negative, std::string& whole, std::string& fraction) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    __int128 v = scaled_;
    negative = v < 0;
    if (negative) v = -v;
    __int128 unit = 1;
    // unit is 10^(4 - decimals); adding half a unit before dividing rounds away from zero.
    // Example: 28.75 (287500) at one place gives (287500 + 500) / 1000 = 288, so whole "28" and
    // fraction "8".
    for (int i = decimals; i < 4; ++i) unit *= 10;
    v = (v + unit / 2) / unit;  // halves away from zero
    __int128 denominator = 1;
    for (int i = 0; i < decimals; ++i) denominator *= 10;
    __int128 w = v / denominator, f = v % denominator;
    whole.clear();
    do {
        whole.insert(whole.begin(), char('0' + int(w % 10)));
        w /= 10;
    } while (w > 0);
    fraction.assign(std::size_t(decimals), '0');
    for (int i = decimals - 1; i >= 0; --i, f /= 10) fraction[std::size_t(i)] = char('0' + int(f % 10));
    if (negative && v == 0) negative = false;
}

}  // namespace report
