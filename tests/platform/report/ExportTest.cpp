/*
 * Checks the report exporters. PDF output must give back its Arabic and English text in reading
 * order, even when words wrap in narrow columns. It must also carry its metadata, page size and
 * embedded fonts, be byte-identical for the same input, and stay whole when several threads print
 * at once. CSV output must follow fixed quoting and line rules. Pictures that fail to load must
 * leave a warning instead of stopping the print.
 */
#include "platform/report/Export.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/picture/Encode.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/support/TempDir.h"

using namespace report;
using namespace reporttest;

namespace {

// One memo per text on an A4 page, each as wide as the page unless `width` says less.
PreparedReport Memos(const std::vector<std::string>& texts, double width = 700, double height = 40) {
    // The band is as tall as all its memos together, and memo i starts at height × i, so the texts
    // are stacked one per row.
    Template t;
    Node& page = t.root().Add("Page");
    Node& band = page.Add(std::string(kMasterData));
    band.SetNumber("height", height * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Node& m = band.Add("Memo");
        m.Set("name", "m" + std::to_string(i));
        m.SetBounds(0, height * i, width, height);
        m.Set("font", "Amiri,Noto Sans");
        m.Set("align", "right");
        m.SetText(texts[i]);
    }
    Report rep(std::move(t));
    return rep.Prepare(FixedTime());
}

}  // namespace

TEST(ReportPdf, ArabicTextReadsBackInLogicalOrder) {
    const std::vector<std::string> phrases = {
        "مطعم الواحة للمشويات", "شارع الملك فهد", "الاجمالي", "شكراً لزيارتكم", "سلطة خضراء كبيرة مع صلصة الليمون",
    };
    const std::string text = PdfText(ExportPdf(Memos(phrases)));
    for (const auto& phrase : phrases)
        EXPECT_NE(Squeezed(text).find(Squeezed(phrase)), std::string::npos) << phrase << "\n" << text;

    // The sample receipt as a customer gets it.
    Report rep = Report::LoadByName(TemplatesDir(), "Receipt", false);
    rep.SetVariable("Footer1", "شكراً لزيارتكم");
    BindReceipt(rep, {{"لحم مشوى", "15", 2}});
    // The receipt phrases below are written without spaces because they are searched for in
    // Squeezed text.
    const std::string receipt = Squeezed(PdfText(ExportPdf(rep.Prepare(FixedTime()))));
    for (const char* phrase : {"لحممشوى", "شكراًلزيارتكم", "الكاشير", "الاجمالي"})
        EXPECT_NE(receipt.find(phrase), std::string::npos) << phrase;
}

TEST(ReportPdf, WordsBrokenInNarrowColumnsKeepEveryLetter) {
    // Columns 40 wide and 300 tall force each text to wrap. Squeezing joins the pieces, so every
    // letter must still appear in order.
    const PreparedReport r = Memos({"والمستشفيات والمطاعم الكبيرة", "Internationalisation"}, 40, 300);
    const std::string text = Squeezed(PdfText(ExportPdf(r)));
    EXPECT_NE(text.find("والمستشفياتوالمطاعمالكبيرة"), std::string::npos) << text;
    EXPECT_NE(text.find("Internationalisation"), std::string::npos) << text;
}

