#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// Exact decimal with four places (value × 10^4 in 64 bits), the way the system keeps
// money. Products and quotients are rounded to 0.0001, halves to even; sums are exact.
// Overflow throws report::Error rather than wrapping.
class Number {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Number() = default;
    static constexpr Number FromScaled(std::int64_t scaled) {
        Number n;
        n.scaled_ = scaled;
        return n;
    }
    static Number FromInt(std::int64_t value);
    // Rounded to four places, halves to even.
    static Number FromDouble(double value);
    // "12", "-3.5", "1234.56789" (rounded), "+7"; nothing else (no exponent, no grouping).
    static std::optional<Number> Parse(std::string_view text);

    std::int64_t scaled() const { return scaled_; }
    double ToDouble() const { return double(scaled_) / kScale; }
    bool IsZero() const { return scaled_ == 0; }
    bool IsWhole() const { return scaled_ % kScale == 0; }

    Number operator+(Number other) const;
    Number operator-(Number other) const;
    Number operator*(Number other) const;
    // Throws report::Error on division by zero.
    Number operator/(Number other) const;
    Number operator-() const;
    Number& operator+=(Number other) { return *this = *this + other; }
    auto operator<=>(const Number&) const = default;

    // Plain decimal text with a point, no grouping and no trailing zeros: "28.75", "30".
    std::string ToString() const;
    // Rounded to `decimals` places (0 to 4), halves away from zero as printed figures are:
    // returns the integer part and the fraction digits separately.
    void Split(int decimals, bool& negative, std::string& whole, std::string& fraction) const;

private:
    std::int64_t scaled_ = 0;
};

}  // namespace report
