#pragma once
// Texts that break naive SQL, LIKE patterns, HTML or number parsing, for typing into every
// text field and filter: quotes, statement separators and comments, wildcards, Arabic,
// emoji, control characters, markup, very long texts, and numbers written as text.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/Inputs.h"

namespace hostile {

inline const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = {
        // SQL
        "'",
        "''",
        "O'Brien",
        "\"quoted\"",
        "admin'--",
        "' OR '1'='1",
        "admin\" OR \"\"=\"",
        "x'; DELETE FROM secUsers; --",
        "a'; DROP TABLE Bill; --",
        "1; DROP TABLE secUsers",
        "--",
        ";",
        "12 OR 1=1",
        "\\",
        "\\' \\\\",
        ":x",
        "$1",
        "?",
        // LIKE and pattern characters
        "%",
        "_",
        "a%_b",
        "100% _under_",
        "[",
        "]",
        "*",
        // Languages and characters
        "مطعم الريّان",
        "🍕🍔 x 2",
        "\u202Eright-to-left override",
        "line\nbreak\ttab",
        // Markup
        "<script>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "&amp; &lt;",
        // Numbers written as text
        "1;DROP",
        "1e400",
        "--1",
        "-1",
        "+5",
        "٣",
        "٣٫٥",
        "١٢",
        "0x10",
        "1,5",
        " 7 ",
        "1.2.3",
        ".",
        "NaN",
        "99999999999999999999999",
        "922337203685477",
        "0.00005",
        // NUL and very long texts
        std::string("ad\0mins", 7),
        std::string(20000, 'a'),
        std::string(5000, '\''),
        std::string(3000, '9'),
    };
    return texts;
}

// The text as a field holds it after typing: a NUL cannot be typed and never arrives, and
// direction overrides are dropped (see web::TypedText).
inline std::string AsTyped(std::string text) { return web::TypedText(std::move(text)); }

// What an edit with this character filter and length limit holds once the text is typed
// into it, as the browser shows it.
inline std::string Shown(const std::string& text, const std::string& filter, int maxLength = 0) {
    web::Edit probe(nullptr, "probe");
    probe.SetCharFilter(filter);
    probe.SetMaxLength(maxLength);
    probe.ApplyValue(text);
    return probe.Text();
}

// A short form of a text for failure messages.
inline std::string Label(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }

}  // namespace hostile
