/*
 * Provides ASCII case folding, trimming, and locale-independent number parsing and formatting
 * built on std::from_chars and std::to_chars.
 */
#include "platform/os/Text.h"

#include <charconv>

namespace os {

// Only a to z are changed; bytes 0x80 and above pass through, so multibyte UTF-8 sequences stay
// intact.
static char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool ParseInteger(std::string_view text, long long& value) {
    std::string_view t = TrimView(text);
    bool negative = false;
    // The sign comes before any hex prefix, so "-0x10" gives -16. "0x-10" fails because from_chars
    // into an unsigned type takes no sign.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The size tests keep a bare "0x" or "$" from counting as a prefix. Such text then fails to
    // parse in full and returns false.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() > 1 && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    // A negative number may reach 2^63, so "-9223372036854775808" parses. The unsigned 0 -
    // magnitude wraps to the bit pattern of that value before the cast.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (magnitude > limit) return false;
    value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

std::string FormatDouble(double value, int significant) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals) {
    char buf[400];
    // Fixed notation of a large value such as 1e308 needs over 300 digits, hence the big buffer.
    // If it still does not fit, the result falls back to 15 significant digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return FormatDouble(value);
    return std::string(buf, r.ptr);
}

bool ParseDouble(std::string_view text, double& value) {
    text = TrimView(text);
    // from_chars for double accepts a leading "-" but not "+", so a "+" is removed here first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

}  // namespace os
