#include "app/App_Start.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "core/Screen_Registry.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "tests/support/TempDir.h"

namespace {

TEST(AppStart, ANonNumericPortStopsTheStartAndLeavesTheIniAlone) {
    testsupport::TempDir dir;
    const std::string ini = dir.str() + "/TorvaneWeb.ini";
    os::IniWriteString(ini, "Port", "HTTP", "80a");
    std::string before;
    ASSERT_TRUE(os::ReadWholeFile(ini, before));
    AppStartOptions o;
    o.programFolder = dir.str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTorvaneServer(o), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"80a\""), std::string::npos) << err;
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(ini, after));
    EXPECT_EQ(after, before);
    // The registries were filled before the server module was made.
    EXPECT_EQ(ScreenRegistry().Entries().size(), 39u);
    InitLibraryPaths();
}

}  // namespace
