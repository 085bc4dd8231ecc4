#pragma once
// Exact fixed-point money: a 64-bit integer of ten-thousandths. Sums and differences are
// exact; products and quotients are rounded to 0.0001 with halves to even; every result
// that leaves the 64-bit range raises MoneyOverflow. Text always uses "." as the decimal
// point, whatever the process locale.
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("Money value out of range") {}
};

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromScaled(std::int64_t scaled) {
        Money m;
        m.v_ = scaled;
        return m;
    }
    static Money fromInt(std::int64_t units);
    // Rounded to 4 decimals, halves to even (applied to the exact binary value's decimal form).
    static Money fromDouble(double value) {
        // Fast path: well inside the exact range and clearly away from a half ten-thousandth,
        // rounding the scaled value gives the same answer as the decimal route.
        if (value > -1e9 && value < 1e9) {
            double scaled = value * kScale;
            double fl = __builtin_floor(scaled);
            double frac = scaled - fl;
            if (frac < 0.499 || frac > 0.501) return fromScaled(static_cast<std::int64_t>(frac < 0.5 ? fl : fl + 1));
        }
        return fromDoubleByText(value);
    }
    // Plain decimal text: optional sign, digits, optional "." and digits (more than four
    // decimals are rounded half to even). Surrounding blanks allowed. nullopt on bad text.
    static std::optional<Money> parse(std::string_view text);
    // As parse, but bad text raises std::invalid_argument and overflow MoneyOverflow.
    static Money fromText(std::string_view text);

    constexpr std::int64_t scaled() const { return v_; }
    double toDouble() const { return static_cast<double>(v_) / kScale; }
    // Shortest exact text: "12.5", "-0.0001", "3".
    std::string toString() const;
    // Fixed number of decimals (0..4), rounded half to even: toFixed(2) of 2.345 is "2.34".
    std::string toFixed(int decimals) const;
    // Rounded to the given number of decimals (0..4), halves to even.
    Money rounded(int decimals) const;

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator*(Money o) const;
    Money operator*(std::int64_t n) const;
    Money operator/(Money o) const;  // std::domain_error on division by zero
    Money operator/(std::int64_t n) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money& operator*=(Money o) { return *this = *this * o; }
    Money& operator/=(Money o) { return *this = *this / o; }

    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Money b) = default;

private:
    static Money fromDoubleByText(double value);
    std::int64_t v_ = 0;
};

}  // namespace db
