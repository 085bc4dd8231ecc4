#include "platform/report/XmlText.h"

#include <glib.h>

namespace report {

void AppendXmlText(std::string& out, std::string_view text, bool attribute) {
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
