// The controller inside a browser session: errors and the question reach the browser, the
// answer comes back as a later event, and an opened database becomes the session connection.
#include "core/DBConnection_Host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "core/Embedded_Default.h"
#include "core/Session_Log.h"
#include "platform/os/IniFile.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Harness.h"
#include "tests/support/TempDir.h"

namespace {

class SessionConnection : public ::testing::Test {
protected:
    void SetUp() override {
        InitLibraryPaths(program.str());
        folder = program.str() + "/files/";
        std::filesystem::create_directories(folder);
        // As the server does: what the web layer logs goes to the trace log.
        web::SetErrorLogger([this](const std::string& line) { AppendDataLog(folder, kTraceLogName, line); });
        browser.Start();
    }
    void TearDown() override { web::SetErrorLogger(nullptr); }
    std::vector<std::string> TraceLines() const {
        std::ifstream trace(folder + kTraceLogName);
        std::vector<std::string> lines;
        for (std::string line; std::getline(trace, line);) lines.push_back(line);
        return lines;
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

// While the database server does not answer, every page start and login click of a guest fails
// to connect: the reason is written once, in full, and the rest of the minute as one count.
TEST_F(SessionConnection, AGuestsFailedConnectsWriteTheReasonOnceAndThenACount) {
    WriteIniValue("Connection", "DataSource", "");
    WriteIniValue("Connection", "Host", "127.0.0.1:1");
    WriteIniValue("Connection", "Data source", "postgres");
    WriteIniValue("Connection", "User name", EncodeLetterText("guest"));
    WriteIniValue("Connection", "Password", EncodeLetterText(""));
    TSessionConnectionHost host(Conn, folder);
    TKRZAdoConnection controller(host);
    {
        web::HarnessOptions from;
        from.clientAddress = "10.0.0.9";
        web::Harness guest(from);
        guest.Start();
        for (int i = 0; i < 50; ++i)
            guest.Run([&] {
                EXPECT_FALSE(controller.DoConnectDB());
                EXPECT_TRUE(controller.Unreachable);
            });
    }  // the session's end writes the count of its minute

    const auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("Connect: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("127.0.0.1"), std::string::npos) << lines[0];  // why, as the driver said it
    EXPECT_EQ(lines[1], "50 connections to the database for 10.0.0.9 failed in the last minute");
}

}  // namespace
