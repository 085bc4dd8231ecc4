/*
 * Prepares the sample templates and some built in the tests, with fixed data and a fixed clock,
 * then checks the laid-out pages item by item. It covers page breaks on a long list with repeated
 * column headers and localized page footers, a roll page whose height follows its rows and paper
 * width, computed and hidden receipt fields, rows that grow when their text wraps, and warnings in
 * place of failures. Items are found by their template names through the shared TextsNamed and
 * FindItem helpers.
 */
#include <gtest/gtest.h>

#include "platform/report/Report.h"
#include "tests/platform/report/ReportFixtures.h"

using namespace report;
using namespace reporttest;

namespace {

// The exact total of ListRows(count), in hundredths, worked out without the engine.
std::string ListTotal(int count) {
    // Sums in integer cents, so no floating-point rounding can creep in. Each row adds Qty × Price
    // exactly as ListRows builds them. Rows repeat every six (20+315+10+210+30+105 = 690 cents),
    // so 205 rows give 34×690 + 20 = 23480 cents, which formats as "234.80".
    long cents = 0;
    for (int i = 1; i <= count; ++i) cents += (i % 3 + 1) * (i % 2 ? 10 : 105);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", cents / 100, cents % 100);
    std::string s = buf;
    // Inserts thousands separators leftwards from the decimal point. In "12345.67" the point is at
    // 5, so a comma goes in at 2, giving "12,345.67". The loop stops once the position is not
    // positive, so no leading comma appears.
    for (int i = int(s.find('.')) - 3; i > 0; i -= 3) s.insert(std::size_t(i), ",");
    return s;
}

}  // namespace

TEST(ReportPrepare, LongListPaginatesWithRepeatedHeadersAndAnExactSum) {
    // Runs the whole check for the Arabic template and its English variant, and SCOPED_TRACE
    // labels each failure with the language.
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Arabic");
        Report rep = Report::LoadByName(TemplatesDir(), "List", english);
        rep.SetVariable("FirmName", "مطعم الواحة");
        rep.SetVariable("FirmNamee", "Oasis");
        rep.BindDataset("db", ListRows(205));
        const PreparedReport prepared = rep.Prepare(FixedTime());

        const std::size_t pages = prepared.pages.size();
        // At least three pages guarantees some page is neither the first nor the last, which is
        // where repeated headers and footers matter.
        ASSERT_GE(pages, 3u);
        std::vector<std::string> numbers;
        for (std::size_t p = 0; p < pages; ++p) {
            const PreparedPage& page = prepared.pages[p];
            int headers = 0;
            double lastRowBottom = 0;
            for (const auto& item : page.items) {
                // Exactly one column-header item per page means the header band repeats after
                // every break and never appears twice on one page.
                headers += item.name == "mhItem";
                if (item.name == "mNo") {
                    numbers.push_back(item.text);
                    // Keeps the lowest row bottom on the page so it can be compared with the top
                    // of the page footer.
                    lastRowBottom = std::max(lastRowBottom, item.box.y + item.box.h);
                }
            }
            EXPECT_EQ(headers, 1) << "column headers on page " << p + 1;
            const PreparedItem* footer = FindItem(page, "mPage");
            ASSERT_NE(footer, nullptr);
            EXPECT_LE(lastRowBottom, footer->box.y) << "rows stay above the page footer";
            const std::string n = std::to_string(p + 1), total = std::to_string(pages);
            // The first page already shows the final page count, so footer text depends on the
            // finished pagination.
            EXPECT_EQ(footer->text, english ? "Page " + n + " of " + total : "صفحة " + n + " من " + total);
        }
        // Row numbers gathered across all pages must run 1..205 with no gaps or repeats, so no row
        // is lost or printed twice at a break.
        ASSERT_EQ(numbers.size(), 205u);
        for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));

        const auto totals = TextsNamed(prepared, "mfTotal");
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(totals[0], ListTotal(205));
        // The summary total is printed once, and only on the final page.
        EXPECT_TRUE(FindItem(prepared.pages.back(), "mfTotal")) << "the footer closes the last page";
        // The firm name sits in a band printed once on every page.
        EXPECT_EQ(TextsNamed(prepared, "mFirm").size(), pages);
    }
}

