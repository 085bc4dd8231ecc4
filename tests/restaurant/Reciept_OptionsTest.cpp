/*
 * Checks the receipt options dialog and the order receipt options dialog against a data folder
 * made for each test. Each test opens a dialog through the harness, types into its edits and
 * presses Preview, OK, Default or Cancel. It then checks the rewritten report templates, the
 * settings read back from the database, the text of the newest PDF and the messages shown. The
 * fixture copies four shipped templates into a temporary folder and points the module's data
 * folder at it, so every test starts from the shipped layouts. Stored replaces the module's
 * in-memory settings with a fresh load, so checks see what the database holds.
 */
#include "restaurant/Reciept_Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/SettingsStore.h"
#include "core/Top_General.h"
#include "platform/report/Template.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "restaurant/Reciept_Order_Options.h"
#include "tests/restaurant/SessionFixture.h"
#include "tests/support/PdfFiles.h"

namespace {

namespace fs = std::filesystem;

// The dialogs against a data folder of their own holding copies of the shipped receipt
// templates, since every action rewrites them.
class RecieptOptionsForm : public floortest::SessionFormTest {
protected:
    void SetUp() override {
        SessionFormTest::SetUp();
        // When the base fixture has marked the test skipped, no folder is prepared and the test
        // body is not meant to run.
        if (IsSkipped()) return;
        fs::create_directories(data.path() / "Reports");
        // Both bill templates and both order templates are copied, in their two language variants,
        // because some tests check that one dialog leaves the other dialog's files alone.
        for (const char* name : {"RestInvoiceR.xml", "RestInvoiceR_e.xml", "OrderInvoiceR.xml", "OrderInvoiceR_e.xml"})
            fs::copy_file(testsupport::SourceDir() / "resources/files/Reports" / name, data.path() / "Reports" / name);
        // Pointing the module at the copy means every rewrite lands in the temporary folder and
        // never in the shipped files under the source tree.
        module->DataFolder = data.path().string() + "/";
    }
    template <class T>
    T* Open(void (*show)()) {
        // The harness, not the test, runs the show function, and the result is whatever window of
        // type T is open afterwards. It is null when the dialog refused to open, which the rights
        // test relies on.
        harness.Run([&] { show(); });
        return harness.Window<T>();
    }
    report::Template Layout(const char* file) const {
        return report::Template::LoadFile(data.path() / "Reports" / file);
    }
    std::string FileText(const char* file) const {
        // The raw text is read so a test can compare files byte for byte and prove that no step
        // rewrote them.
        std::ifstream in(data.path() / "Reports" / file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The receipt settings of the database, read afresh.
    TRecieptInfo Stored(TRecieptInfo TAppSetupDataRec::*info) {
        TRecieptInfo stored;
        harness.Run([&] {
            // SetupData is cleared before loading so no value left in memory by the dialog
            // survives unless the database holds it. As a side effect, the module's settings
            // afterwards match the database.
            module->SetupData = TAppSetupDataRec{};
            LoadSettings(module->UserInfo.User_id, 0);
            stored = module->SetupData.*info;
        });
        return stored;
    }
    // Cache folder of the session; the newest PDF there is the one the last Preview produced.
    std::string Pdf() { return testsupport::NewestPdfText(harness.GetSession().CacheFolder()); }

    // Temporary folder made for each test that holds the copied templates.
    testsupport::TempDir data;
};

TEST_P(RecieptOptionsForm, PreviewFitsBothTemplatesSavesTheLinesAndShowsTheSample) {
    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->txtRecieptWidth->Text(), "8");  // the stored default
    harness.Type(*f->txtRecieptWidth, "58");
    harness.Type(*f->txtHeader1, "Palm Café");
    harness.Type(*f->txtFooter3, "Thank you");
    harness.Click(*f->btnPreview);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});

    // The English and Arabic bill templates must get the same paper width and item column geometry
    // from one width.
    for (const char* file : {"RestInvoiceR.xml", "RestInvoiceR_e.xml"}) {
        const report::Template t = Layout(file);
        EXPECT_EQ(t.Pages().front()->GetNumber("paperWidth"), 58) << file;
        EXPECT_EQ(t.Find("mItem")->left(), 109) << file;
        EXPECT_EQ(t.Find("mItem")->width(), 100) << file;
    }
    // The order template keeps its shipped 80 mm because the bill dialog rewrites only the bill
    // templates.
    EXPECT_EQ(Layout("OrderInvoiceR.xml").Pages().front()->GetNumber("paperWidth"), 80);

