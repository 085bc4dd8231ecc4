/*
 * Money arithmetic widens values to __int128 and, where it divides, rounds with DivHalfEven. Each
 * result is narrowed through Checked, which raises MoneyOverflow outside the int64 range. Text
 * enters through parse, which returns nullopt on failure, or through fromText, which throws. It
 * leaves through toFixed and toString, which build the digits by hand with "." as the point.
 */
#include "platform/db/Money.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/os/Text.h"

namespace db {
namespace {

using i128 = __int128;

std::int64_t Checked(i128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw MoneyOverflow();
    return static_cast<std::int64_t>(v);
}

// n / d rounded to the nearest integer, halves to even.
i128 DivHalfEven(i128 n, i128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Division truncates toward zero, so q and r take n's sign, and the doubled remainder is
    // compared with d. For example, 25/10 gives 2 (a half, q even), 35/10 gives 4, and -25/10
    // gives -2.
    i128 q = n / d, r = n % d;
    if (r == 0) return q;
    i128 twice = (r < 0 ? -r : r) * 2;
    int sign = n < 0 ? -1 : 1;
    if (twice > d || (twice == d && (q % 2 != 0))) q += sign;
    return q;
}

// Indexed by 4 - decimals in toFixed and rounded.
const i128 kPow10[] = {1, 10, 100, 1000, 10000};

}  // namespace

Money Money::fromInt(std::int64_t units) { return fromScaled(Checked(static_cast<i128>(units) * kScale)); }

Money Money::fromDoubleByText(double value) {
    if (!std::isfinite(value)) throw MoneyOverflow();
    // Values beyond this bound throw at once, and parse still refuses any whose scaled value
    // leaves int64.
    if (std::fabs(value) > 9.3e14) throw MoneyOverflow();
    // Fifteen significant digits give back the decimal a number was written as (0.1 + 0.2
    // reads 0.3, 1.23455 stays 1.23455) as long as they reach the fourth decimal; larger
    // values take every digit the double holds.
    const int digits = std::fabs(value) < 1e11 ? 15 : 17;
    std::string text = os::FormatDouble(value, digits);
    if (text.find_first_of("eE") != std::string::npos)
        text = os::FormatFixed(value, digits);  // tiny values: plain form
    return fromText(text);
}

std::optional<Money> Money::parse(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    bool neg = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    i128 whole = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        whole = whole * 10 + (t[i] - '0');
        digits = true;
        // Checking each digit keeps the i128 from overflowing on long digit runs.
        if (whole > (i128)std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    }
    i128 frac = 0;  // first four decimals
    int fracDigits = 0;
    int fifth = -1;  // fifth decimal, and whether anything non-zero follows it
    bool beyond = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            digits = true;
            int d = t[i] - '0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fifth < 0) fifth = d;
            else if (d != 0) beyond = true;
        }
    }
    if (i != t.size() || !digits) return std::nullopt;
    // Pads to four decimals, so "2.5" gives frac 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    i128 v = whole * kScale + frac;
    // Rounds half to even on the fifth decimal. For example, "1.23455" has frac 2345, fifth 5,
    // nothing beyond and v odd, so it becomes 12346; "1.23445" stays 12344.
    if (fifth > 5 || (fifth == 5 && (beyond || v % 2 != 0))) v += 1;
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return fromScaled(static_cast<std::int64_t>(v));
}

Money Money::fromText(std::string_view text) {
    auto m = parse(text);
    if (m) return *m;
    // Distinguish a well-formed but too large number from bad text.
    bool numeric = !text.empty();
    // Text made only of number characters is taken to have failed parse by size, so it is reported
    // as overflow, not as bad text.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ')) numeric = false;
    if (numeric) throw MoneyOverflow();
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid amount");
}

std::string Money::toFixed(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    // For example, toFixed(2) of 2.345: v is 23450, 23450/100 leaves a half, and 234 is even, so
    // the result is "2.34".
    i128 v = DivHalfEven(v_, kPow10[4 - decimals]);
    bool neg = v < 0;
    unsigned __int128 a = neg ? -(unsigned __int128)v : (unsigned __int128)v;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(a % 10)));
        a /= 10;
    } while (a);
    if (decimals > 0) {
        while ((int)digits.size() <= decimals) digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - decimals, '.');
    }
    return neg ? "-" + digits : digits;
}

std::string Money::toString() const {
    std::string s = toFixed(4);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    i128 p = kPow10[4 - decimals];
    // Rounds in place and scales back: 2.345 at 2 decimals gives 234 * 100 = 23400.
    return fromScaled(Checked(DivHalfEven(v_, p) * p));
}

Money Money::operator-() const { return fromScaled(Checked(-(i128)v_)); }
Money Money::operator+(Money o) const { return fromScaled(Checked((i128)v_ + o.v_)); }
Money Money::operator-(Money o) const { return fromScaled(Checked((i128)v_ - o.v_)); }
// The product of two scaled values carries the scale twice, so it is divided once by kScale.
Money Money::operator*(Money o) const { return fromScaled(Checked(DivHalfEven((i128)v_ * o.v_, kScale))); }
Money Money::operator*(std::int64_t n) const { return fromScaled(Checked((i128)v_ * n)); }

Money Money::operator/(Money o) const {
    if (o.v_ == 0) throw std::domain_error("Division by zero");
    // The dividend is scaled first to keep four decimals: 1/3 gives 3333, that is 0.3333.
    return fromScaled(Checked(DivHalfEven((i128)v_ * kScale, o.v_)));
}

Money Money::operator/(std::int64_t n) const {
    if (n == 0) throw std::domain_error("Division by zero");
    return fromScaled(Checked(DivHalfEven(v_, n)));
}

}  // namespace db
