#include "platform/report/BuiltinKinds.h"

#include <glib.h>

#include <algorithm>

#include "platform/report/TextLayout.h"

namespace report {

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

PreparedItem Item(PreparedItem::Kind kind, const Node& object, const Box& box) {
    PreparedItem item;
    item.kind = kind;
    item.name = object.name();
    item.box = box;
    item.fill = ReadColor(object.Get("fill"), 0);
    item.frame = ReadFrame(object);
    return item;
}

// Whether a text surely stays on one line of `width` pixels: no line breaks, and room for
// every character at one and a half times the font's size (wider than the letters, figures
// and signs of ordinary text), so that short values are not laid out twice.
bool SurelyOneLine(const std::string& text, const TextStyle& style, double width) {
    if (text.find('\n') != std::string::npos) return false;
    const double emPx = style.size * 96.0 / 72.0;
    return double(g_utf8_strlen(text.c_str(), gssize(text.size()))) * 1.5 * emPx <= width - 2 * style.padding;
}

// Text with [expressions]: "format" formats their values, "hideIfEmpty" leaves out a memo
// whose expressions all come out blank (so "Customer: [Name]" disappears without a name).
// A memo grows when its text wraps onto more lines than its box shows, so a long name is
// printed whole, never cut after its first line; with "stretch" it takes whatever height
// its text needs, a single line too.
class MemoKind : public ObjectKind {
public:
    std::string Description() const override { return "Text"; }
    void InitNew(Node& object) const override { object.Set("fontSize", "10"); }
    double NeededHeight(const Node& object, ObjectContext& ctx) const override {
        const bool stretch = object.GetBool("stretch");
        const TextStyle style = ReadTextStyle(object);
        if (!stretch && !style.wordWrap) return object.height();
        const ExpandedText e = ctx.Expand(object, object.text());
        if (object.GetBool("hideIfEmpty") && e.allEmpty) return object.height();
        if (!stretch && SurelyOneLine(e.text, style, object.width())) return object.height();
        const TextEngine::Extent text = ctx.Text().Measure(e.text, style, object.width(), e.values);
        return stretch || text.lines > 1 ? std::max(object.height(), text.height) : object.height();
    }
    void Prepare(const Node& object, const Box& box, ObjectContext& ctx,
                 std::vector<PreparedItem>& out) const override {
        ExpandedText e = ctx.Expand(object, object.text());
        if (object.GetBool("hideIfEmpty") && e.allEmpty) return;
        PreparedItem item = Item(PreparedItem::Kind::Text, object, box);
        item.text = std::move(e.text);
        item.values = std::move(e.values);
        item.style = ReadTextStyle(object);
        out.push_back(std::move(item));
    }
};

// A picture file named by "file" (which may hold [expressions], e.g. a logo variable),
// drawn inside the bounds; "keepAspect" and "center" default to true.
class PictureKind : public ObjectKind {
public:
    std::string Description() const override { return "Picture"; }
    void Prepare(const Node& object, const Box& box, ObjectContext& ctx,
                 std::vector<PreparedItem>& out) const override {
        PreparedItem item = Item(PreparedItem::Kind::Picture, object, box);
        const std::string file = ctx.Expand(object, object.Get("file")).text;
        if (!Blank(file)) item.picture = ctx.Picture(file);
        item.keepAspect = object.GetBool("keepAspect", true);
        item.center = object.GetBool("center", true);
        if (item.picture || item.frame.Any() || item.fill) out.push_back(std::move(item));
    }
};

// A line from the top-left corner of its bounds to the bottom-right one (a height of 0
// is a horizontal rule): "lineWidth", "color".
class LineKind : public ObjectKind {
public:
    std::string Description() const override { return "Line"; }
    void Prepare(const Node& object, const Box& box, ObjectContext&, std::vector<PreparedItem>& out) const override {
        PreparedItem item = Item(PreparedItem::Kind::Line, object, box);
        item.lineWidth = object.GetNumber("lineWidth", 1);
        item.lineColor = ReadColor(object.Get("color"), item.lineColor);
        out.push_back(std::move(item));
    }
};

// A rectangle: "fill" and a frame (all sides unless "frame" says otherwise).
class RectKind : public ObjectKind {
public:
    std::string Description() const override { return "Rectangle"; }
    void Prepare(const Node& object, const Box& box, ObjectContext&, std::vector<PreparedItem>& out) const override {
        PreparedItem item = Item(PreparedItem::Kind::Rect, object, box);
        if (!object.Has("frame")) item.frame.left = item.frame.top = item.frame.right = item.frame.bottom = true;
        out.push_back(std::move(item));
    }
};

}  // namespace

void RegisterBuiltinKinds(const std::function<void(const std::string&, std::shared_ptr<const ObjectKind>)>& add) {
    add("Memo", std::make_shared<MemoKind>());
    add("Picture", std::make_shared<PictureKind>());
    add("Line", std::make_shared<LineKind>());
    add("Rect", std::make_shared<RectKind>());
}

}  // namespace report
