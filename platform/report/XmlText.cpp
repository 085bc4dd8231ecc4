#include "platform/report/XmlText.h"

#include <glib.h>

namespace report {

void AppendXmlText(std::string& out, std::string_view text, bool attribute) {
    // A reader refuses a file holding bytes that are not UTF-8 (and GLib escapes only UTF-8):
    // such bytes are written as U+FFFD, so that the rest of the file still reads.
    std::string valid;
    if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
        gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        valid = made;
        g_free(made);
        text = valid;
    }
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (end == start) return;
        gchar* escaped = g_markup_escape_text(text.data() + start, static_cast<gssize>(end - start));
        out += escaped;
        g_free(escaped);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* kept = nullptr;
        switch (text[i]) {
            case '"': kept = attribute ? "&quot;" : "\""; break;
            case '\'': kept = "'"; break;
            case '\r': kept = "&#13;"; break;
            case '\n': kept = attribute ? "&#10;" : "\n"; break;
            case '\t': kept = attribute ? "&#9;" : "\t"; break;
            default: continue;
        }
        flush(i);
        out += kept;
        start = i + 1;
    }
    flush(text.size());
}

}  // namespace report
