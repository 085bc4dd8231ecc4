/*
 * Loads, checks, edits and saves report templates. It covers choosing the English _e file or the
 * plain one, and the errors for a missing or malformed file. It moves objects found by walking
 * pages and bands or by a case-blind name lookup, while every untouched line of the saved file
 * stays the same. It also escapes text and attributes so that saving, re-parsing and saving again
 * gives identical XML.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/report/Error.h"
#include "platform/report/ObjectKinds.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/support/TempDir.h"

using namespace report;
using reporttest::TemplatesDir;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on '\n' only, so a '\r' stays at the end of its line and files are compared exactly as
// written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Writes through a temporary stream that closes at the end of the statement, so the file is
// complete before the next load reads it.
void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

const char* kMinimal = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report name="%s"><Page name="P"><MasterData name="D" height="20"/></Page></Report>
)";

// Fills the root's name attribute so that a test can tell which file was loaded by reading the
// root name.
std::string Minimal(const std::string& name) {
    char buf[256];
    std::snprintf(buf, sizeof buf, kMinimal, name.c_str());
    return buf;
}

}  // namespace

TEST(ReportTemplate, EnglishVariantAndFallbackToThePlainName) {
    testsupport::TempDir dir;
    Write(dir / "BillsList.xml", Minimal("arabic"));
    Write(dir / "ItemsList.xml", Minimal("arabic"));
    Write(dir / "ItemsList_e.xml", Minimal("english"));
    struct Case {
        const char* name;
        bool english;
        const char* loaded;
    } cases[] = {
        {"BillsList", true, "arabic"},   // only the plain file: English sessions use it
        {"ItemsList", true, "english"},  // the _e file wins for English
        {"ItemsList", false, "arabic"},  // Arabic never reads _e
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.english ? " en" : " ar"));
        // The root name, not the file name, tells which file LoadByName opened.
        EXPECT_EQ(Report::LoadByName(dir.path(), c.name, c.english).layout().root().name(), c.loaded);
    }
}

TEST(ReportTemplate, MissingOrBrokenTemplateGivesAClearError) {
    testsupport::TempDir dir;
    try {
        // The missing-file error names the plain RestInvoice.xml path even for an English request,
        // because neither file exists.
        Report::LoadByName(dir.path(), "RestInvoice", true);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "report template not found: " + (dir / "RestInvoice.xml").string());
    }
    // Broken has a Memo closed by </Page>, and Other is well-formed but its root is not Report.
    // Both must give the same "is not valid" error.
    Write(dir / "Broken.xml", "<Report name=\"x\">\n<Page>\n<Memo a=\"1\">text</Page>\n</Report>\n");
    Write(dir / "Other.xml", "<Form/>");
    for (const char* name : {"Broken", "Other"}) {
        try {
            Report::LoadByName(dir.path(), name, false);
            ADD_FAILURE() << name;
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string(name) + ".xml is not valid"), std::string::npos) << what;
        }
    }
}

TEST(ReportTemplate, ObjectsWalkedMovedAndSavedKeepEverythingElse) {
    testsupport::TempDir dir;
    const auto file = dir / "Receipt.xml";
    // Works on a copy so the shared template in the source tree is never rewritten.
    std::filesystem::copy_file(TemplatesDir() / "Receipt.xml", file);
    const std::string before = ReadAll(file);

    Template t = Template::LoadFile(file);
    std::vector<std::string> moved;
    for (Node* page : t.Pages())
        for (Node* band : t.Bands(*page)) {
            // Only pictures inside page-header bands are moved, to left 10 and width 94, keeping
            // their top and height.
            if (band->className() != kPageHeader) continue;
            for (const auto& object : band->children()) {
                if (object->className() == "Picture") {
                    object->SetBounds(10, object->top(), 94, object->height());
                    moved.push_back(object->name());
                }
            }
        }
    // Names are found without regard to letter case.
    Node* header = t.Find("MHEADER1");
    ASSERT_NE(header, nullptr);
    header->SetBounds(104, header->top(), 188.5, header->height());
    moved.push_back(header->name());
    t.SaveFile(file);

    // A line-by-line comparison needs the same line count, so saving must not reflow the file.
    const auto a = Lines(before), b = Lines(ReadAll(file));
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++changed;
        EXPECT_TRUE(b[i].find("name=\"imgLogo\"") != std::string::npos ||
                    b[i].find("name=\"mHeader1\"") != std::string::npos)
            << b[i];
    }
    EXPECT_EQ(changed, 1) << "the picture was already at 10/94; only the header line changes";
    // The new numbers sit in the attribute's existing place, and 188.5 is kept as a fraction.
    EXPECT_NE(ReadAll(file).find(R"(name="mHeader1" left="104" top="0" width="188.5" height="24")"), std::string::npos);
    // The XML comment in the template survives the save.
    EXPECT_NE(ReadAll(file).find("<!-- 80 mm receipt roll"), std::string::npos);
}

TEST(ReportTemplate, TextAndAttributesSurviveSaving) {
    Template t;
    Node& page = t.root().Add("Page");
    Node& band = page.Add(std::string(kMasterData));
    // AddObject fills the kind's default attributes, such as fontSize "10", and an unknown kind
    // throws Error.
    Node& memo = AddObject(band, "Memo", "m1", {1, 2, 3, 4});
    // Markup characters, a CR LF pair and a control byte in element text exercise escaping.
    memo.SetText("a < b & \"c\"\nsecond line ['x']\r\n\x01 bell");
    memo.Set("custom", "tab\there \"quoted\" <x>\nnewline");
    EXPECT_EQ(memo.Get("fontSize"), "10");
    EXPECT_THROW(AddObject(band, "NoSuchKind", "x", {}), Error);

    // Parsing the saved XML gives back the same text and attributes. Only '<', '&', '\r' (as
    // &#13;) and the control byte (as &#x1;) are escaped, while quotes, brackets and '\n' stay
    // literal.
    const Template back = Template::Parse(t.ToXml());
    const Node* m = back.Find("M1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text(), memo.text());
    EXPECT_EQ(m->Get("custom"), memo.Get("custom"));
    EXPECT_EQ(m->left(), 1);
    EXPECT_EQ(back.ToXml(), t.ToXml());
    // Expressions stay readable in the file.
    EXPECT_NE(t.ToXml().find("a &lt; b &amp; \"c\"\nsecond line ['x']&#13;\n&#x1; bell<"), std::string::npos);
}
