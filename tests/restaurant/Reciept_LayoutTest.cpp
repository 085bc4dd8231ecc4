/*
 * Tests the receipt layout that places the known objects of a receipt report template by paper
 * width. It checks the usable width for a paper width in millimetres and the bounds
 * ApplyReceiptLayoutTo gives each recognised object on 80 mm and 58 mm rolls. kReceipt holds one
 * object per rule plus objects the layout must keep as they are. ExpectBounds checks each one's
 * left, top, width and height by name.
 */
#include "restaurant/Reciept_Layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/Template.h"

namespace {

// One object of every kind of rule, on each band the layout visits, plus objects it must
// leave alone: an unknown memo, a rectangle and a memo on the page footer.
const char* kReceipt = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report name="R">
  <Page name="Page1" paperWidth="80" paperHeight="150" roll="true">
    <PageHeader name="PH" height="90">
      <Memo name="MHEADER2" left="1" top="5" width="1" height="20">[Header2]</Memo>
      <Memo name="mBill" left="1" top="25" width="1" height="20"/>
      <Picture name="imgLogo" left="1" top="45" width="1" height="40"/>
      <Memo name="mAddr" left="1" top="70" width="1" height="20"/>
      <Memo name="mSomething" left="33" top="0" width="44" height="20"/>
      <Rect name="rBox" left="5" top="0" width="6" height="7"/>
    </PageHeader>
    <Header name="H" height="24"><Memo name="mhQty" left="1" top="0" width="1" height="24"/></Header>
    <MasterData name="MD" dataset="frdb2" height="22">
      <Memo name="mTotal" left="1" top="0" width="1" height="22"/>
      <Memo name="mPrice" left="1" top="0" width="1" height="22"/>
      <Memo name="mItem" left="1" top="0" width="1" height="22"/>
    </MasterData>
    <Footer name="F" height="60">
      <Line name="ln" left="1" top="1" width="1" height="0"/>
      <Memo name="mfDate" left="1" top="4" width="1" height="22"/>
      <Memo name="mfTime" left="1" top="4" width="1" height="22"/>
      <Memo name="mfCasher" left="1" top="30" width="1" height="16"/>
      <Memo name="mfhCasher" left="1" top="30" width="1" height="16"/>
    </Footer>
    <ReportSummary name="RS" height="22"><Memo name="mFooter3" left="1" top="2" width="1" height="22"/></ReportSummary>
    <PageFooter name="PF" height="22"><Memo name="mFooter1" left="7" top="0" width="8" height="22"/></PageFooter>
  </Page>
</Report>)";

// Expected geometry of one named template object.
struct Bounds {
    const char* name;
    double left, top, width, height;
};

void ExpectBounds(const report::Template& t, const std::vector<Bounds>& expected) {
    for (const Bounds& b : expected) {
        // Lookup is by name, as given in the expectations; mHeader2 is found although the template
        // spells it MHEADER2.
        const report::Node* n = t.Find(b.name);
        ASSERT_NE(n, nullptr) << b.name;
        EXPECT_EQ(n->left(), b.left) << b.name;
        EXPECT_EQ(n->top(), b.top) << b.name;
        EXPECT_EQ(n->width(), b.width) << b.name;
        EXPECT_EQ(n->height(), b.height) << b.name;
    }
}

TEST(RecieptLayout, UsableWidthRoundsThePaperWidthAndTakesTheMargins) {
    // 80 mm at 96 per inch is 302.36, rounded to 302, less 10 on each side gives 282. At 5 mm, 19
    // - 20 = -1, which shows the result is not clamped at zero.
    EXPECT_EQ(ReceiptUsableWidth(80), 282);  // 302.36 px
    EXPECT_EQ(ReceiptUsableWidth(58), 199);  // 219.21 px
    EXPECT_EQ(ReceiptUsableWidth(30), 93);   // 113.39 px
    EXPECT_EQ(ReceiptUsableWidth(5), -1);
}

// 80 mm: W = 282, thirds 94, halves 141, 3/16 = 52.875 -> 53, 2/16 = 35.25 -> 35.
TEST(RecieptLayout, EightyMillimetresPlacesEveryKnownObjectAndKeepsTheRest) {
    report::Template t = report::Template::Parse(kReceipt);
    std::vector<std::string> traced;
    ApplyReceiptLayoutTo(t, 80, false, [&](const std::string& line) { traced.push_back(line); });
    // Left edges follow from the 10 margin: mTotal 10 + 53 gives the quantity column at 63, then
    // 63 + 35 = 98 for mPrice and 98 + 53 = 151 for mItem. mItem's 141 ends at 292 = 10 + 282.
    // mHeader2 and mfCasher take two thirds, 188; mfhCasher starts at 10 + 188 = 198.
    ExpectBounds(t, {
                        {"mHeader2", 104, 5, 188, 20},  // names without regard to case
                        {"mBill", 10, 25, 282, 20},
                        {"imgLogo", 10, 45, 94, 40},
                        {"mAddr", 1, 70, 1, 20},  // the address line is the order receipt's only
                        {"mSomething", 33, 0, 44, 20},
                        {"rBox", 5, 0, 6, 7},
                        {"mhQty", 63, 0, 35, 24},
                        {"mTotal", 10, 0, 53, 22},
                        {"mPrice", 98, 0, 53, 22},
                        {"mItem", 151, 0, 141, 22},
                        {"ln", 10, 1, 282, 0},
                        {"mfDate", 10, 4, 141, 22},
                        {"mfTime", 151, 4, 141, 22},
                        {"mfCasher", 10, 30, 188, 16},
                        {"mfhCasher", 198, 30, 94, 16},
                        {"mFooter3", 10, 2, 282, 22},
                        {"mFooter1", 7, 0, 8, 22},  // page footer band: not laid out
                    });
    EXPECT_EQ(t.Pages().front()->GetNumber("paperWidth"), 80);
    // Every object on the visited bands is traced in template order, unchanged ones included,
    // under its template name. That makes 16; only the page footer's memo is left out.
    ASSERT_EQ(traced.size(), 16u);
    EXPECT_EQ(traced.front(), "Memo:MHEADER2");
    EXPECT_EQ(traced[2], "Picture:imgLogo");
}

TEST(RecieptLayout, OrderReceiptAlsoPlacesTheAddressAndTheLayoutSurvivesSaving) {
    report::Template t = report::Template::Parse(kReceipt);
    // The final true also spreads mAddr over the full width of 199. The columns again add up: 10 +
    // 37 + 25 + 37 + 100 = 209.
    ApplyReceiptLayoutTo(t, 58, true);
    // W = 199: thirds 66, 3/16 = 37.3125 -> 37, 2/16 = 24.875 -> 25.
    ExpectBounds(t, {{"mAddr", 10, 70, 199, 20},
                     {"mHeader2", 76, 5, 132, 20},
                     {"mTotal", 10, 0, 37, 22},
                     {"mhQty", 47, 0, 25, 24},
                     {"mPrice", 72, 0, 37, 22},
                     {"mItem", 109, 0, 100, 22}});
    // Reparsing the saved XML shows that the paper width, the roll flag and the new object widths
    // are all written back.
    const report::Template again = report::Template::Parse(t.ToXml());
    EXPECT_EQ(again.Pages().front()->GetNumber("paperWidth"), 58);
    EXPECT_TRUE(again.Pages().front()->GetBool("roll"));
    EXPECT_EQ(again.Find("mItem")->width(), 100);
}

}  // namespace