    const TRecieptInfo stored = Stored(&TAppSetupDataRec::RecieptInfoinv);
    EXPECT_EQ(stored.rWidth, 58);
    EXPECT_EQ(stored.Header1, "Palm Café");
    EXPECT_EQ(stored.Footer3, "Thank you");
    // The order receipt settings keep their default width, so saving the bill settings touched
    // only its own record.
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoOrd).rWidth, 8);

    const std::string text = Pdf();
    for (const char* shown : {"Palm Café", "Thank you", "waiter", "40.00"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    // The item may be printed under either language's name, so finding either one passes.
    EXPECT_TRUE(text.find("Fish") != std::string::npos || text.find("سمك") != std::string::npos) << text;

    harness.Click(*f->BtnOk);
    // OK closes the dialog because the width was already accepted by Preview.
    EXPECT_EQ(harness.Window<TRecieptOptions>(), nullptr);
}

// Another session stores the VAT and the firm while the dialog is open: saving the receipt
// writes the receipt's rows only, and theirs stay.
TEST_P(RecieptOptionsForm, SavingKeepsWhatAnotherSessionStoredMeanwhile) {
    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    TAppSetupDataRec other;
    // A separate settings record stands for another session, which loads, changes and saves VAT
    // and firm name while the dialog is open.
    LoadSettingsFrom(&Session(), other, 8, 8, {});
    other.Taxpercentage = db::Money::fromInt(20);
    other.FirmInfo.FirmName = "Blue Fish";
    SaveSettingsTo(&Session(), other, 8, 8, {});

    harness.Type(*f->txtRecieptWidth, "80");
    harness.Type(*f->txtHeader2, "Open late");
    harness.Click(*f->BtnOk);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    TAppSetupDataRec stored;
    LoadSettingsFrom(&Session(), stored, 8, 8, {});
    EXPECT_EQ(stored.RecieptInfoinv.Header2, "Open late");
    EXPECT_EQ(stored.Taxpercentage, db::Money::fromInt(20));
    EXPECT_EQ(stored.FirmInfo.FirmName, "Blue Fish");
}

TEST_P(RecieptOptionsForm, AWidthThatIsNoWholeNumberChangesNothing) {
    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    const std::string before = FileText("RestInvoiceR.xml");
    // Two texts fail integer parsing and two parse but fall below the 30 mm minimum, including the
    // default of 8 that the dialog opened with.
    const struct {
        const char* width;
        const char* message;
    } cases[] = {{"8x", "'8x' is not a valid integer value"},
                 {"", "'' is not a valid integer value"},
                 {"-80", "The receipt width must be at least 30 mm."},  // would give negative widths
                 {"8", "The receipt width must be at least 30 mm."}};   // the stored default
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The header includes the width being tried, so an empty Header1 at the end proves that no
        // case saved anything.
        harness.Type(*f->txtHeader1, std::string("lost ") + c.width);
        harness.Type(*f->txtRecieptWidth, c.width);
        harness.Click(*f->btnPreview);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.message});
        // OK with the same bad width gives the same single message and leaves the dialog open.
        harness.Click(*f->BtnOk);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.message});
        EXPECT_NE(harness.Window<TRecieptOptions>(), nullptr);
    }
    // The template file is unchanged after all four cases, so validation runs before any file is
    // written.
    EXPECT_EQ(FileText("RestInvoiceR.xml"), before);
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).Header1, "");
}

// A broken English template stops the layout before anything is written: the Arabic file
// and the settings stay as they were. Without templates the dialog says which file it missed.
TEST_P(RecieptOptionsForm, ATemplateThatCannotBeReadChangesNothing) {
    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    const std::string arabic = FileText("RestInvoiceR.xml");
    // Cutting the English template off mid-element makes it unreadable, and the error must name
    // that file.
    std::ofstream(data.path() / "Reports/RestInvoiceR_e.xml") << "<Report><Page";
    harness.Type(*f->txtRecieptWidth, "58");
    harness.Type(*f->txtHeader1, "not kept");
    harness.Click(*f->btnPreview);
    ASSERT_EQ(harness.Messages().size(), 1u);
    EXPECT_NE(harness.Messages()[0].find("RestInvoiceR_e.xml"), std::string::npos) << harness.Messages()[0];
    EXPECT_EQ(FileText("RestInvoiceR.xml"), arabic);
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).Header1, "");

    // With both bill templates gone, the message starts with the fixed text and names the first
    // file it missed.
    fs::remove(data.path() / "Reports/RestInvoiceR.xml");
    fs::remove(data.path() / "Reports/RestInvoiceR_e.xml");
    harness.Click(*f->btnPreview);
    ASSERT_EQ(harness.Messages().size(), 1u);
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(harness.Messages()[0].rfind("Can't load report file.", 0), 0u) << harness.Messages()[0];
    EXPECT_NE(harness.Messages()[0].find("RestInvoiceR.xml"), std::string::npos);
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).rWidth, 8);
}

