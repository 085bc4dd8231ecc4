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
#include "tests/restaurant/DbFaults.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/StoreFailures.h"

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

// One OK stores the rows it writes as one transaction. When the database refuses the save (its
// write lock held by another program past the wait, a full disk, the connection ended between
// the firm's row and the VAT's), one box says why in the session's language; the dialog stays
// open with what was typed, no row of the save is stored, and the session goes on with the
// settings as stored. OK once the failure is gone stores everything.
TEST_P(GeneralSettingsTest, ASaveTheDatabaseRefusesIsToldAndStoresNothing) {
    using Failure = std::function<std::function<void()>()>;  // makes the failure, answers its end
    db::Connection& session = *module->Conn.Connection();
    const struct Case {
        const char* failure;
        bool sqlite, pg;
        Failure make;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"write lock held", true, false,
         [&] {
             auto lock = std::make_shared<testsupport::THeldWriteLock>(session);
             return [lock] { lock->Clear(); };
         },
         "The database is busy at the moment. Please try again in a few seconds.",
         "قاعدة البيانات مشغولة حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ."},
        {"disk full", true, true,
         [&] {
             auto full =
                 std::make_shared<testsupport::TFullDatabase>(session, *conn, "Settings", "NEW.Setting_id = 286");
             return [full] { full->Clear(); };
         },
         "Nothing was saved: the server's disk is full. Please tell the administrator.",
         "لم يتم الحفظ: قرص الخادم ممتلئ. يرجى إبلاغ مدير النظام."},
        {"connection ended", false, true,
         [&] {
             auto fault = std::make_shared<billtest::TDbFault>(session, *conn);
             fault->Arm(billtest::TFault::ConnectionDies, "INSERT INTO Settings", 1);
             return [fault] { EXPECT_TRUE(fault->Fired()); };
         },
         "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
         "What you typed is kept: please try again in a few seconds.",
         "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه العملية. البيانات المدخلة "
         "باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ."},
    };
    // Long texts, so that the rows grow past the pages the file has.
    const std::string firm(120, 'F'), footer(120, 'x');
    for (const Case& c : cases) {
        if (!(isPg() ? c.pg : c.sqlite)) continue;
        SCOPED_TRACE(c.failure);
        conn->execute("DELETE FROM Settings");
        harness.Run([&] { LoadSettingsFrom(&module->Conn, module->SetupData, 2, 2, {}); });
        const TAppSetupDataRec before = module->SetupData;
        auto& f = Open();
        for (auto* e : {f.FirmName, f.Address, f.Phone, f.Fax}) harness.Type(*e, firm);
        for (int i = 0; i < 5; ++i)
            for (auto* e : {f.CreditsFooter[i], f.DebitsFooter[i]}) harness.Type(*e, footer);
        harness.Type(*f.txtTaxpercentage, "15");
        const std::string stored = Dump("Settings", "Setting_id, User_ID");
        for (bool arabic : {false, true}) {
            module->SetRTL(arabic);
            auto end = c.make();
            harness.Click(*f.btnOk);
            end();
            EXPECT_EQ(harness.Messages(), std::vector<std::string>{arabic ? c.arabic : c.english});
            ASSERT_EQ(harness.Window<TSettingsGeneral>(), &f);
            EXPECT_EQ(f.FirmName->Text(), firm);
            EXPECT_EQ(f.txtTaxpercentage->Text(), "15");
            EXPECT_EQ(Dump("Settings", "Setting_id, User_ID"), stored);
            EXPECT_EQ(module->SetupData.FirmInfo.FirmName, before.FirmInfo.FirmName);
            EXPECT_EQ(module->SetupData.Taxpercentage, db::Money());
        }
        module->SetRTL(false);
        harness.Click(*f.btnOk);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        EXPECT_EQ(harness.Window<TSettingsGeneral>(), nullptr);
        const TAppSetupDataRec s = Stored();
        EXPECT_EQ(s.FirmInfo.FirmName, firm);
        EXPECT_EQ(s.AdviseFooter[0][4], footer);
        EXPECT_EQ(s.Taxpercentage, db::Money::fromInt(15));
        EXPECT_EQ(module->SetupData.Taxpercentage, db::Money::fromInt(15));
    }
}

// A save whose commit was stored although the disk complained is stored: the dialog closes, the
// session takes the values and the box warns. One cut at its commit may have been stored: the box
// says so and the dialog stays open, so that OK stores the values for certain.
TEST_P(GeneralSettingsTest, ASaveCutAtItsCommitIsToldAsItStands) {
    const struct Case {
        billtest::TFault fault;
        bool pgOnly;
        const char* told;
        bool closes;
    } cases[] = {
        {billtest::TFault::CommitNotFlushed, false,
         "The save is stored, but the server's disk reported an error while writing it. Please tell the "
         "administrator to check the disk.",
         true},
        {billtest::TFault::CommitStoredConnectionDies, true,
         "The connection to the database was lost while the settings were being saved; they may have been saved. This "
         "window keeps what you typed: save it again to be sure.",
         false},
    };
    for (const Case& c : cases) {
        if (c.pgOnly && !isPg()) continue;
        SCOPED_TRACE(c.told);
        conn->execute("DELETE FROM Settings");
        harness.Run([&] { LoadSettingsFrom(&module->Conn, module->SetupData, 2, 2, {}); });
        auto& f = Open();
        harness.Type(*f.txtTaxpercentage, "15");
        {
            billtest::TDbFault fault(*module->Conn.Connection(), *conn);
            fault.Arm(c.fault, "COMMIT");
            harness.Click(*f.btnOk);
            EXPECT_TRUE(fault.Fired());
        }
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{c.told});
        EXPECT_EQ(Stored().Taxpercentage, db::Money::fromInt(15));
        EXPECT_EQ(harness.Window<TSettingsGeneral>() == nullptr, c.closes);
        EXPECT_EQ(module->SetupData.Taxpercentage, c.closes ? db::Money::fromInt(15) : db::Money());
        if (c.closes) continue;
        harness.Click(*f.btnOk);
        EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
        EXPECT_EQ(module->SetupData.Taxpercentage, db::Money::fromInt(15));
    }
}

TORVANE_BOTH_ENGINES(GeneralSettingsTest);

}  // namespace