TEST(ReportPrepare, ReceiptRollIsAsHighAsItsContent) {
    auto prepare = [](int items) {
        Report rep = Report::LoadByName(TemplatesDir(), "Receipt", false);
        std::vector<ReceiptLine> lines;
        for (int i = 0; i < items; ++i) lines.push_back({"سمك", "10", 2});
        BindReceipt(rep, lines);
        return rep.Prepare(FixedTime());
    };
    // Two and twelve lines of the same item show the growth: the two heights must differ by
    // exactly ten rows of 24 px.
    const PreparedReport two = prepare(2), twelve = prepare(12);
    ASSERT_EQ(two.pages.size(), 1u);
    ASSERT_EQ(twelve.pages.size(), 1u) << "a roll never breaks into pages";
    EXPECT_NEAR(two.pages[0].widthPx, 80 * kPxPerMm, 1e-9);
    // Margins 2 + 2 mm, page header 150, column header 24, rows 24 each, footer 126,
    // summary 76.
    const double fixed = 4 * kPxPerMm + 150 + 24 + 126 + 76;
    EXPECT_NEAR(two.pages[0].heightPx, fixed + 2 * 24, 1e-6);
    EXPECT_NEAR(twelve.pages[0].heightPx, fixed + 12 * 24, 1e-6);

    // The same receipt on a 58 mm roll.
    Report narrow = Report::LoadByName(TemplatesDir(), "Receipt", false);
    // Setting the page's paperWidth attribute in the loaded layout before Prepare narrows the
    // roll. The height with the same two lines must equal the 80 mm one, so width alone does not
    // change band heights here.
    narrow.layout().Pages()[0]->Set("paperWidth", "58");
    BindReceipt(narrow, {{"سمك", "10", 2}, {"سمك", "10", 2}});
    const PreparedReport r58 = narrow.Prepare(FixedTime());
    EXPECT_NEAR(r58.pages[0].widthPx, 58 * kPxPerMm, 1e-9);
    EXPECT_NEAR(r58.pages[0].heightPx, two.pages[0].heightPx, 1e-6);
}

