#include "platform/report/TextLayout.h"

#include <mutex>

namespace report {

namespace {

// One font map for the process. Pango's default map is one per thread, so every server
// thread that ever printed kept its own copy of every font it loaded, and the server grew
// with each thread that took a print. Pango objects are not thread-safe: every use of the
// shared map, its contexts and layouts goes under this lock.
std::recursive_mutex& PangoLock() {
    static std::recursive_mutex m;
    return m;
}

PangoFontMap* SharedFontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

PangoContext* NewContext(PangoDirection direction) {
    PangoContext* ctx = pango_font_map_create_context(SharedFontMap());
    pango_cairo_context_set_resolution(ctx, 96);
    // Unhinted metrics: the same glyph advances on screen, in measuring and in the PDF.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_context_set_base_dir(ctx, direction);
    return ctx;
}

constexpr gunichar kFirstStrongIsolate = 0x2068, kPopIsolate = 0x2069;

// The script direction of a letter: 1 right to left, -1 left to right, 0 none.
int LetterDirection(gunichar c) {
    if (!g_unichar_isalpha(c)) return 0;
    switch (g_unichar_get_script(c)) {
        case G_UNICODE_SCRIPT_ARABIC:
        case G_UNICODE_SCRIPT_HEBREW:
        case G_UNICODE_SCRIPT_SYRIAC:
        case G_UNICODE_SCRIPT_THAANA:
        case G_UNICODE_SCRIPT_NKO: return 1;
        case G_UNICODE_SCRIPT_COMMON:
        case G_UNICODE_SCRIPT_INHERITED: return 0;
        default: return -1;
    }
}

// The direction of the first letter that has one, looking past inserted values (isolates)
// first, as a paragraph's base direction is found; when only values have letters, the
// first of those decides. Text without letters is left to right.
bool IsRtl(const std::string& text, Direction d) {
    if (d != Direction::FromText) return d == Direction::RightToLeft;
    for (bool skipIsolates : {true, false}) {
        int isolates = 0;
        for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
            const gunichar c = g_utf8_get_char_validated(p, -1);
            if (c == gunichar(-1) || c == gunichar(-2)) return false;
            if (c >= 0x2066 && c <= 0x2068) ++isolates;
            if (c == kPopIsolate && isolates > 0) --isolates;
            if (skipIsolates && isolates > 0) continue;
            if (const int dir = LetterDirection(c)) return dir > 0;
        }
    }
    return false;
}

void AppendChar(std::string& out, gunichar c) {
    char buf[8];
    out.append(buf, std::size_t(g_unichar_to_utf8(c, buf)));
}

// The text with each inserted value wrapped in a first-strong isolate, so its own
// direction and punctuation stay together whatever text surrounds it. A value that is
// the whole text needs none.
std::string WithIsolates(const std::string& text, const std::vector<TextSpan>& values) {
    if (values.empty() || (values.size() == 1 && values[0].begin == 0 && values[0].end == text.size())) return text;
    std::string out;
    std::size_t at = 0;
    for (const TextSpan& v : values) {
        if (v.begin < at || v.end > text.size() || v.begin == v.end) continue;
        out.append(text, at, v.begin - at);
        AppendChar(out, kFirstStrongIsolate);
        out.append(text, v.begin, v.end - v.begin);
        AppendChar(out, kPopIsolate);
        at = v.end;
    }
    out.append(text, at);
    return out;
}

}  // namespace

TextEngine::TextEngine() {
    std::lock_guard<std::recursive_mutex> lock(PangoLock());
    ltr_ = NewContext(PANGO_DIRECTION_LTR);
    rtl_ = NewContext(PANGO_DIRECTION_RTL);
    noHyphens_ = pango_attr_list_new();
    // Breaking inside a word must never add a hyphen (it would corrupt Arabic words).
    pango_attr_list_insert(noHyphens_, pango_attr_insert_hyphens_new(FALSE));
}

TextEngine::~TextEngine() {
    std::lock_guard<std::recursive_mutex> lock(PangoLock());
    for (auto& [key, font] : fonts_) pango_font_description_free(font);
    pango_attr_list_unref(noHyphens_);
    g_object_unref(ltr_);
    g_object_unref(rtl_);
}

const PangoFontDescription* TextEngine::Font(const TextStyle& style) {
    std::string key =
        style.font + '|' + std::to_string(style.size) + (style.bold ? "b" : "") + (style.italic ? "i" : "");
    PangoFontDescription*& font = fonts_[key];
    if (!font) {
        font = pango_font_description_from_string(style.font.c_str());
        pango_font_description_set_size(font, int(style.size * PANGO_SCALE + 0.5));
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    }
    return font;
}

PangoLayout* TextEngine::Layout(const std::string& plain, const TextStyle& style, double width,
                                const std::vector<TextSpan>& values) {
    const std::string text = WithIsolates(plain, values);
    // The base direction decides the order of mixed runs; alignment stays as the template
    // says (auto direction off, so pango does not mirror left and right).
    PangoLayout* layout = pango_layout_new(IsRtl(text, style.direction) ? rtl_ : ltr_);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_font_description(layout, Font(style));
    pango_layout_set_attributes(layout, noHyphens_);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    const double inner = width - 2 * style.padding;
    if (style.wordWrap && inner > 0) {
        pango_layout_set_width(layout, int(inner * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        switch (style.align) {
            case HAlign::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
            case HAlign::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
            case HAlign::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
            case HAlign::Justify:
                pango_layout_set_alignment(layout, IsRtl(text, style.direction) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
                pango_layout_set_justify(layout, TRUE);
                break;
        }
    }
    return layout;
}

TextEngine::Extent TextEngine::Measure(const std::string& text, const TextStyle& style, double width,
                                       const std::vector<TextSpan>& values) {
    std::lock_guard<std::recursive_mutex> lock(PangoLock());
    PangoLayout* layout = Layout(text, style, width, values);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const Extent extent{double(logical.height) / PANGO_SCALE + 2 * style.padding, pango_layout_get_line_count(layout)};
    g_object_unref(layout);
    return extent;
}

void TextEngine::Draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Box& box,
                      const std::vector<TextSpan>& values) {
    std::lock_guard<std::recursive_mutex> lock(PangoLock());
    PangoLayout* layout = Layout(text, style, box.w, values);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const double textW = double(logical.width) / PANGO_SCALE, textH = double(logical.height) / PANGO_SCALE;
    double x = box.x + style.padding, y = box.y + style.padding;
    if (!style.wordWrap || box.w - 2 * style.padding <= 0) {
        // Unwrapped text is one long line, aligned here by its measured width.
        const double room = box.w - 2 * style.padding - textW;
        if (style.align == HAlign::Right) x += room;
        else if (style.align == HAlign::Center) x += room / 2;
        x -= double(logical.x) / PANGO_SCALE;
    }
    const double roomY = box.h - 2 * style.padding - textH;
    if (style.valign == VAlign::Bottom) y += roomY;
    else if (style.valign == VAlign::Center) y += roomY / 2;

    // Text that overflows its box is cut at the box; text inside needs no clip (a clip
    // per memo makes the PDF much larger and slower to write).
    const double inkX = x + double(ink.x) / PANGO_SCALE, inkY = y + double(ink.y) / PANGO_SCALE;
    const bool overflows = inkX < box.x || inkY < box.y || inkX + double(ink.width) / PANGO_SCALE > box.x + box.w ||
                           inkY + double(ink.height) / PANGO_SCALE > box.y + box.h;
    if (overflows) {
        cairo_save(cr);
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        cairo_clip(cr);
    }
    const std::uint32_t c = style.color;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    if (overflows) cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace report
