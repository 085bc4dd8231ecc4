/*
 * Checks loading and printing reports inside a session: which template file is loaded, where the
 * printed PDFs and exports go, the viewers opened for them, how many served files a session keeps,
 * cleanup when it ends, and printer index checks. ReportPrintTest writes a small template whose
 * memos use the firm name and phone variables, and starts a session with a logged-in user, firm
 * data and a cache root under the test folder. PrintSample loads, prepares and prints inside
 * h->Run; Pdfs and Viewers then inspect the cache folder and the session's windows.
 */
#include "core/Report_Print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "complib/T11_Globals.h"
#include "core/DataFrTools.h"
#include "core/FormUrlView.h"
#include "core/MainModule.h"
#include "platform/report/Report.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "tests/core/Core_TestSession.h"

namespace fs = std::filesystem;

namespace {

// The memo texts in brackets are report variables that LoadReport fills from the firm settings.
void WriteTemplate(const fs::path& file, const std::string& title) {
    std::ofstream(file)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Report name=\"Sample\"><Page paperWidth=\"80\" paperHeight=\"100\" leftMargin=\"5\" "
           "topMargin=\"5\" rightMargin=\"5\" bottomMargin=\"5\">"
           "<ReportTitle name=\"t\" height=\"80\">"
           "<Memo name=\"m1\" left=\"0\" top=\"0\" width=\"280\" height=\"20\">"
        << title
        << "</Memo><Memo name=\"m2\" left=\"0\" top=\"24\" width=\"280\" height=\"20\">[FirmNamee]</Memo>"
           "<Memo name=\"m3\" left=\"0\" top=\"48\" width=\"280\" height=\"20\">[Phonee]</Memo>"
           "</ReportTitle></Page></Report>\n";
}

std::string PdfText(const fs::path& pdf) {
    // Runs pdftotext and reads its output; if the process cannot be started the result is empty.
    std::string cmd = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class ReportPrintTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        fs::create_directories(dir / "files" / "Reports");
        WriteTemplate(dir / "files" / "Reports" / "Sample.xml", "Arabic layout");
        web::HarnessOptions o;
        o.cacheRoot = dir / "cache";
        // The initializer runs on the new module before the tests use it, with User_id 1 so that
        // printing opens viewers.
        h = StartSession(
            [](TUniMainModule& m) {
                m.UserInfo.User_id = 1;
                m.SetupData.FirmInfo.FirmNameE = "Joe's Grill";
                m.SetupData.FirmInfo.Phone = "0551";
                m.SetupData.FirmInfo.Fax = "";
            },
            o);
    }
    void TearDown() override {
        h.reset();
        ProgramFolderTest::TearDown();
    }
    TUniMainModule& Module() { return ProgramFolderTest::Module(*h); }
    // Loads, prepares and prints the sample as a print button does.
    void PrintSample(bool receipt = false, bool skip = false) {
        h->Run([&] {
            report::Report r;
            ASSERT_TRUE(LoadReport(r, "Sample", -1));
            report::PreparedReport p = r.Prepare();
            PrintReceipt(p, {.ReceiptMode = receipt, .SkipOutput = skip});
        });
    }
    std::vector<fs::path> Pdfs() {
        std::vector<fs::path> out;
        const fs::path folder = h->GetSession().CacheFolder();
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        // Sorting gives a stable order, since directory iteration order is unspecified.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<TFormUrlView*> Viewers() {
        std::vector<TFormUrlView*> out;
        for (web::Form* f : h->GetSession().Windows())
            if (auto* v = dynamic_cast<TFormUrlView*>(f)) out.push_back(v);
        return out;
    }
    std::unique_ptr<web::Harness> h;
};

TEST_F(ReportPrintTest, EnglishTemplateFallsBackToThePlainOne) {
    report::Report r;
    // Index -1 with an English session and no _e file loads the plain template.
    h->Run([&] { EXPECT_TRUE(LoadReport(r, "Sample", -1)); });
    EXPECT_EQ(r.file(), dir / "files" / "Reports" / "Sample.xml");
    EXPECT_EQ(r.Variable("FirmNamee").AsText(), "Joe's Grill");
    WriteTemplate(dir / "files" / "Reports" / "Sample_e.xml", "English layout");
    // Index 0 loads the _e template once it exists.
    h->Run([&] { EXPECT_TRUE(LoadReport(r, "Sample", 0)); });
    EXPECT_EQ(r.file(), dir / "files" / "Reports" / "Sample_e.xml");
    EXPECT_EQ(r.printer(), "PDF");
    Module().SetRTL(true);
    // With the session right to left, index -1 loads the plain template even though an _e file is
    // present.
    h->Run([&] { EXPECT_TRUE(LoadReport(r, "Sample", -1)); });
    EXPECT_EQ(r.file(), dir / "files" / "Reports" / "Sample.xml");
}

TEST_F(ReportPrintTest, AMissingTemplateNamesThePathTried) {
    report::Report r;
    h->Run([&] { EXPECT_FALSE(LoadReport(r, "NoSuch", -1)); });
    // The message gives the full path tried, after a CRLF.
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Can't load report file.\r\n" +
                                                      (dir / "files" / "Reports" / "NoSuch.xml").string()});
}

