/*
 * Tests how TUniServerModule reads the HTTP port from the [Port] section of the program ini. The
 * ini lives in a temporary folder for the length of each test. A missing port becomes 8095 and is
 * written back. A bad port throws EServerStartError, leaves the file unchanged and registers no
 * module.
 */
#include "core/ServerModule.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "tests/support/TempDir.h"

namespace {

class ServerModuleTest : public ::testing::Test {
protected:
    // Points AppIniFile into the temporary folder; TearDown restores the default paths.
    void SetUp() override { InitLibraryPaths(dir.str()); }
    void TearDown() override { InitLibraryPaths(); }
    testsupport::TempDir dir;
};

TEST_F(ServerModuleTest, MissingPortStartsOn8095AndIsWrittenBack) {
    TUniServerModule server;
    EXPECT_EQ(server.Port, 8095);
    EXPECT_EQ(server.Title, "Torvane web 5.0 KRZ");
    EXPECT_EQ(GetServerModule(), &server);
    EXPECT_EQ(os::IniReadString(AppIniFile, "Port", "HTTP", ""), "8095");
}

TEST_F(ServerModuleTest, ConfiguredPortIsKept) {
    os::IniWriteString(AppIniFile, "Port", "HTTP", "8080");
    EXPECT_EQ(ReadServerPort(), 8080);
    EXPECT_EQ(os::IniReadString(AppIniFile, "Port", "HTTP", ""), "8080");
}

TEST_F(ServerModuleTest, BadPortStopsTheStartAndLeavesTheIniAlone) {
    // Rejects text, a mixed value, zero, a number above 65535 and a negative number.
    for (const char* bad : {"80a", "http", "0", "70000", "-5"}) {
        os::IniWriteString(AppIniFile, "Port", "HTTP", bad);
        std::string before;
        ASSERT_TRUE(os::ReadWholeFile(AppIniFile, before));
        try {
            TUniServerModule server;
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EServerStartError& e) {
            // The error names the rejected value.
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
        std::string after;
        ASSERT_TRUE(os::ReadWholeFile(AppIniFile, after));
        EXPECT_EQ(after, before);
        // A constructor that throws leaves no module registered.
        EXPECT_EQ(GetServerModule(), nullptr);
    }
}

}  // namespace
