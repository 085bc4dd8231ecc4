// A new installation: the embedded default is made at start, and a session then connects to
// it, upgrades it and loads its settings; the same session start on a server database.
#include "core/Embedded_Default.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "core/DBConnectionModule.h"
#include "core/SchemaScript.h"
#include "core/SettingsStore.h"
#include "core/Upgrade_Form.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/FakeConnectionHost.h"
#include "tests/platform/db/EngineFixture.h"

using SessionHost = schematest::FakeHost;

namespace {

// Each test gets a fresh program folder as its library path, with the data folder files/ under it.
// The trailing slash is needed because the database file name is appended directly.
class FirstRun : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        InitLibraryPaths(program.str());
        dataFolder = program.str() + "/files/";
    }
    void TearDown() override {
        // Only the server branch names a database, and it is dropped at the end so that repeated
        // runs start clean.
        if (!serverDb.empty()) {
            SessionHost h(dataFolder);
            TKRZAdoConnection(h).DropSQLDB(serverDb, false, server, user, "");
        }
    }
    testsupport::TempDir program;
    std::string dataFolder, server, user, serverDb;
};

TEST_P(FirstRun, ASessionConnectsUpgradesAndLoadsItsSettings) {
    std::string error;
    if (GetParam() == db::Engine::Sqlite) {
        // On the embedded engine the first start creates Torvane.db in the data folder and records
        // Torvane as the data source in the settings file.
        ASSERT_EQ(ProvisionEmbeddedDefault(dataFolder, error), TEmbeddedDefaultResult::Created) << error;
        EXPECT_TRUE(std::filesystem::exists(dataFolder + "Torvane.db"));
        EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), "Torvane");
        // Once configured, later starts leave everything as it is.
        EXPECT_EQ(ProvisionEmbeddedDefault(dataFolder, error), TEmbeddedDefaultResult::AlreadyConfigured);
    } else {
        testsupport::PgTestDatabase probe;
        server = probe.param("host") + ":" + probe.param("port");
        user = probe.param("user");
        std::random_device rd;
        // The process id and a random number keep the names of concurrent runs apart.
        serverDb = "torvane_first_" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 100000);
        SessionHost maker(dataFolder);
        TMMConnectionSettings admin(dataFolder);
        admin.InitUSerData = true;
        admin.AdminGroupName = kFirstAdministrator.GroupName;
        admin.AdminUserName = kFirstAdministrator.UserName;
        admin.AdminUserPass = kFirstAdministrator.Password;
        std::filesystem::create_directories(dataFolder);
        // The server database is created with the first administrator account. Its host, name and
        // encoded user name are then written to the settings file, so provisioning finds a
        // configuration and does nothing.
        ASSERT_TRUE(
            TKRZAdoConnection(maker).CreateNewSQLServerDatabase(serverDb, "", "", false, server, user, "", admin));
        WriteIniValue("Connection", "Host", server);
        WriteIniValue("Connection", "Data source", serverDb);
        WriteIniValue("Connection", "User name", EncodeLetterText(user));
        EXPECT_EQ(ProvisionEmbeddedDefault(dataFolder, error), TEmbeddedDefaultResult::AlreadyConfigured);
    }

    SessionHost session(dataFolder);
    TKRZAdoConnection controller(session);
    // Connects using the settings file; on failure the first message the host recorded is shown.
    ASSERT_TRUE(controller.DoConnectDB()) << (session.messages.empty() ? "" : session.messages[0]);
    ASSERT_EQ(session.conn->engine(), GetParam());
    Tx11AdoConnection Conn;  // the session module adopts the opened connection as its own
    Conn.Adopt(std::move(session.conn));
    RegisterSchemaCatalog();
    // Setting 1 holds the database version. Winding it back and dropping a column gives the
    // upgrade work to do, and the upgrade must restore both, ending at 4.0.11.
    Conn.Exec("UPDATE Settings SET Setting_value = '4.0.2' WHERE Setting_id = 1");
    Conn.Exec("ALTER TABLE Orders DROP COLUMN Added_Tax_Perc");
    RunDBUpgrade(&Conn, [&](const std::string& l) { session.log.push_back(l); });
    EXPECT_TRUE(Conn.FieldExists("Orders", "Added_Tax_Perc"));
    EXPECT_EQ(Conn.Connection()->queryValue("SELECT Setting_value FROM Settings WHERE Setting_id = 1").toString(),
              "4.0.11");

    TAppSetupDataRec setup;
    // Loading must give the default firm name and leave no log lines and no messages.
    LoadSettingsFrom(&Conn, setup, 0, 0, [&](const std::string& l) { session.log.push_back(l); });
    EXPECT_EQ(setup.FirmInfo.FirmName, "إسم المنشأة");
    EXPECT_TRUE(session.log.empty()) << session.log[0];
    EXPECT_TRUE(session.messages.empty());
    // User_id 2 is the administrator account made when the database was created.
    auto admin = Conn.Connection()->query("SELECT User_name, User_pass FROM secUsers WHERE User_id = 2").rows;
    ASSERT_EQ(admin.size(), 1u);
    EXPECT_EQ(admin[0][0].toString(), kFirstAdministrator.UserName);
    EXPECT_TRUE(os::VerifyPassword(admin[0][1].toString(), kFirstAdministrator.Password));  // stored hashed
}

// A Torvane.db already in the folder keeps its tables and is only recorded as the data source.
TEST(EmbeddedDefault, AnExistingFileIsAdoptedNeverOverwritten) {
    testsupport::TempDir program;
    InitLibraryPaths(program.str());
    std::string folder = program.str() + "/files/";
    std::filesystem::create_directories(folder);
    db::Connection::openSqlite(folder + "Torvane.db")->execute("CREATE TABLE Kept (x Integer)");
    std::string error;
    EXPECT_EQ(ProvisionEmbeddedDefault(folder, error), TEmbeddedDefaultResult::Adopted);
    EXPECT_TRUE(db::Connection::openSqlite(folder + "Torvane.db")->hasTable("Kept"));
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), "Torvane");
}

TORVANE_BOTH_ENGINES(FirstRun);

}  // namespace
