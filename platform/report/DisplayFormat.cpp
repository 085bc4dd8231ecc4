/*
 * Turns report values into printed text. FormatValue splits the format at its colon into a kind
 * and a pattern. It hands numbers to FormatNumber, which rounds through db::Money, and integers to
 * FormatDate or FormatTime, which put two-digit fields into the pattern.
 */
#include "platform/report/DisplayFormat.h"

#include <cstdio>

namespace report {

namespace {

// Traced for 12345.5 with "#,##0.00": two decimals, both forced, one forced whole digit and
// grouping on. toFixed gives 12345.50, the zeros stay because two are required, and commas go in
// from the right, giving 12,345.50. With "#.##" a value of 0.5 prints as .5, since a lone 0 is
// dropped when no whole digit is forced.
std::string FormatNumber(const db::Money& n, std::string_view pattern) {
    const std::size_t point = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, point);
    const std::string_view fracPart = point == std::string_view::npos ? "" : pattern.substr(point + 1);
    int minDecimals = 0, maxDecimals = 0;
    for (char c : fracPart) {
        if (c == '0') ++minDecimals, ++maxDecimals;
        else if (c == '#') ++maxDecimals;
    }
    if (maxDecimals > 4) maxDecimals = 4;
    if (minDecimals > maxDecimals) minDecimals = maxDecimals;
    const bool grouping = intPart.find(',') != std::string_view::npos;
    int minWhole = 0;
    for (char c : intPart) minWhole += c == '0';

    // Rounded as money is (halves to even), then split at the point.
    std::string digits = n.toFixed(maxDecimals);
    // The sign is taken off before padding and grouping so zeros and commas never land next to it,
    // and it is put back at the end.
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    const std::size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
    while (int(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
    if (whole == "0" && minWhole == 0 && !fraction.empty()) whole.clear();
    while (int(whole.size()) < minWhole) whole.insert(whole.begin(), '0');
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(std::size_t(i), ",");
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string Replace(std::string text, std::string_view token, const std::string& by) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

std::string Two(std::int64_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", int(v % 100));
    return buf;
}

std::string FormatDate(std::int64_t d, std::string_view pattern) {
    if (d == 0) return "";
    char year[8];
    std::snprintf(year, sizeof year, "%04d", int(d / 10000 % 10000));
    std::string out(pattern.empty() ? "dd/mm/yyyy" : pattern);
    out = Replace(out, "yyyy", year);
    out = Replace(out, "mm", Two(d / 100));
    return Replace(out, "dd", Two(d));
}

std::string FormatTime(std::int64_t t, std::string_view pattern) {
    std::string out(pattern.empty() ? "hh:nn" : pattern);
    // FormatTime(930, "") takes hh from 9 and nn from 930 % 100, giving 09:30.
    out = Replace(out, "hh", Two(t / 100));
    return Replace(out, "nn", Two(t));
}

}  // namespace

std::string FormatValue(const Value& value, std::string_view format) {
    if (value.IsNull()) return "";
    if (format.empty()) return value.AsText();
    const std::size_t colon = format.find(':');
    const std::string_view kind = format.substr(0, colon);
    const std::string_view pattern = colon == std::string_view::npos ? "" : format.substr(colon + 1);
    // Text that db::Money cannot parse is printed as it stands, whatever the format.
    if (value.kind() == Value::Kind::Text && !db::Money::parse(value.text())) return value.text();
    if (kind == "money") return FormatNumber(value.AsNumber(), "#,##0.00");
    if (kind == "integer") return FormatNumber(value.AsNumber(), "0");
    if (kind == "number") return FormatNumber(value.AsNumber(), pattern.empty() ? "0.####" : pattern);
    if (kind == "date") return FormatDate(value.AsInteger(), pattern);
    if (kind == "time") return FormatTime(value.AsInteger(), pattern);
    return value.AsText();
}

}  // namespace report
