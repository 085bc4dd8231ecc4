// The controller inside a browser session: errors and the question reach the browser, the
// answer comes back as a later event, and an opened database becomes the session connection.
#include "core/DBConnection_Host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "core/Embedded_Default.h"
#include "platform/os/IniFile.h"
#include "platform/web/Harness.h"
#include "tests/support/TempDir.h"

namespace {

class SessionConnection : public ::testing::Test {
protected:
    void SetUp() override {
        InitLibraryPaths(program.str());
        folder = program.str() + "/files/";
        std::filesystem::create_directories(folder);
        browser.Start();
    }
    testsupport::TempDir program;
    std::string folder;
    web::Harness browser;
    Tx11AdoConnection Conn;
    int wizards = 0;
};

TEST_F(SessionConnection, AFailedOpenAsksInTheBrowserAndYesOpensTheWizard) {
    os::IniWriteString(folder + "Database.ini", "Gone", "DataPath", folder);
    WriteIniValue("Connection", "DataSource", "Gone");
    TSessionConnectionHost host(Conn, folder, [&] { ++wizards; });
    TKRZAdoConnection controller(host);
    browser.Run([&] { EXPECT_FALSE(controller.DoConnectDB()); });
    EXPECT_EQ(browser.Messages(), std::vector<std::string>{"Error in Datbase Connecttion."});
    ASSERT_EQ(browser.PendingDialogs().size(), 1u);
    EXPECT_EQ(browser.PendingDialogs()[0]["text"], "Create new connection ");
    browser.AnswerDialog(6);
    EXPECT_EQ(wizards, 1);
    EXPECT_FALSE(Conn.Connected());

    std::ifstream trace(folder + "Torvane.LOG");
    std::string line;
    std::getline(trace, line);
    EXPECT_NE(line.find("Gone.db"), std::string::npos);  // the reason stays in the trace log
}

TEST_F(SessionConnection, TheEmbeddedDefaultBecomesTheSessionConnection) {
    std::string error;
    ASSERT_EQ(ProvisionEmbeddedDefault(folder, error), TEmbeddedDefaultResult::Created) << error;
    TSessionConnectionHost host(Conn, folder);
    TKRZAdoConnection controller(host);
    browser.Run([&] { EXPECT_TRUE(controller.DoConnectDB()); });
    ASSERT_TRUE(Conn.Connected());
    EXPECT_EQ(Conn.Engine(), db::Engine::Sqlite);
    EXPECT_EQ(Conn.DCount("secUsers", ""), 2);
    EXPECT_TRUE(browser.Messages().empty());
}

}  // namespace
