#pragma once
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <vector>

#include "platform/report/Prepared.h"

namespace report {

// Lays out text with pango for measuring and drawing, the same way for both so that
// measured heights match what is drawn. Works in pixels at 96 per inch. One per thread;
// all of them share one font map, used under one lock.
class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // What the text needs inside a box of `width` pixels: its height in pixels, padding
    // included, and the lines it wraps onto. `values` are the spans laid out as isolates
    // (see PreparedItem).
    struct Extent {
        double height = 0;
        int lines = 0;
    };
    Extent Measure(const std::string& text, const TextStyle& style, double width,
                   const std::vector<TextSpan>& values = {});
    void Draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Box& box,
              const std::vector<TextSpan>& values = {});

private:
    // An owned layout (g_object_unref it).
    PangoLayout* Layout(const std::string& text, const TextStyle& style, double width,
                        const std::vector<TextSpan>& values);
    const PangoFontDescription* Font(const TextStyle& style);
    PangoContext* ltr_ = nullptr;
    PangoContext* rtl_ = nullptr;
    PangoAttrList* noHyphens_ = nullptr;
    std::map<std::string, PangoFontDescription*> fonts_;
};

}  // namespace report
