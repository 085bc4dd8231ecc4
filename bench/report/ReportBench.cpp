// Time to load, prepare and export a one-page receipt and a 20-page list, next to drawing
// the same text with bare cairo and pango in the same run (target: at most 1.5 times).
//
//   bench_report [TEMPLATES_DIR]   (default: tests/platform/report/templates)
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/report/Export.h"
#include "platform/report/Report.h"

using namespace report;

namespace {

// Cairo's write callback for the PDF stream: it appends each chunk to the byte vector given as the
// closure and always reports success, so the stream never fails.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Wall time of one call of work, in milliseconds, read from the steady clock.
double Ms(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy to sort. For an even count it picks the upper of the two middle values: with
// 4 samples, index 2.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same page drawn straight with cairo and pango into a PDF: each text through its own
// layout, each frame side as a line, with no templates, expressions or layout rules.
std::size_t BareDraw(const PreparedReport& r) {
    std::vector<unsigned char> out;
    // The 100 by 100 point size holds only until the first page sets its own size below.
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(Append, &out, 100, 100);
    cairo_t* cr = cairo_create(s);
    PangoContext* ctx = pango_cairo_create_context(cr);
    // At 96 dots per inch, font sizes in points turn into the same pixel units as the boxes.
    pango_cairo_context_set_resolution(ctx, 96);
    for (const auto& page : r.pages) {
        // Pixels to PDF points (72/96): an 800 px wide page becomes 600 pt.
        cairo_pdf_surface_set_size(s, page.widthPx * 0.75, page.heightPx * 0.75);
        cairo_save(cr);
        cairo_scale(cr, 0.75, 0.75);
        for (const auto& item : page.items) {
            const Box& b = item.box;
            // Frame sides are only added to the path here; they are stroked together once per
            // page.
            if (item.frame.left) cairo_move_to(cr, b.x, b.y), cairo_line_to(cr, b.x, b.y + b.h);
            if (item.frame.top) cairo_move_to(cr, b.x, b.y), cairo_line_to(cr, b.x + b.w, b.y);
            if (item.frame.right) cairo_move_to(cr, b.x + b.w, b.y), cairo_line_to(cr, b.x + b.w, b.y + b.h);
            if (item.frame.bottom) cairo_move_to(cr, b.x, b.y + b.h), cairo_line_to(cr, b.x + b.w, b.y + b.h);
            if (item.kind != PreparedItem::Kind::Text) continue;
            PangoLayout* layout = pango_layout_new(ctx);
            PangoFontDescription* font = pango_font_description_from_string(item.style.font.c_str());
            // Pango sizes count 1/1024 of a point, so a size of 9.5 becomes 9728.
            pango_font_description_set_size(font, int(item.style.size * PANGO_SCALE));
            pango_layout_set_font_description(layout, font);
            pango_font_description_free(font);
            // Four pixels narrower than the box, matching the 2 px inset of the start point, so
            // text wraps inside the frame.
            pango_layout_set_width(layout, int((item.box.w - 4) * PANGO_SCALE));
            pango_layout_set_text(layout, item.text.c_str(), int(item.text.size()));
            cairo_move_to(cr, item.box.x + 2, item.box.y + 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        // One stroke draws every frame line gathered for this page.
        cairo_stroke(cr);
        // Undoes the 0.75 scale, so the next page does not scale again on top of it.
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    // Destroying the surface last finishes the PDF into out, so the size returned counts every
    // byte.
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out.size();
}

// Four columns. Qty cycles through 2, 3, 1 (i % 3 + 1 for i = 1, 2, 3).
std::shared_ptr<MemoryTable> ListRows(int count) {
    auto t = std::make_shared<MemoryTable>(std::vector<std::string>{"Name_a", "Name_e", "Qty", "Price"});
    for (int i = 1; i <= count; ++i)
        t->AddRow({Value::Text("صنف رقم " + std::to_string(i)), Value::Text("Item " + std::to_string(i)),
                   Value::Integer(i % 3 + 1), Value::Text("1.25")});
    return t;
}

// One bill row and five item rows, bound under the dataset names FrDB and frdb2, plus two header
// and footer variables.
void Receipt(Report& rep) {
    auto bill = std::make_shared<MemoryTable>(
        std::vector<std::string>{"Bill_id", "Table_id", "CustNameA", "Disc", "Credits", "Dues", "UserName"});
    bill->AddRow({Value::Integer(1043), Value::Integer(7), Value::Text("عميل 1"), Value::Text("10"), Value::Text("30"),
                  Value::Text("10"), Value::Text("admin")});
    auto items = std::make_shared<MemoryTable>(std::vector<std::string>{"ItemNameA", "Rate", "Qty"});
    for (const char* name : {"سمك", "لحم مشوى", "سلطة خضراء", "شاي بالنعناع", "أرز بالخلطة"})
        items->AddRow({Value::Text(name), Value::Text("12.50"), Value::Integer(2)});
    rep.BindDataset("FrDB", bill);
    rep.BindDataset("frdb2", items);
    rep.SetVariable("Header1", "مطعم الواحة");
    rep.SetVariable("Footer1", "شكراً لزيارتكم");
}

// The bare side redraws the same prepared sample on every run. The engine side loads, binds,
// prepares and exports anew each time.
void Compare(const char* what, int runs, const std::function<PreparedReport()>& prepare) {
    const PreparedReport sample = prepare();
    // Alternating runs, so a busy machine slows both sides alike.
    std::vector<double> engineMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        // The engine time includes prepare(), so template loading and layout are counted, not only
        // the export.
        engineMs.push_back(Ms([&] { ExportPdf(prepare()); }));
        bareMs.push_back(Ms([&] { BareDraw(sample); }));
    }
    // With 51 runs the median is the 26th fastest (index 25).
    const double engine = Median(engineMs), bare = Median(bareMs);
    std::printf("%-22s %3zu page(s)  engine %8.2f ms  bare cairo/pango %8.2f ms  ratio %.2f\n", what,
                sample.pages.size(), engine, bare, engine / bare);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "tests/platform/report/templates";
    PrepareOptions options;
    // A fixed timestamp keeps the prepared pages the same on every run.
    options.now = Timestamp{2026, 12, 12, 21, 7, 0};
    // Warm the font caches once, as a running server has them.
    {
        // The boolean passed here is the one that tells the "Arabic" and "English" list runs apart
        // below.
        Report warm = Report::LoadByName(dir, "Receipt", false);
        Receipt(warm);
        ExportPdf(warm.Prepare(options));
    }
    Compare("receipt, 80 mm", 51, [&] {
        Report rep = Report::LoadByName(dir, "Receipt", false);
        Receipt(rep);
        return rep.Prepare(options);
    });
    // 830 rows, built once and bound to each list run.
    const auto rows = ListRows(20 * 42 - 10);
    Compare("list, Arabic", 11, [&] {
        Report rep = Report::LoadByName(dir, "List", false);
        rep.BindDataset("db", rows);
        return rep.Prepare(options);
    });
    Compare("list, English", 11, [&] {
        Report rep = Report::LoadByName(dir, "List", true);
        rep.BindDataset("db", rows);
        return rep.Prepare(options);
    });
    return 0;
}
