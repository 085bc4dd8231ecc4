// A browser session on a new installation: its controller connects to the embedded default,
// the session upgrades it and loads the general settings, and after a login the user's own
// rows are saved and read back.
#include <gtest/gtest.h>

#include "core/DBConnection_Host.h"
#include "core/Embedded_Default.h"
#include "core/SettingsStore.h"
#include "tests/core/Core_TestSession.h"

namespace {

class SessionSettings : public coretest::ProgramFolderTest {};

TEST_F(SessionSettings, ASessionConnectsUpgradesLoadsAndSavesItsSettings) {
    std::string error;
    ASSERT_EQ(ProvisionEmbeddedDefault(dir.str() + "/files/", error), TEmbeddedDefaultResult::Created) << error;
    auto browser = StartSession();
    TUniMainModule& m = Module(*browser);
    m.SetupData.FirmInfo.FirmName.clear();
    browser->Run([&] {
        m.DBConnector =
            std::make_shared<TKRZAdoConnection>(std::make_unique<TSessionConnectionHost>(m.Conn, m.DataFolder));
        ASSERT_TRUE(m.DBConnector->DoConnectDB());
        m.RunDBUpgrade();
        LoadSettings(0, 0);
    });
    EXPECT_EQ(m.SetupData.FirmInfo.FirmName, "إسم المنشأة");
    EXPECT_EQ(m.Conn.DCount("Settings", "User_ID = -1 AND Setting_id = 145"), 1);

    browser->Run([&] {
        m.UserInfo.User_id = 2;  // logged in
        m.SetupData.LockDesktop = true;
        m.SetupData.TimeAM_PM = true;
        SaveSettings(2, 0);
        m.SetupData = TAppSetupDataRec{};
        LoadSettings(2, 0);
    });
    EXPECT_TRUE(m.SetupData.LockDesktop);
    EXPECT_TRUE(m.SetupData.TimeAM_PM);
    EXPECT_EQ(m.Conn.DLookup("Settings", "Setting_value", "Setting_id = 108 AND User_ID = 2").toString(), "True");
    EXPECT_TRUE(browser->Messages().empty());
}

}  // namespace
