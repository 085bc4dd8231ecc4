// The shipped bill and order templates, receipts and full pages, printed with an item name
// too long for its column: the name is printed whole on lines of its own row, and nothing
// below it is printed over it, also once the receipt layout has narrowed a receipt to 58 mm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "restaurant/Reciept_Layout.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/TempDir.h"

namespace {

// English item name too long for its column, printed first so the line after it can be checked for
// overlap.
const char* kLongNameE = "Arabic coffee with cardamom and saffron";
const char* kLongNameA = "قهوة عربية بالهيل والزعفران مع التمر والحليب الطازج وقطعة كنافة بالجبن والقشطة";

// One template to print, in which language, and at what width.
struct Case {
    const char* template_;
    bool english;
    int narrowedToMm;  // 0: as shipped
};

// Loads a shipped template and, if asked, narrows it, then binds one bill header row and two item
// lines: the long name and Tea after it.
report::Report Printable(const Case& c) {
    const auto folder = testsupport::SourceDir() / "resources/files/Reports";
    report::Report rep = report::Report::LoadFile(report::TemplateFile(folder, c.template_, c.english));
    // The last argument tells the layout whether it is narrowing the order template.
    if (c.narrowedToMm) ApplyReceiptLayoutTo(rep.layout(), c.narrowedToMm, std::string(c.template_) == "OrderInvoiceR");
    auto head = std::make_shared<report::MemoryTable>(std::vector<std::string>{"Bill_id", "Order_id", "Table_id"});
    head->AddRow({report::Value::Integer(7), report::Value::Integer(7), report::Value::Integer(3)});
    auto lines = std::make_shared<report::MemoryTable>(
        std::vector<std::string>{"Item_id", "ItemNameA", "ItemNameE", "Rate", "Qty", "Price"});
    lines->AddRow({report::Value::Integer(1), report::Value::Text(kLongNameA), report::Value::Text(kLongNameE),
                   report::Value::Text("12.50"), report::Value::Integer(2), report::Value::Text("25.00")});
    lines->AddRow({report::Value::Integer(2), report::Value::Text("شاي"), report::Value::Text("Tea"),
                   report::Value::Text("3.00"), report::Value::Integer(1), report::Value::Text("3.00")});
    // These dataset names are the ones the templates read their header and lines from.
    rep.BindDataset("FrDB", head);
    rep.BindDataset("frdb2", lines);
    return rep;
}

// Splits on single spaces, for example "a b" gives "a" and "b". Two spaces in a row would give an
// empty word, which find always matches.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        // find returns npos for the last word, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Returns the first printed word equal to text, or null when none matches.
const testsupport::PdfWord* FindWord(const std::vector<testsupport::PdfWord>& words, const std::string& text) {
    for (const auto& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

TEST(RecieptPrint, LongItemNameIsPrintedWholeAndNothingIsPrintedOverIt) {
    // Covers receipts and full pages, both languages, with narrowed 58 mm receipts for the bill in
    // English and the order in Arabic.
    const Case cases[] = {
        {"RestInvoiceR", true, 0},  {"RestInvoiceR", false, 0}, {"RestInvoiceR", true, 58},
        {"OrderInvoiceR", true, 0}, {"OrderInvoiceR", false, 58}, {"RestInvoice", true, 0},
        {"RestInvoice", false, 0},  {"OrderInvoice", true, 0},    {"OrderInvoice", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.template_) + (c.english ? " English" : " Arabic") +
                     (c.narrowedToMm ? " at " + std::to_string(c.narrowedToMm) + " mm" : ""));
        const report::Report rep = Printable(c);
        testsupport::TempDir dir;
        report::ExportPdfFile(rep.Prepare(), dir / "r.pdf");
        const std::vector<testsupport::PdfWord> words = testsupport::PdfWords(dir / "r.pdf");
        ASSERT_FALSE(words.empty());
        // No word may be drawn over another anywhere on the page.
        EXPECT_EQ(testsupport::OverprintedWords(words), std::vector<std::string>{});
        // Text cut off at its box does not come back from the PDF.
        const std::string text = testsupport::Squeezed(testsupport::PdfText(dir / "r.pdf"));
        for (const std::string& w : Words(c.english ? kLongNameE : kLongNameA))
            EXPECT_NE(text.find(w), std::string::npos) << w << " in " << text;
        if (!c.english) continue;  // Arabic words come back from the PDF in pieces
        const testsupport::PdfWord* tea = FindWord(words, "Tea");
        ASSERT_NE(tea, nullptr);
        for (const std::string& w : Words(kLongNameE)) {
            const testsupport::PdfWord* found = FindWord(words, w);
            ASSERT_NE(found, nullptr) << w;
            // Positions grow down the page, so every word of the long name must end above the top
            // of Tea.
            EXPECT_LE(found->bottom, tea->top) << w << " is printed above the next line";
        }
    }
}

}  // namespace
