#pragma once
// A prepared report: pages of positioned items, ready for export. Coordinates are pixels
// at 96 per inch from the top-left corner of the paper.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture/Image.h"

namespace report {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
enum class Direction { FromText, LeftToRight, RightToLeft };

struct TextStyle {
    // A comma-separated family list: the first that has a glyph draws it.
    std::string font = "Noto Sans,Amiri";
    double size = 10;  // points
    bool bold = false, italic = false;
    std::uint32_t color = 0xFF000000u;  // ARGB
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    Direction direction = Direction::FromText;
    bool wordWrap = true;
    double padding = 2;  // pixels on every side
};

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 1;
    std::uint32_t color = 0xFF000000u;
    bool Any() const { return left || top || right || bottom; }
};

// Bytes [begin, end) of a text that came from one expression's value.
struct TextSpan {
    std::size_t begin = 0, end = 0;
};

struct PreparedItem {
    enum class Kind { Text, Picture, Line, Rect, Modules };
    Kind kind = Kind::Text;
    std::string name;  // the template object's name
    Box box;
    std::uint32_t fill = 0;  // ARGB; 0 is none
    Frame frame;
    // Text; values inserted into other text are laid out as bidirectional isolates, so
    // "Customer: Ali Co." keeps its period and "-12.50" its sign inside an Arabic line
    std::string text;
    std::vector<TextSpan> values;
    TextStyle style;
    // Picture: drawn into the box, keeping its aspect ratio when asked
    std::shared_ptr<const picture::Image> picture;
    bool keepAspect = true, center = true;
    // Line: from (x, y) to (x + w, y + h)
    double lineWidth = 1;
    std::uint32_t lineColor = 0xFF000000u;
    // Modules: a square code of moduleCount² cells (1 = dark) inside a quiet zone of
    // `margin` light cells on every side, filling the box
    std::vector<std::uint8_t> modules;
    int moduleCount = 0, margin = 0;
};

struct PreparedPage {
    double widthPx = 0, heightPx = 0;
    std::vector<PreparedItem> items;
};

// Local date and time used for [Date], [Time] and the export's metadata.
struct Timestamp {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    static Timestamp Now();
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    std::string name;     // the template's report name
    std::string printer;  // recorded only; nothing is printed
    Timestamp created;
    std::vector<std::string> warnings;  // objects not printed and why
};

constexpr double kPxPerMm = 96.0 / 25.4;

}  // namespace report
