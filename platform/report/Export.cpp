/*
 * Draws prepared pages with cairo into a PDF held in memory or into a picture, or reads their text
 * out as CSV. DrawPage serves both the PDF and the picture path: for each item it paints the fill,
 * then the content by kind, and queues the frame in FrameLines, which strokes every frame after
 * the content so frames lie on top. Page sizes are in pixels at 96 per inch; the PDF path scales
 * them to points and the picture path by the chosen dpi. The file variants write through
 * WriteAtomically, which turns any write failure into report::Error.
 */
#include "platform/report/Export.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/os/Files.h"
#include "platform/report/Error.h"
#include "platform/report/TextLayout.h"

namespace report {

namespace {

void SetColor(cairo_t* cr, std::uint32_t c) {
    // Colours are packed as 0xAARRGGBB with alpha in the top byte, so 0xFF000000 is opaque black
    // and a value with alpha 0 paints nothing.
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

// Frame lines of a page, gathered by colour and width and stroked together after the
// content: one path per style instead of one per object keeps the PDF small and quick.
class FrameLines {
public:
    void Add(const PreparedItem& item) {
        const Frame& f = item.frame;
        if (!f.Any()) return;
        const Box& b = item.box;
        // Segments are grouped by the pair (colour, width), and std::map strokes the groups in
        // that key order, not in page order.
        auto& path = paths_[{f.color, f.width}];
        // A frame on all four sides goes in as one rectangle so its corners join; a partial frame
        // becomes separate lines.
        if (f.left && f.top && f.right && f.bottom) {
            path.push_back({b.x, b.y, b.w, b.h, true});
            return;
        }
        if (f.left) path.push_back({b.x, b.y, b.x, b.y + b.h, false});
        if (f.top) path.push_back({b.x, b.y, b.x + b.w, b.y, false});
        if (f.right) path.push_back({b.x + b.w, b.y, b.x + b.w, b.y + b.h, false});
        if (f.bottom) path.push_back({b.x, b.y + b.h, b.x + b.w, b.y + b.h, false});
    }
    void Stroke(cairo_t* cr) {
        // Square caps carry each loose line half a width past its ends, so two lines meeting at a
        // corner close it.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        for (const auto& [style, segments] : paths_) {
            for (const Segment& s : segments) {
                if (s.rectangle) {
                    cairo_rectangle(cr, s.a, s.b, s.c, s.d);
                } else {
                    cairo_move_to(cr, s.a, s.b);
                    cairo_line_to(cr, s.c, s.d);
                }
            }
            SetColor(cr, style.first);
            cairo_set_line_width(cr, style.second);
            cairo_stroke(cr);
        }
        paths_.clear();
    }

private:
    struct Segment {
        double a, b, c, d;  // a line from (a, b) to (c, d), or a rectangle at (a, b) of c × d
        bool rectangle;
    };
    std::map<std::pair<std::uint32_t, double>, std::vector<Segment>> paths_;
};

void DrawPicture(cairo_t* cr, const PreparedItem& item) {
    const picture::Image& img = *item.picture;
    const Box& b = item.box;
    // Traced for a 200 × 100 box and a 100 × 100 image: sx is 2 and sy is 1. With keepAspect both
    // become 1, and centering moves the image 50 to the right.
    double sx = b.w / img.width(), sy = b.h / img.height();
    if (item.keepAspect) sx = sy = std::min(sx, sy);
    double x = b.x, y = b.y;
    if (item.center) {
        x += (b.w - img.width() * sx) / 2;
        y += (b.h - img.height() * sy) / 2;
    }
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    // The clip keeps a stretched or offset image inside its box; save and restore drop the clip,
    // the transform and the source again.
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, img.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Light quiet zone and square dark cells; runs of dark cells in a row become one
// rectangle, so the code stays crisp at any zoom.
void DrawModules(cairo_t* cr, const PreparedItem& item) {
    const int total = item.moduleCount + 2 * item.margin;
    if (item.moduleCount <= 0 || total <= 0) return;
    const Box& b = item.box;
    // Cells are square and sized by the shorter side. 21 modules with a margin of 4 give 29 cells,
    // so a 58 × 80 box gets 2-pixel cells and a 58 × 58 code at its top left.
    const double cell = std::min(b.w, b.h) / total;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, b.x, b.y, cell * total, cell * total);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const int n = item.moduleCount;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n;) {
            if (!item.modules[std::size_t(y) * n + x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < n && item.modules[std::size_t(y) * n + x]) ++x;
            cairo_rectangle(cr, b.x + (start + item.margin) * cell, b.y + (y + item.margin) * cell, (x - start) * cell,
                            cell);
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawPage(cairo_t* cr, const PreparedPage& page, TextEngine& text) {
    FrameLines frames;
    for (const PreparedItem& item : page.items) {
        const Box& b = item.box;
        // A fill of 0 is skipped; any other colour is painted under the item's content.
        if (item.fill) {
            SetColor(cr, item.fill);
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            cairo_fill(cr);
        }
        switch (item.kind) {
            case PreparedItem::Kind::Text: text.Draw(cr, item.text, item.style, b, item.values); break;
            case PreparedItem::Kind::Picture:
                if (item.picture && !item.picture->empty()) DrawPicture(cr, item);
                break;
            case PreparedItem::Kind::Line:
                cairo_save(cr);
                SetColor(cr, item.lineColor);
                cairo_set_line_width(cr, item.lineWidth);
                cairo_move_to(cr, b.x, b.y);
                // A line runs from the box's (x, y) corner to (x + w, y + h), so the box alone
                // gives its direction and length.
                cairo_line_to(cr, b.x + b.w, b.y + b.h);
                cairo_stroke(cr);
                cairo_restore(cr);
                break;
            case PreparedItem::Kind::Rect: break;
            case PreparedItem::Kind::Modules: DrawModules(cr, item); break;
        }
        frames.Add(item);
    }
    frames.Stroke(cr);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    // Cairo hands over the PDF in chunks; each is appended to the vector passed as closure, and
    // success is always reported.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::string IsoDate(const Timestamp& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

void WriteAtomically(const std::filesystem::path& file, const void* data, std::size_t size) {
    try {
        // An export is made to be looked at once; it is not flushed to disk.
        os::WriteFileAtomically(file.string(), std::string(static_cast<const char*>(data), size), false,
                                os::FileFlush::Skip);
    } catch (const std::exception& e) {
        throw Error(std::string("cannot write report file: ") + e.what());
    }
}

constexpr double kPtPerPx = 72.0 / 96.0;

}  // namespace

std::vector<std::uint8_t> ExportPdf(const PreparedReport& report, const PdfInfo& info) {
    std::vector<std::uint8_t> out;
    // Used as the only page when the report has none, so the PDF still gets one empty 210 × 297 mm
    // page.
    const PreparedPage blank{210 * kPxPerMm, 297 * kPxPerMm, {}};
    const auto& first = report.pages.empty() ? blank : report.pages.front();
    // The surface starts at the first page's size; each page sets its own size again before it is
    // drawn.
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Append, &out, first.widthPx * kPtPerPx, first.heightPx * kPtPerPx);
    const std::string date = IsoDate(report.created);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   info.title.empty() ? report.name.c_str() : info.title.c_str());
    if (!info.author.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
    if (!info.subject.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, info.subject.c_str());
    if (!info.keywords.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS, info.keywords.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   info.creator.empty() ? "Torvane" : info.creator.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());

    TextEngine text;
    cairo_t* cr = cairo_create(surface);
    const std::size_t count = std::max<std::size_t>(report.pages.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        const PreparedPage& page = report.pages.empty() ? blank : report.pages[i];
        cairo_pdf_surface_set_size(surface, page.widthPx * kPtPerPx, page.heightPx * kPtPerPx);
        cairo_save(cr);
        // Drawing is done in pixels; the scale inside save and restore converts to points for this
        // page only.
        cairo_scale(cr, kPtPerPx, kPtPerPx);
        DrawPage(cr, page, text);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    // Errors are kept in the context and the surface rather than thrown. The surface's status is
    // read only after finishing, since the PDF is completed then, and the first error found is
    // reported.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        throw Error(std::string("cannot produce the PDF: ") +
                    cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : finished));
    return out;
}

void ExportPdfFile(const PreparedReport& report, const std::filesystem::path& file, const PdfInfo& info) {
    const auto bytes = ExportPdf(report, info);
    WriteAtomically(file, bytes.data(), bytes.size());
}

std::string ExportCsv(const PreparedReport& report) {
    std::string out = "\xEF\xBB\xBF";
    auto cell = [](const std::string& text) {
        // Only cells holding ;, a double quote, CR or LF are quoted, with inner quotes doubled, so
        // a"b becomes "a""b".
        if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
        std::string quoted = "\"";
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    for (const auto& page : report.pages) {
        // Text items whose tops round to the same pixel share a line, and the map orders the lines
        // from top to bottom.
        std::map<long, std::vector<const PreparedItem*>> rows;  // by top, in whole pixels
        for (const auto& item : page.items)
            if (item.kind == PreparedItem::Kind::Text) rows[std::lround(item.box.y)].push_back(&item);
        for (auto& [top, items] : rows) {
            // stable_sort keeps page order for cells that start at the same x.
            std::stable_sort(items.begin(), items.end(),
                             [](const PreparedItem* a, const PreparedItem* b) { return a->box.x < b->box.x; });
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i) out += ';';
                out += cell(items[i]->text);
            }
            out += "\r\n";
        }
    }
    return out;
}

void ExportCsvFile(const PreparedReport& report, const std::filesystem::path& file) {
    const std::string csv = ExportCsv(report);
    WriteAtomically(file, csv.data(), csv.size());
}

picture::Image RenderPage(const PreparedReport& report, std::size_t index, double dpi) {
    if (index >= report.pages.size()) throw Error("no page " + std::to_string(index + 1) + " in the report");
    const PreparedPage& page = report.pages[index];
    const double scale = dpi / 96.0;
    // At 192 dpi the scale is 2, so a page 100.2 pixels wide becomes 201 pixels after rounding up;
    // a size that would round to 0 stays 1.
    picture::Image image(std::max(1, int(std::ceil(page.widthPx * scale))),
                         std::max(1, int(std::ceil(page.heightPx * scale))));
    cairo_t* cr = cairo_create(image.surface());
    // The whole image is painted white before the scale is set, so the ground is white whatever
    // size the image has.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    TextEngine text;
    DrawPage(cr, page, text);
    cairo_destroy(cr);
    return image;
}

}  // namespace report
