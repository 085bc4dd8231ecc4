/*
 * Tests the QR code report object. Each test builds an 80-wide roll report with one QR object on
 * its summary band and prepares it. The checks are that the rendered page decodes, through the
 * external zbarimg tool, to the object's text or its bound field; that the object's box follows
 * the code's module count, margin and pixel size; that empty text or a null field leaves only the
 * frame; and that the code parameters survive a round trip through XML.
 */
#include "restaurant/frxQRcode.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/picture/Encode.h"
#include "platform/report/Export.h"
#include "platform/report/QrCode.h"
#include "platform/report/Report.h"
#include "tests/support/TempDir.h"

using namespace report;

namespace {

class QRcodeObject : public ::testing::Test {
protected:
    // Registers the QR object kind, so that templates naming its class can be prepared and
    // described.
    void SetUp() override { RegisterQRcodeObject(); }

    // A receipt roll with one QR object (attributes as given) on its summary band.
    static Report WithCode(const std::vector<std::pair<std::string, std::string>>& attributes) {
        Template t;
        Node& page = t.root().Add("Page");
        page.Set("paperWidth", "80");
        page.Set("roll", "true");
        Node& band = page.Add(std::string(kReportSummary));
        band.SetNumber("height", 200);
        // The box given here is only a starting size; preparation replaces it with one derived
        // from the code.
        Node& qr = AddObject(band, TfrxQRcode::kClassName, "qrBill", {10, 10, 50, 50});
        for (const auto& [k, v] : attributes) qr.Set(k, v);
        return Report(std::move(t));
    }

    // Returns the first item on page 0 that holds the code's modules, or null if the page has
    // none.
    static const PreparedItem* Code(const PreparedReport& r) {
        for (const auto& item : r.pages.at(0).items)
            if (item.kind == PreparedItem::Kind::Modules) return &item;
        return nullptr;
    }

    // Renders page 0 at 192, writes it to a temporary PNG and reads back zbarimg's raw output with
    // trailing newlines stripped. If the tool cannot run or finds no code, the result is empty.
    static std::string Decode(const PreparedReport& r) {
        testsupport::TempDir dir;
        picture::WriteFile(dir / "page.png", picture::EncodePng(RenderPage(r, 0, 192)));
        std::string out;
        FILE* p = popen(("zbarimg --raw -q '" + (dir / "page.png").string() + "' 2>/dev/null").c_str(), "r");
        char buf[512];
        for (std::size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (p) pclose(p);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

}  // namespace

TEST_F(QRcodeObject, RenderedCodeDecodesToItsText) {
    const std::string text = "https://pay.example/bill?id=1043&table=7&total=57.25";
    const PreparedReport fromText = WithCode({{"Text", text}}).Prepare();
    EXPECT_EQ(Decode(fromText), text);

    // Bound to a field, the field's value replaces Text.
    Report bound = WithCode({{"DataSet", "FrDB"}, {"DataField", "Bill_id"}});
    auto bill = std::make_shared<MemoryTable>(std::vector<std::string>{"Bill_id"});
    bill->AddRow({Value::Integer(1043)});
    bound.BindDataset("FrDB", bill);
    EXPECT_EQ(Decode(bound.Prepare()), "1043");
}

TEST_F(QRcodeObject, SizedToTheCodeByMarginAndPixelSize) {
    const QrMatrix code = EncodeQr(TfrxQRcode::kPlaceholderText);
    const PreparedReport fresh = WithCode({}).Prepare();
    const PreparedItem* item = Code(fresh);
    ASSERT_NE(item, nullptr);
    // The side is (modules + 2·margin)·pixel size. For instance, a 21-module code with the
    // defaults gives (21 + 8)·3 = 87.
    EXPECT_EQ(item->box.w, (code.size + 2 * 4) * 3.0) << "a new object: margin 4, 3 pixels a module";
    EXPECT_EQ(item->box.h, item->box.w);

    const PreparedReport doubled = WithCode({{"CodeParams.PixelSize", "6"}}).Prepare();
    EXPECT_EQ(Code(doubled)->box.w, 2 * item->box.w);

    // With margin 4 and pixel size 3, the quiet zone covers pixels 0 to 11, so pixel (12, 12) is
    // the first dark module of the finder pattern.
    const picture::Image bitmap = QrPicture(code, 4, 3);
    EXPECT_EQ(bitmap.width(), (code.size + 8) * 3);
    EXPECT_EQ(bitmap.PixelArgb(0, 0), 0xFFFFFFFFu) << "quiet zone";
    EXPECT_EQ(bitmap.PixelArgb(12, 12), 0xFF000000u) << "corner of the finder pattern";
}

TEST_F(QRcodeObject, NothingToEncodeDrawsOnlyTheFrame) {
    auto nullField = std::make_shared<MemoryTable>(std::vector<std::string>{"Link"});
    nullField->AddRow({Value()});
    Report empty = WithCode({{"Text", ""}, {"frame", "all"}});
    Report null = WithCode({{"DataSet", "d"}, {"DataField", "Link"}, {"frame", "all"}});
    null.BindDataset("d", nullField);
    // Empty text and a null bound field are both prepared as a single framed rectangle, with no
    // modules.
    for (Report* r : {&empty, &null}) {
        const PreparedReport p = r->Prepare();
        ASSERT_EQ(p.pages[0].items.size(), 1u);
        EXPECT_EQ(p.pages[0].items[0].kind, PreparedItem::Kind::Rect);
        EXPECT_TRUE(p.pages[0].items[0].frame.Any());
    }
}

TEST_F(QRcodeObject, TemplateKeepsItsCodeParameters) {
    Report rep = WithCode({{"CodeParams.Margin", "2"}, {"CodeParams.PixelSize", "5"}});
    EXPECT_EQ(FindObjectKind(TfrxQRcode::kClassName)->Description(), "QR code");
    // After writing the layout to XML and parsing it back, the object keeps its class name, both
    // parameters and the placeholder text.
    const Template back = Template::Parse(rep.layout().ToXml());
    const Node* qr = back.Find("qrBill");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->className(), "TfrxQRcode");
    EXPECT_EQ(qr->Get("CodeParams.Margin"), "2");
    EXPECT_EQ(qr->Get("CodeParams.PixelSize"), "5");
    EXPECT_EQ(qr->Get("Text"), TfrxQRcode::kPlaceholderText);

    // A new object starts with a margin of 4 and a pixel size of 3.
    const Report newReport = WithCode({});
    const Node* fresh = newReport.layout().Find("qrBill");
    EXPECT_EQ(fresh->Get("CodeParams.Margin"), "4");
    EXPECT_EQ(fresh->Get("CodeParams.PixelSize"), "3");
}
