#include "core/DB_Table_Operation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "complib/T11_Globals.h"
#include "tests/support/TempDir.h"

TEST(GenFilename, FullPathInTheTempFolderOrDigitsAlone) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    const std::string full = GenFilename(".gif", true);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Temp"));
    const std::string prefix = dir.str() + "/Temp/";
    ASSERT_EQ(full.rfind(prefix, 0), 0u) << full;
    EXPECT_TRUE(std::regex_match(full.substr(prefix.size()), std::regex("[0-9A-F]{32}\\.gif"))) << full;
    const std::string bare = GenFilename(".gif", false);
    EXPECT_TRUE(std::regex_match(bare, std::regex("[0-9A-F]{32}"))) << bare;
    EXPECT_NE(GenFilename("", false), bare);
}