TEST_F(ReportPrintTest, PrintsIntoTheCacheAndOpensAViewerPerOutput) {
    PrintSample();
    ASSERT_EQ(Pdfs().size(), 1u);
    const std::string text = PdfText(Pdfs()[0]);
    EXPECT_NE(text.find("Joe's Grill"), std::string::npos) << text;
    EXPECT_NE(text.find("Phone: 0551"), std::string::npos) << text;
    ASSERT_EQ(Viewers().size(), 1u);
    const std::string url = Viewers()[0]->URLFrame->Url();
    // The viewer shows the PDF through the session's cache URL, under the same file name, which
    // starts with R-.
    EXPECT_EQ(url, h->GetSession().CacheUrl() + (url.substr(url.rfind('/') + 1)));
    EXPECT_EQ(url.substr(url.rfind('/') + 1), Pdfs()[0].filename().string());
    EXPECT_EQ(url.substr(url.rfind('/') + 1, 2), "R-");

    Module().SetupData.UsetwoReceiptsprinters = true;
    // A receipt with two receipt printers set gives two more PDFs and two more viewers.
    PrintSample(true);
    EXPECT_EQ(Pdfs().size(), 3u);
    EXPECT_EQ(Viewers().size(), 3u);
    // SkipOutput still writes one PDF.
    PrintSample(true, true);
    EXPECT_EQ(Pdfs().size(), 4u);
    EXPECT_TRUE(h->Messages().empty());
}

// Prints and exports are files the browser fetches once: a session that prints all day keeps
// only its newest few (a fetched one goes sooner, see the web server's tests).
TEST_F(ReportPrintTest, ASessionKeepsOnlyItsNewestPrintsAndExports) {
    // The limit comes from the manager's options, so the test follows whatever value is
    // configured.
    const size_t keep = h->Manager().Options().maxServedFiles;
    PrintSample();
    ASSERT_EQ(Pdfs().size(), 1u);
    const fs::path first = Pdfs()[0];
    for (size_t i = 1; i < keep; ++i) PrintSample();
    EXPECT_EQ(Pdfs().size(), keep);
    EXPECT_TRUE(fs::exists(first));

    std::string csv;
    h->Run([&] {
        report::Report r;
        ASSERT_TRUE(LoadReport(r, "Sample", -1));
        // The CSV export is sent to the browser as a download command.
        csv = GetDataFrTools().MyFrxShowcsv(r.Prepare());
    });
    const fs::path folder = h->GetSession().CacheFolder();
    EXPECT_TRUE(fs::exists(folder / csv));
    const auto downloads = h->CommandsOf("download");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["url"], h->GetSession().CacheUrl() + csv);
    // The export counts against the same limit, so the oldest print is removed.
    EXPECT_FALSE(fs::exists(first));  // pushed out by the export
    EXPECT_EQ(Pdfs().size(), keep - 1);

    const std::string viewed = Viewers().back()->URLFrame->Url();
    PrintSample();
    // A new print removes the oldest remaining PDF, while the newest viewed PDF and the CSV stay.
    EXPECT_TRUE(fs::exists(folder / viewed.substr(viewed.rfind('/') + 1)));
    EXPECT_TRUE(fs::exists(folder / csv));
    EXPECT_EQ(Pdfs().size(), keep - 1);
}

TEST_F(ReportPrintTest, NoViewerWithoutALoggedInUser) {
    // With no logged-in user the print still runs, but no viewer is opened.
    Module().UserInfo.User_id = 0;
    PrintSample();
    EXPECT_TRUE(Viewers().empty());
}

}  // namespace

namespace {

TEST_F(ReportPrintTest, ASessionsExportsGoWhenItEnds) {
    PrintSample();
    const fs::path folder = h->GetSession().CacheFolder();
    ASSERT_EQ(Pdfs().size(), 1u);
    h->GetSession().End();
    // The folder is removed when the session finishes, so the check waits for that.
    h->GetSession().WaitFinished();
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace

namespace {

TEST_F(ReportPrintTest, TheViewerNeverExceedsThePageAndPrinterIndexesAreChecked) {
    h->Resize(700, 500);
    PrintSample();
    ASSERT_EQ(Viewers().size(), 1u);
    const TFormUrlView& v = *Viewers()[0];
    // The viewer fills the 700 by 500 page from its top-left corner.
    EXPECT_EQ(v.Width(), 700);
    EXPECT_EQ(v.Left(), 0);
    EXPECT_EQ(v.Height(), 500);
    EXPECT_EQ(v.Top(), 0);

    // A stored printer that the server does not have: receipts report it and go on, other
    // reports stop with the error.
    Module().SetupData.ReceiptPrinter = 4;
    PrintSample(true);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"unable to connect ReceiptPrinter 1"});
    Module().SetupData.DefaultPrinter = 4;
    PrintSample();
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(
        h->Messages()[0],
        "The action could not be completed. The details are in the server's log.");  // the printer number is in the log
    // After both prints only one PDF is in the cache.
    EXPECT_EQ(Pdfs().size(), 1u);
}

}  // namespace
