/*
 * Checks the program's own location, joining of paths written with backslashes, and
 * case-insensitive lookup of resource files under a base folder.
 */
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

using testsupport::TempDir;

TEST(Paths, ProgramFolderHoldsTheRunningExecutable) {
    std::string exe = os::ProgramPath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(std::filesystem::exists(exe));
    EXPECT_EQ(std::filesystem::path(exe).parent_path().string(), os::ProgramFolder());
}

TEST(Paths, JoinsWindowsStylePaths) {
    EXPECT_EQ(os::JoinPath("/srv/app/", "Imgs\\LOGO.GIF"), "/srv/app/Imgs/LOGO.GIF");
    EXPECT_EQ(os::JoinPath("/srv/app", "files\\Reports\\"), "/srv/app/files/Reports/");
    // An absolute second part replaces the base.
    EXPECT_EQ(os::JoinPath("/srv/app", "/data/x.db"), "/data/x.db");
    EXPECT_EQ(os::ToSlashes(".\\[ext]\\"), "./[ext]/");
}

TEST(Paths, FindsResourceFilesIgnoringCase) {
    TempDir dir;
    std::filesystem::create_directories(dir / "imgs");
    std::ofstream(dir / "imgs" / "select.bmp") << "x";
    std::ofstream(dir / "imgs" / "LOGO.GIF") << "x";
    EXPECT_EQ(os::FindFileIgnoringCase(dir.str(), "Imgs\\LOGO.GIF"), (dir / "imgs" / "LOGO.GIF").string());
    EXPECT_EQ(os::FindFileIgnoringCase(dir.str(), "IMGS/Select.BMP"), (dir / "imgs" / "select.bmp").string());
    // Each part matches in any case and with either separator, and the result carries the spelling
    // found on disk.
    EXPECT_EQ(os::FindFileIgnoringCase(dir.str(), ".\\imgs\\logo.gif"), (dir / "imgs" / "LOGO.GIF").string());
    EXPECT_FALSE(os::FindFileIgnoringCase(dir.str(), "imgs\\missing.bmp"));
    // The file exists, but .. would leave the base folder, so no match comes back.
    EXPECT_FALSE(os::FindFileIgnoringCase((dir / "imgs").string(), "..\\imgs\\LOGO.GIF"));
    // new.bmp does not exist, so the path comes back as asked, with Imgs not corrected to imgs.
    EXPECT_EQ(os::ResolveFileIgnoringCase(dir.str(), "Imgs\\new.bmp"), dir.str() + "/Imgs/new.bmp");
}