TEST(ReportPdf, EnglishReceiptFontsMetadataAndPageSize) {
    testsupport::TempDir dir;
    Report rep = Report::LoadByName(TemplatesDir(), "Receipt", true);
    rep.SetVariable("Footer1", "Thank you for your visit");
    BindReceipt(rep, {{"Fish", "10", 2}, {"meat", "15", 2}});
    const PreparedReport prepared = rep.Prepare(FixedTime());
    // Writes a real file so the external command-line PDF tools can read its text, metadata and
    // font table.
    ExportPdfFile(prepared, dir / "r.pdf", {"Receipt 1", "Torvane", "Bill 1", "", ""});
    // The path is wrapped in single quotes for the shell command line.
    const std::string file = "'" + (dir / "r.pdf").string() + "'";

    const std::string text = reporttest::Run("pdftotext " + file + " -");
    EXPECT_NE(text.find("Thank you for your visit"), std::string::npos) << text;
    EXPECT_NE(text.find("50.00"), std::string::npos) << text;

    const std::string info = reporttest::Run("pdfinfo " + file);
    EXPECT_NE(info.find("Title:           Receipt 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          Torvane"), std::string::npos) << info;
    EXPECT_NE(info.find("CreationDate:    Sat Dec 12 21:07:05 2026"), std::string::npos) << info;
    // 80 mm is 80 × 72 / 25.4 = 226.77 points.
    EXPECT_NE(info.find("Page size:       226.77"), std::string::npos) << "80 mm wide\n" << info;

    std::istringstream fonts(reporttest::Run("pdffonts " + file));
    std::string line;
    int rows = 0;
    // The first two lines of the font listing are the column titles and the rule under them.
    std::getline(fonts, line);
    std::getline(fonts, line);
    while (std::getline(fonts, line)) {
        ++rows;
        // Columns: name, type..., encoding, emb, sub, uni, object, id.
        std::istringstream cols(line);
        std::vector<std::string> c;
        for (std::string w; cols >> w;) c.push_back(w);
        ASSERT_GE(c.size(), 6u) << line;
        // Counting from the end avoids font names and types that span several words. The embedded
        // column is fifth from last, followed by sub, uni, object and id.
        EXPECT_EQ(c[c.size() - 5], "yes") << "embedded: " << line;
    }
    EXPECT_GT(rows, 0);
}

TEST(ReportPdf, SameInputGivesTheSameFile) {
    auto once = [] {
        Report rep = Report::LoadByName(TemplatesDir(), "List", false);
        rep.BindDataset("db", ListRows(60));
        return ExportPdf(rep.Prepare(FixedTime()));
    };
    const auto a = once(), b = once();
    // FixedTime gives both runs the same timestamp, so any difference in bytes comes from the
    // exporter itself.
    EXPECT_EQ(a, b);
    EXPECT_EQ(PdfText(a), PdfText(b));
}

TEST(ReportCsv, RowsOfCellsQuotedOnlyWhenNeeded) {
    Report rep = Report::LoadByName(TemplatesDir(), "List", true);
    auto rows = std::make_shared<MemoryTable>(std::vector<std::string>{"Name_a", "Name_e", "Qty", "Price"});
    rows->AddRow({Value::Text("x"), Value::Text("Grill; \"special\""), Value::Integer(2), Value::Text("3.10")});
    rows->AddRow({Value::Text("y"), Value::Text("Tea"), Value::Integer(1), Value::Text("1.25")});
    rep.BindDataset("db", rows);
    const std::string csv = ExportCsv(rep.Prepare(FixedTime()));
    // The CSV begins with the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("#;Item;Qty;Total\r\n"), std::string::npos) << csv;
    // The cell holding a semicolon and quotes is quoted, and its inner quotes are doubled. Its
    // total is 2 × 3.10 = 6.20.
    EXPECT_NE(csv.find("1;\"Grill; \"\"special\"\"\";2;6.20\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2;Tea;1;1.25\r\n"), std::string::npos) << csv;
    // The report total is 6.20 + 1.25 = 7.45.
    EXPECT_NE(csv.find("Total;7.45\r\n"), std::string::npos) << csv;
}

TEST(ReportPdf, SessionsPrintingAtOnceGetTheirOwnWholeFiles) {
    auto print = [](bool english) {
        Report rep = Report::LoadByName(TemplatesDir(), "Receipt", english);
        BindReceipt(rep, {{"سمك", "10", 2}, {"لحم مشوى", "15", 2}});
        return ExportPdf(rep.Prepare(FixedTime()));
    };
    const auto arabic = print(false), english = print(true);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Six threads print four times each; odd-numbered threads print English and even-numbered ones
    // print Arabic. Each result must equal the matching single-threaded file.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i)
                if (print(t % 2 == 1) != (t % 2 == 1 ? english : arabic)) ++wrong;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, 0);
}