TEST(ReportPrepare, SampleReceiptShowsItsFiguresAndHidesEmptyLines) {
    Report rep = Report::LoadByName(TemplatesDir(), "Receipt", false);
    rep.SetVariable("Header1", "مطعم الواحة");
    rep.SetVariable("Header2", "");
    rep.SetVariable("Footer1", "Ali's [best] grill");
    // Because the customer is empty, BindReceipt leaves both customer-name columns empty.
    BindReceipt(rep, {{"سمك", "10", 2}, {"لحم مشوى", "15", 2}}, "");
    const PreparedReport r = rep.Prepare(FixedTime());
    // Line totals are rate × qty: 10 × 2 = 20.00 and 15 × 2 = 30.00, and their sum of 50.00 is the
    // footer total. Discount, credit and due are the bill row's own Disc, Credits and Dues texts,
    // shown with two decimals.
    EXPECT_EQ(TextsNamed(r, "mTotal"), (std::vector<std::string>{"20.00", "30.00"}));
    EXPECT_EQ(TextsNamed(r, "mfTotal"), std::vector<std::string>{"50.00"});
    EXPECT_EQ(TextsNamed(r, "mfDISC"), std::vector<std::string>{"10.00"});
    EXPECT_EQ(TextsNamed(r, "mfCredit"), std::vector<std::string>{"30.00"});
    EXPECT_EQ(TextsNamed(r, "mfDue"), std::vector<std::string>{"10.00"});
    // Date and time come from the FixedTime clock, with the seconds not shown.
    EXPECT_EQ(TextsNamed(r, "mfDate"), std::vector<std::string>{"12/12/2026"});
    EXPECT_EQ(TextsNamed(r, "mfTime"), std::vector<std::string>{"21:07"});
    EXPECT_EQ(TextsNamed(r, "mHeader1"), std::vector<std::string>{"مطعم الواحة"});
    // An empty list means no item of that name was output at all, so an empty variable hides its
    // line instead of printing a blank one.
    EXPECT_TRUE(TextsNamed(r, "mHeader2").empty());
    EXPECT_TRUE(TextsNamed(r, "mHeader3").empty()) << "an unset variable is empty";
    EXPECT_TRUE(TextsNamed(r, "mCust").empty()) << "no customer name: the line is hidden";
    // Brackets and the apostrophe in a variable's value come out unchanged, even though brackets
    // mark expressions in memo text.
    EXPECT_EQ(TextsNamed(r, "mFooter1"), std::vector<std::string>{"Ali's [best] grill"});
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only with a non-empty vector.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

TEST(ReportPrepare, LongItemNameStretchesItsRow) {
    // Prepares a one-line receipt and returns the page height and the item-name box height, or 0
    // for the box if it is missing.
    auto height = [](const std::string& name) {
        Report rep = Report::LoadByName(TemplatesDir(), "Receipt", false);
        BindReceipt(rep, {{name, "7.25", 1}});
        const PreparedReport r = rep.Prepare(FixedTime());
        const PreparedItem* item = FindItem(r.pages[0], "mItem");
        EXPECT_NE(item, nullptr);
        return std::make_pair(r.pages[0].heightPx, item ? item->box.h : 0);
    };
    const auto [shortPage, shortItem] = height("سمك");
    const auto [longPage, longItem] = height("سلطة خضراء كبيرة مع صلصة الليمون وزيت الزيتون والخبز المحمص");
    EXPECT_EQ(shortItem, 24);
    EXPECT_GT(longItem, 35);
    // The page grows by exactly the row's growth, so the stretched row is the only source of extra
    // height.
    EXPECT_NEAR(longPage - shortPage, longItem - shortItem, 1e-6);
}

// A row of a template that never asked for stretching: a name that wraps grows its row; the
// framed cell beside it (down to the row's bottom edge) grows with the row, the note under the
// name and the rule at the row's foot move down by the growth, the next row starts below;
// a single line taller than its box keeps the box, as before.
TEST(ReportPrepare, WrappedTextGrowsItsRowAndKeepsTheRowTogether) {
    // Zero top and left margins put the first row at y 0, so the boxes below compare directly with
    // the template's coordinates.
    Report rep(Template::Parse(R"(<Report name="r"><Page name="p" roll="true" topMargin="0" leftMargin="0">
      <MasterData name="d" dataset="db" height="40">
        <Memo name="name" left="0" top="0" width="90" height="20" fontSize="9" padding="1">[db."Name"]</Memo>
        <Memo name="cell" left="90" top="0" width="50" height="40" frame="all">[db."Qty"]</Memo>
        <Memo name="note" left="0" top="20" width="90" height="20" fontSize="9">note</Memo>
        <Line name="rule" left="0" top="40" width="140" height="0"/>
        <Memo name="tall" left="140" top="0" width="90" height="10" fontSize="14">[db."Qty"]</Memo>
      </MasterData>
    </Page></Report>)"));
    auto rows = std::make_shared<MemoryTable>(std::vector<std::string>{"Name", "Qty"});
    rows->AddRow({Value::Text("Arabic coffee with cardamom and saffron"), Value::Integer(2)});
    rows->AddRow({Value::Text("Tea"), Value::Integer(1)});
    rep.BindDataset("db", rows);
    const PreparedReport r = rep.Prepare(FixedTime());
    auto boxes = [&](const std::string& name) {
        std::vector<Box> out;
        for (const auto& item : r.pages[0].items)
            if (item.name == name) out.push_back(item.box);
        return out;
    };
    const Box name = boxes("name")[0], cell = boxes("cell")[0], note = boxes("note")[0], rule = boxes("rule")[0];
    // This is how far the wrapped name grew past its 20 px box, and every expected position below
    // is shifted by this amount.
    const double growth = name.h - 20;
    EXPECT_GT(growth, 25) << "three lines or more";
    EXPECT_EQ(cell.y, 0);
    // The cell reaches the band's 40 px bottom edge, so it stretches with the row instead of
    // moving down.
    EXPECT_EQ(cell.h, 40 + growth);
    EXPECT_EQ(note.y, 20 + growth);
    EXPECT_EQ(rule.y, 40 + growth);
    EXPECT_EQ(rule.h, 0);
    EXPECT_EQ(boxes("name")[1].y, 40 + growth) << "the next row";
    EXPECT_EQ(boxes("name")[1].h, 20);
    // The second row's Qty "1" in a 14 pt font fits on one line yet is taller than its 10 px box,
    // and the box keeps its height.
    EXPECT_EQ(boxes("tall")[1].h, 10) << "one line taller than its box is not a reason to grow";
    // Two 40 px rows plus the first row's growth make up the content height.
    EXPECT_EQ(r.pages[0].heightPx, 80 + growth + 10 * kPxPerMm);  // default bottom margin
}

TEST(ReportPrepare, UnknownObjectsAndUnboundDatasetsAreReportedNotFatal) {
    Template t = Template::Parse(R"(<Report name="r"><Page name="p" roll="true">
      <MasterData name="d" dataset="missing" height="20"><Memo name="m" width="50" height="20">x</Memo></MasterData>
      <ReportSummary name="s" height="20"><Gadget name="g" width="5" height="5"/><Memo name="ok" width="50" height="20">done</Memo></ReportSummary>
    </Page></Report>)");
    Report rep(std::move(t));
    // The printer set before Prepare is carried into the prepared report.
    rep.SetPrinter("PDF");
    const PreparedReport r = rep.Prepare(FixedTime());
    EXPECT_EQ(r.printer, "PDF");
    // Warnings come in the order the bands are met, the data band's unbound dataset before the
    // summary's unknown object, and preparing goes on after each one.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("dataset missing is not bound"), std::string::npos);
    EXPECT_NE(r.warnings[1].find("unknown object class Gadget"), std::string::npos);
    // The known memo in the same summary band still prints beside the unknown object.
    EXPECT_EQ(TextsNamed(r, "ok"), std::vector<std::string>{"done"});
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"PDF"});
}