// Save meets a database that refuses it (on SQLite its write lock held by another program past
// the wait, on PostgreSQL a full disk): one box says why, the dialog stays open with what was
// typed, neither the settings nor the templates change, and the session keeps its settings.
// Save once the failure is gone stores both.
TEST_P(RecieptOptionsForm, ASaveTheDatabaseRefusesChangesNothing) {
    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    const std::string before = FileText("RestInvoiceR.xml");
    // Settings rows dumped in a fixed order so the table can be compared as a whole before and
    // after the refused save.
    const std::string settings = Dump("Settings", "Setting_id, User_ID");
    harness.Type(*f->txtRecieptWidth, "58");
    harness.Type(*f->txtHeader1, "Palm Café");
    {
        // Writes to Settings are refused only while this object lives; leaving the block restores
        // them for the second OK.
        const floortest::TRefusedWrites refused = RefuseWrites("Settings");
        harness.Click(*f->BtnOk);
        EXPECT_EQ(harness.Messages(), refused.Told());
    }
    EXPECT_EQ(harness.Window<TRecieptOptions>(), f);
    EXPECT_EQ(f->txtHeader1->Text(), "Palm Café");
    EXPECT_EQ(FileText("RestInvoiceR.xml"), before);
    EXPECT_EQ(Dump("Settings", "Setting_id, User_ID"), settings);
    // The in-memory settings keep the old values after the failure, so the running session is
    // unaffected.
    EXPECT_EQ(module->SetupData.RecieptInfoinv.Header1, "");
    EXPECT_EQ(module->SetupData.RecieptInfoinv.rWidth, 8);

    harness.Click(*f->BtnOk);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    EXPECT_EQ(harness.Window<TRecieptOptions>(), nullptr);
    EXPECT_EQ(module->SetupData.RecieptInfoinv.Header1, "Palm Café");
    // Once writes succeed, one OK both rewrites the template and stores the settings.
    EXPECT_EQ(Layout("RestInvoiceR.xml").Pages().front()->GetNumber("paperWidth"), 58);
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).Header1, "Palm Café");
}

TEST_P(RecieptOptionsForm, RightsGuardTheDialogAndItsDefault) {
    // With these rights, the order dialog does not open, and the bill dialog opens without the
    // Edit right, as the checks below show.
    module->UserRightsArray.push_back(TzSecUsersFormPreviliges{"Reciept_Options", "", "", true, true, false, true});
    module->UserRightsArray.push_back(
        TzSecUsersFormPreviliges{"Reciept_Order_Options", "", "", false, true, true, true});
    EXPECT_EQ(Open<TRecieptOrderOptions>(ShowRecieptOrderOptions), nullptr);

    TRecieptOptions* f = Open<TRecieptOptions>(ShowRecieptOptions);
    ASSERT_NE(f, nullptr);
    harness.Type(*f->txtRecieptWidth, "58");
    harness.Click(*f->btnDefault);  // no Edit right: nothing happens, no message
    EXPECT_EQ(f->txtRecieptWidth->Text(), "58");
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    // The template still holds its shipped width of 80, because Default did nothing.
    EXPECT_EQ(Layout("RestInvoiceR.xml").Pages().front()->GetNumber("paperWidth"), 80);

    module->UserRightsArray.front().CanEdit = true;
    harness.Click(*f->btnDefault);
    // Default both resets the width to 80 and stores it at once, without OK.
    EXPECT_EQ(f->txtRecieptWidth->Text(), "80");
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).rWidth, 80);
    harness.Click(*f->btnCancel);
    EXPECT_EQ(harness.Window<TRecieptOptions>(), nullptr);
}

TEST_P(RecieptOptionsForm, OrderDialogLaysOutTheOrderReceiptWithItsAddress) {
    TRecieptOrderOptions* f = Open<TRecieptOrderOptions>(ShowRecieptOrderOptions);
    ASSERT_NE(f, nullptr);
    // The window name the order dialog is reached by.
    EXPECT_EQ(f->Name(), "RecieptOrderOptions");
    harness.Type(*f->txtRecieptWidth, "58");
    harness.Type(*f->txtHeader2, "Delivery line");
    harness.Click(*f->btnPreview);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
    const report::Template t = Layout("OrderInvoiceR.xml");
    // At 58 mm the order template's address field gets its own width, which the bill template has
    // no counterpart for.
    EXPECT_EQ(t.Find("mAddr")->width(), 199);
    EXPECT_EQ(Layout("RestInvoiceR.xml").Pages().front()->GetNumber("paperWidth"), 80);
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoOrd).Header2, "Delivery line");
    // The bill receipt header stays empty, so the order dialog writes only the order settings.
    EXPECT_EQ(Stored(&TAppSetupDataRec::RecieptInfoinv).Header2, "");
    const std::string text = Pdf();
    EXPECT_NE(text.find("Delivery line"), std::string::npos) << text;
    // The address is not typed here, so it comes from the session's data through the order
    // template's address field.
    EXPECT_NE(text.find("Palm Street"), std::string::npos) << text;
}

// Runs every test of the fixture once on each database engine.
TORVANE_BOTH_ENGINES(RecieptOptionsForm);

}  // namespace
