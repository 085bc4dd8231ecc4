/*
 * Provides locale-free text helpers: number parsing that gives 0 instead of failing, padded and
 * general number texts, pattern replacement, word extraction over ASCII delimiters, and a form
 * finder. The word functions share IsWordDelimiter, so bytes of multi-byte UTF-8 characters never
 * count as delimiters.
 */
#include "complib/T11_Text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/os/Text.h"

bool IsBlank(std::string_view text) { return os::TrimView(text).empty(); }

bool TextIsTrue(std::string_view text) { return os::EqualsIgnoreCase(text, "TRUE"); }

int StrToIntZero(std::string_view text) {
    long long value;
    // The text is parsed as long long first, so an out-of-range value such as "3000000000" gives 0
    // instead of wrapping.
    if (!os::ParseInteger(text, value) || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

double StrToFloatZero(std::string_view text) {
    std::string_view t = os::TrimView(text);
    // std::from_chars accepts no leading '+', so one is removed here. "++1" is then refused and
    // gives 0, as do trailing characters, infinities and NaN.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty() || t[0] == '+') return 0;
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return 0;
    return value;
}

std::string IntToStrZero(int width, std::int64_t value) {
    // For width 5 and value -42, pad is 5 - 3 = 2, giving "-0042". A width of 21 acts as 5, and a
    // negative width pads nothing.
    int w = width % 16;
    std::string digits = value < 0 ? std::to_string(value).substr(1) : std::to_string(value);
    std::string sign = value < 0 ? "-" : "";
    int pad = w - static_cast<int>(sign.size() + digits.size());
    return sign + std::string(pad > 0 ? pad : 0, '0') + digits;
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

std::string BoolToText(bool flag) { return flag ? "True" : "False"; }

std::string FloatToText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string StrReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern,
                       unsigned flags) {
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (oldPattern.empty()) return std::string(text);
    const bool ignoreCase = flags & rfIgnoreCase;
    const std::string hay = ignoreCase ? os::AsciiUpper(text) : std::string(text);
    const std::string needle = ignoreCase ? os::AsciiUpper(oldPattern) : std::string(oldPattern);
    std::string out;
    size_t from = 0;
    while (true) {
        size_t at = hay.find(needle, from);
        if (at == std::string::npos) break;
        // Positions come from the upper-cased copy, but the pieces are copied from the original
        // text, so kept text keeps its case: "aXbx" with "x", "-" and both flags gives "a-b-".
        out.append(text.substr(from, at - from));
        out.append(newPattern);
        from = at + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(text.substr(from));
    return out;
}

bool IsWordDelimiter(char c, std::string_view delimiters) {
    return static_cast<unsigned char>(c) < 0x80 && delimiters.find(c) != std::string_view::npos;
}

std::string ExtractWord(std::string& text, std::string_view delimiters) {
    // ",ab,cd" with "," gives "ab" and leaves ",cd"; an empty text gives "" and stays empty.
    size_t start = !text.empty() && IsWordDelimiter(text[0], delimiters) ? 1 : 0;
    size_t end = start;
    while (end < text.size() && !IsWordDelimiter(text[end], delimiters)) ++end;
    std::string word = text.substr(start, end - start);
    text.erase(0, end);
    return word;
}

int ExtractWordAsInteger(std::string& text, std::string_view delimiters) {
    return StrToIntZero(ExtractWord(text, delimiters));
}

bool ExtractWordAsBoolean(std::string& text, std::string_view delimiters) {
    return TextIsTrue(ExtractWord(text, delimiters));
}

int WordCount(std::string_view text, std::string_view delimiters) {
    int count = 0;
    bool inWord = false;
    for (char c : text) {
        bool delimiter = IsWordDelimiter(c, delimiters);
        // A word is counted at its first character after a delimiter or the start, so "a,,b," with
        // "," counts 2.
        if (!delimiter && !inWord) ++count;
        inWord = !delimiter;
    }
    return count;
}

namespace {
std::mutex g_formFinderMutex;
std::function<bool(const std::string&)> g_formFinder;
}  // namespace

bool BringFormToFront(const std::string& name) {
    std::function<bool(const std::string&)> finder;
    {
        std::lock_guard<std::mutex> lock(g_formFinderMutex);
        // The handler is copied under the lock and called outside it, so a slow handler, or one
        // that installs another handler, neither blocks other callers nor deadlocks.
        finder = g_formFinder;
    }
    return finder ? finder(name) : false;
}

void SetBringFormToFrontHandler(std::function<bool(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(g_formFinderMutex);
    g_formFinder = std::move(handler);
}