// Every server thread that printed used to load its own copy of each font and keep it as
// long as the thread lived: a long-running server grew with each thread that took a print.
TEST(ReportPdf, ThreadsThatPrintShareOneCopyOfEachFont) {
    auto print = [] {
        Report rep = Report::LoadByName(TemplatesDir(), "Receipt", true);
        BindReceipt(rep, {{"Tea", "10", 2}});
        ExportPdf(rep.Prepare(FixedTime()));
    };
    auto fontMappings = [] {
        std::ifstream maps("/proc/self/maps");
        int n = 0;
        // Counts the memory mappings of this process whose path contains "/fonts/".
        for (std::string line; std::getline(maps, line);) n += line.find("/fonts/") != std::string::npos;
        return n;
    };
    print();
    // The first print loads the fonts, so the count after it is the baseline.
    const int loaded = fontMappings();
    // The printing threads stay alive, as a server's workers do, while the fonts are counted.
    std::atomic<int> printed{0};
    std::atomic<bool> counted{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            print();
            ++printed;
            while (!counted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    while (printed < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // All eight threads have printed and are still alive here, so any per-thread copy of a font
    // would still be mapped and show up in the count.
    EXPECT_EQ(fontMappings(), loaded);
    counted = true;
    for (auto& t : threads) t.join();
}

TEST(ReportPicture, LogoIsDrawnAndABadOneOnlyWarns) {
    testsupport::TempDir dir;
    picture::Image logo(30, 20);
    picture::WriteFile(dir / "logo.png", picture::EncodePng(logo));
    // Holds only a GIF signature and one more byte.
    picture::WriteFile(dir / "broken.gif", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1});
    for (const char* file : {"logo.png", "broken.gif", "missing.jpg"}) {
        SCOPED_TRACE(file);
        Report rep = Report::LoadByName(TemplatesDir(), "Receipt", true);
        rep.SetVariable("LogoFile", file);
        BindReceipt(rep, {{"Fish", "10", 2}});
        PrepareOptions options = FixedTime();
        options.pictureFolder = dir.path();
        const PreparedReport r = rep.Prepare(options);
        const PreparedItem* item = FindItem(r.pages[0], "imgLogo");
        // A picture that loads is drawn without warnings. A broken or missing file leaves no item,
        // adds one warning that starts with the fixed prefix and names the full path, and the PDF
        // is still produced.
        if (std::string(file) == "logo.png") {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->picture->width(), 30);
            EXPECT_TRUE(r.warnings.empty());
        } else {
            EXPECT_EQ(item, nullptr);
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_EQ(r.warnings[0].rfind("picture not printed: ", 0), 0u) << r.warnings[0];
            EXPECT_NE(r.warnings[0].find((dir / file).string()), std::string::npos) << r.warnings[0];
        }
        EXPECT_FALSE(ExportPdf(r).empty());
    }
}

TEST(ReportPdf, ValuesInsideArabicTextKeepTheirPunctuationAndSign) {
    Template t = Template::Parse(R"(<Report name="r"><Page name="p" roll="true" paperWidth="80">
      <ReportSummary name="s" height="60">
        <Memo name="a" width="280" height="30" align="right" font="Amiri,Noto Sans">للعميل : [Cust]</Memo>
        <Memo name="b" top="30" width="280" height="30" align="right" font="Amiri,Noto Sans">المجموع: [Amount] ريال</Memo>
      </ReportSummary></Page></Report>)");
    Report rep(std::move(t));
    rep.SetVariable("Cust", "Ali Co.");
    rep.SetVariable("Amount", "-12.50");
    const PreparedReport r = rep.Prepare(FixedTime());
    // Expansion leaves the memo's text as written. The PDF check below then shows that the Latin
    // value and the signed amount stay contiguous inside the right-to-left text.
    EXPECT_EQ(TextsNamed(r, "a"), std::vector<std::string>{"للعميل : Ali Co."}) << "the text itself is unchanged";
    const std::string text = Squeezed(PdfText(ExportPdf(r)));
    EXPECT_NE(text.find("AliCo."), std::string::npos) << text;
    EXPECT_NE(text.find("-12.50"), std::string::npos) << text;
}
