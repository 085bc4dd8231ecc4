#pragma once
// Widths of texts as the browser client draws them: measured with pango in the client's own
// font stack and size (style.css), so the server can place controls around a label whose
// width the browser decides.
#include <string>

#include "platform/web/Control.h"

namespace web {

class Label;

// The client's font families (left to right and right to left) and its size in pixels.
extern const char* const kClientFont;
extern const char* const kClientFontArabic;
constexpr int kClientFontSize = 13;

// Width in pixels of one line of text in the font (empty name / size 0: the client's).
int MeasureTextWidth(const std::string& text, const Font& font = {}, bool rightToLeft = false);
// The width an auto-sized label takes for its caption in its form's language.
int LabelTextWidth(const Label& label);

}  // namespace web
