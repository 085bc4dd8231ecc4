#include "core/Settings_General.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <variant>

#include "core/MainModule.h"
#include "core/Screen_Registry.h"
#include "core/SettingsStore.h"
#include "platform/picture/Encode.h"
#include "platform/picture/Image.h"
#include "platform/web/Buttons.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Harness.h"
#include "platform/web/PageControl.h"
#include "platform/web/StdControls.h"
#include "tests/core/SchemaFixture.h"
#include "tests/support/SessionHarness.h"

namespace {

namespace fs = std::filesystem;

// The dialog in a session whose user (2) has the settings of a fresh database, with a program
// folder of its own for logos.
class GeneralSettingsTest : public schematest::SchemaDbTest, protected testsupport::SessionHarness {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        RegisterSystemScreens();
        InstallModule([&](TUniMainModule& m) {
            testsupport::LogIn(m, open(), {.Id = 2});
            m.AppFolder = m.DataFolder;  // the logos are kept in the test's own folder
            LoadSettingsFrom(&m.Conn, m.SetupData, 2, 2, {});
        });
    }
    TSettingsGeneral& Open() {
        harness.Run([] { ShowGeneralSettings(); });
        auto* f = harness.Window<TSettingsGeneral>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // The settings as a new session loads them from the database.
    TAppSetupDataRec Stored() {
        TAppSetupDataRec rec;
        LoadSettingsFrom(&Session(), rec, 2, 2, {});
        return rec;
    }
    std::string Last() const {
        auto m = harness.Messages();
        return m.empty() ? std::string("(no message)") : m.back();
    }
};

TEST_P(GeneralSettingsTest, OkSavesTheControlsAndKeepsAFirmFieldLeftEmpty) {
    const std::string firm = module->SetupData.FirmInfo.FirmName;
    auto& f = Open();
    harness.Type(*f.FirmName, "");
    harness.Type(*f.Address, "Souq street 4");
    harness.Type(*f.CreditsFooter[4], "Thank you");
    harness.Type(*f.Numbering1, "0");
    harness.Type(*f.Numbering2, "");
    harness.Type(*f.Numbering3, "250");
    harness.Type(*f.txtTaxpercentage, "15");
    harness.Check(*f.cbUseReceiptinInv, true);
    harness.Click(*f.btnOk);
    EXPECT_FALSE(f.Showing());

    const TAppSetupDataRec s = Stored();
    EXPECT_EQ(s.FirmInfo.FirmName, firm);
    EXPECT_EQ(s.FirmInfo.Address, "Souq street 4");
    EXPECT_EQ(s.AdviseFooter[0][4], "Thank you");
    EXPECT_EQ(s.Numbering, (std::array<int, 3>{1, 1, 250}));
    EXPECT_EQ(s.Taxpercentage, db::Money::fromInt(15));
    EXPECT_TRUE(s.UseReceiptinInv);
    EXPECT_EQ(module->SetupData.Taxpercentage, db::Money::fromInt(15));  // the session uses it at once
}

// A VAT percentage with decimals is kept exactly; what is no percentage, typed and OK pressed at
// once, is refused with one box in the session's language, and the dialog stays open with nothing
// saved.
TEST_P(GeneralSettingsTest, TheTaxPercentageIsExactOrRefused) {
    for (bool arabic : {false, true}) {
        module->SetRTL(arabic);
        auto& f = Open();
        for (const char* bad : {"1.2.", "1.2.3", "101", "."}) {
            EXPECT_EQ(harness.AtOnce([&] { harness.Type(*f.txtTaxpercentage, bad); }, [&] { harness.Click(*f.btnOk); }),
                      std::vector<std::string>{arabic ? "نسبة الضريبة غير صحيحة" : "Invalid tax percentage"})
                << bad;
            EXPECT_TRUE(f.Showing());
        }
        harness.Click(*f.btnCancel);
    }
    module->SetRTL(false);
    EXPECT_EQ(Stored().Taxpercentage, db::Money());
    auto& f = Open();
    harness.Type(*f.txtTaxpercentage, "7.5");
    harness.Click(*f.btnOk);
    EXPECT_EQ(Stored().Taxpercentage, *db::Money::parse("7.5"));
}

// Another session stores a VAT percentage and a firm name while the dialog is open on tabs
// this user sees: OK writes what this user changed, and the other values stay.
TEST_P(GeneralSettingsTest, OkKeepsWhatAnotherSessionStoredInFieldsLeftAlone) {
    auto& f = Open();
    ASSERT_TRUE(f.Pg__General->TabVisible());
    TAppSetupDataRec other = Stored();
    other.Taxpercentage = db::Money::fromInt(20);
    other.FirmInfo.FirmName = "Blue Fish";
    SaveSettingsTo(&Session(), other, 2, 2, {});

    harness.Type(*f.Phone, "555 0101");
    harness.Click(*f.btnOk);
    const TAppSetupDataRec s = Stored();
    EXPECT_EQ(s.FirmInfo.Phone, "555 0101");
    EXPECT_EQ(s.Taxpercentage, db::Money::fromInt(20));
    EXPECT_EQ(s.FirmInfo.FirmName, "Blue Fish");
}

TEST_P(GeneralSettingsTest, SerialStartsLockOnceTheirVouchersExistAndTabsFollowTheRights) {
    conn->execute("INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date) VALUES (0, 1, 20260101)");
    module->UserRightsArray = {{"Settings_Vouchers", "", "", false, true, true, true},
                               {"Settings_General", "", "", true, true, true, true}};
    auto& f = Open();
    EXPECT_FALSE(f.Numbering1->Enabled());
    EXPECT_TRUE(f.Numbering2->Enabled());
    EXPECT_TRUE(f.Numbering3->Enabled());
    EXPECT_FALSE(f.Pg_Vouches->TabVisible());
    EXPECT_FALSE(f.Pg_Desktop->TabVisible());
    EXPECT_TRUE(f.x1tbshtPage_8->TabVisible());
    EXPECT_EQ(f.Pgcnr->ActivePage(), f.Pg__General);

    EXPECT_FALSE(f.cbReceiptPrinter2->Enabled());
    harness.Check(*f.chUsetwoReceiptsprinters, true);
    EXPECT_TRUE(f.cbReceiptPrinter2->Enabled());
    harness.Check(*f.chUsetwoReceiptsprinters, false);
    EXPECT_FALSE(f.cbReceiptPrinter2->Enabled());
}

// An uploaded picture is stored under a new name with the extension of what it is; the
// settings take it only with OK.
TEST_P(GeneralSettingsTest, AnUploadedLogoIsStoredAndTakenOnlyWithOk) {
    const auto bytes = picture::EncodePng(picture::Image(4, 4));
    const std::string png(bytes.begin(), bytes.end());
    auto upload = [&](TSettingsGeneral& f, const std::string& name) {
        harness.Fire(
            *f.UniFileUpload1, "upload",
            {{"upload", web::HoldUpload(harness.GetSession().Handle(), f.UniFileUpload1->Id(), name, 0, png)}});
    };
    const std::regex stored("[0-9A-F]{32}\\.png");
    struct Case {
        const char* uploaded;
    } cases[] = {{"logo.png"}, {"logo.html"}};
    for (const auto& c : cases) {
        auto& f = Open();
        upload(f, c.uploaded);
        EXPECT_TRUE(std::regex_match(f.LogoPath, stored)) << c.uploaded << " -> " << f.LogoPath;
        EXPECT_TRUE(fs::exists(sessionData.path() / "files" / f.LogoPath));
        EXPECT_FALSE(f.img->Url().empty());
        harness.Click(*f.btnCancel);
        EXPECT_EQ(module->SetupData.LogoPath, "");
    }
    auto& f = Open();
    upload(f, "logo.png");
    const std::string logo = f.LogoPath;  // the dialog is freed when it closes
    harness.Click(*f.btnOk);
    EXPECT_EQ(Stored().LogoPath, logo);
}

// Every stored setting of the session's user, by row, as text.
std::map<int, std::string> SettingTexts(TAppSetupDataRec& rec) {
    std::map<int, std::string> out;
    for (auto& row : SettingRows()) out[row.Setting_id] = SettingValueText(row.Field(rec));
    return out;
}

int RowOf(TAppSetupDataRec& rec, const void* field) {
    for (auto& row : SettingRows())
        if (std::visit([](auto* p) { return static_cast<const void*>(p); }, row.Field(rec)) == field)
            return row.Setting_id;
    return -1;
}

// A user without the settings rights sees only the firm tab. Values the browser sends for every
// control of the hidden tabs, and clicks on their buttons, change no setting; and the save
// writes only what the user sees, so a VAT percentage another user stored meanwhile stays.
TEST_P(GeneralSettingsTest, HiddenTabsTakeNothingFromTheBrowser) {
    module->UserRightsArray = {{"Settings_Vouchers", "", "", false, true, true, true},
                               {"Settings_General", "", "", false, true, true, true}};
    auto& f = Open();
    int sent = 0;
    std::function<void(web::Control&)> send = [&](web::Control& c) {
        if (auto* e = dynamic_cast<web::Edit*>(&c)) harness.SetValue(*e, "77");
        else if (auto* b = dynamic_cast<web::CheckBox*>(&c)) harness.SetValue(*b, !b->Checked());
        else if (auto* l = dynamic_cast<web::ItemList*>(&c)) harness.SetValue(*l, 0);
        else if (auto* b = dynamic_cast<web::Button*>(&c)) harness.Click(*b);
        else {
            for (web::Control* child : c.Children()) send(*child);
            return;
        }
        ++sent;
    };
    for (web::TabSheet* tab : {f.Pg_Vouches, f.Pg__General, f.Pg_Desktop}) {
        ASSERT_FALSE(tab->TabVisible()) << tab->Name();
        send(*tab);
    }
    EXPECT_GT(sent, 30);
    TAppSetupDataRec other = Stored();
    other.Taxpercentage = db::Money::fromInt(9);
    SaveSettingsTo(&Session(), other, 2, 2, {});
    TAppSetupDataRec expected = Stored();
    harness.Type(*f.Phone, "555 0101");  // what the user sees is taken
    harness.Click(*f.btnOk);
    EXPECT_EQ(harness.Window<TSettingsGeneral>(), nullptr);

    TAppSetupDataRec stored = Stored();
    EXPECT_EQ(stored.FirmInfo.Phone, "555 0101");
    auto now = SettingTexts(stored), before = SettingTexts(expected);
    now.erase(RowOf(stored, &stored.FirmInfo.Phone));
    before.erase(RowOf(stored, &stored.FirmInfo.Phone));
    for (auto& [id, text] : before) EXPECT_EQ(now[id], text) << "setting " << id;
    EXPECT_EQ(stored.Taxpercentage, db::Money::fromInt(9));
}

// The rights are asked again when OK saves: a tab shown while the user had the right is not
// written once the right is gone.
TEST_P(GeneralSettingsTest, TheRightsAreCheckedAgainAtSaveTime) {
    auto& f = Open();
    ASSERT_TRUE(f.Pg_Vouches->TabVisible());
    ASSERT_TRUE(f.Pg__General->TabVisible());
    harness.Type(*f.txtTaxpercentage, "15");
    harness.Type(*f.CreditsFooter[0], "Thanks");
    harness.Type(*f.Address, "Souq street 4");
    module->UserRightsArray = {{"Settings_Vouchers", "", "", false, true, true, true},
                               {"Settings_General", "", "", false, true, true, true}};
    harness.Click(*f.btnOk);
    const TAppSetupDataRec s = Stored();
    EXPECT_EQ(s.Taxpercentage, db::Money());
    EXPECT_EQ(s.AdviseFooter[0][0], "");
    EXPECT_EQ(s.FirmInfo.Address, "Souq street 4");
}

TORVANE_BOTH_ENGINES(GeneralSettingsTest);

}  // namespace
