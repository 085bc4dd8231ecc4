/*
 * Checks that every library path is derived from the folder given to InitLibraryPaths and that the
 * second path set equals the first. It also checks that the INI helpers return defaults as text,
 * find sections and keys without regard to case, and create the file with owner-only permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/support/TempDir.h"

TEST(T11Globals, PathsCarryTheWebNamesInBothSets) {
    InitLibraryPaths("/srv/torvane");
    // A trailing slash is added to the folder.
    EXPECT_EQ(AppPath, "/srv/torvane/");
    EXPECT_EQ(ReportsPath, "/srv/torvane/files/Reports/");
    EXPECT_EQ(AppIniFile, "/srv/torvane/TorvaneWeb.ini");
    EXPECT_EQ(AppName, "/srv/torvane/TorvaneWeb");
    EXPECT_EQ(AppLogFile, "/srv/torvane/TorvaneWeb.LOG");
    EXPECT_EQ(AppPath60, AppPath);
    EXPECT_EQ(AppIniFile60, AppIniFile);
    EXPECT_EQ(AppLogFile60, AppLogFile);
}

TEST(T11Ini, ReadsDefaultsAsTextAndRoundTrips) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    // When the key is absent, the default comes back as its text.
    EXPECT_EQ(ReadIniValue("Port", "HTTP", 8095), "8095");
    EXPECT_EQ(ReadIniValue("X", "Y", 0), "0");
    EXPECT_EQ(ReadIniValue("X", "Y", 2.5), "2.5");
    EXPECT_EQ(ReadIniValue("X", "Y", "files"), "files");
    WriteIniValue("Port", "HTTP", 8095);
    WriteIniValue("Lang", "RTL_10.0.0.5_0_0_0", 1);
    WriteIniValue("GenSetting", "Ratio", 0.75);
    WriteIniValue("GenSetting", "Flag", true);
    EXPECT_EQ(ReadIniValue("port", "http", 0), "8095");
    EXPECT_EQ(ReadIniValue("LANG", "rtl_10.0.0.5_0_0_0", 0), "1");
    EXPECT_EQ(ReadIniValue("GenSetting", "Ratio", 0), "0.75");
    // A true value is written as "True".
    EXPECT_EQ(ReadIniValue("GenSetting", "Flag", false), "True");
    struct stat st {};
    ASSERT_EQ(::stat(AppIniFile.c_str(), &st), 0);
    // 0600 means read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
