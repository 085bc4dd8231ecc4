/*
 * Measures text widths on the server as the browser would draw them, by laying the text out with
 * pango in the client's font stack and reading its logical extent.
 */
#include "platform/web/TextMeasure.h"

#include <pango/pangocairo.h>

#include <memory>
#include <mutex>

#include "platform/web/StdControls.h"

namespace web {

// Keep in step with --tv-font and --tv-font-ar of client/style.css.
const char* const kClientFont = "Segoe UI, Noto Sans, DejaVu Sans, Arial, sans-serif";
const char* const kClientFontArabic = "Noto Naskh Arabic, Noto Sans Arabic, Segoe UI, Noto Sans, sans-serif";

int MeasureTextWidth(const std::string& text, const Font& font, bool rightToLeft) {
    if (text.empty()) return 0;
    // One font map and context for the process; pango contexts are not thread-safe.
    static std::mutex mu;
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        // The browser places glyphs at fractional positions without hinting; so do we.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    std::lock_guard<std::mutex> lock(mu);
    std::string family = rightToLeft ? kClientFontArabic : kClientFont;
    // A font's own name goes first, with the client's stack after it as fallback, e.g. "Tahoma,
    // Segoe UI, …".
    if (!font.name.empty()) family = font.name + ", " + family;
    std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> desc(pango_font_description_new(),
                                                                                pango_font_description_free);
    pango_font_description_set_family(desc.get(), family.c_str());
    // The absolute size is pixels times PANGO_SCALE; a size of 0 takes kClientFontSize, 13 px.
    pango_font_description_set_absolute_size(desc.get(), (font.size > 0 ? font.size : kClientFontSize) * PANGO_SCALE);
    pango_font_description_set_weight(desc.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, desc.get());
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // The logical width is in pango units and is rounded up to whole pixels, e.g. 10241 units give
    // (10241 + 1023) / 1024 = 11 px.
    return (logical.width + PANGO_SCALE - 1) / PANGO_SCALE;
}

int LabelTextWidth(const Label& label) {
    // Measures the caption in its form's direction, which also picks the Arabic stack for right to
    // left.
    return MeasureTextWidth(label.Caption().Pick(label.RightToLeft()), label.GetFont(), label.RightToLeft());
}

}  // namespace web
