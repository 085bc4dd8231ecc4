/*
 * Tests TImgCtrl::PictureToTempBitmap by writing a red-and-blue PNG into a temporary library
 * directory, turning it into a bitmap of a given size and reading the result back. SetUp points
 * the library's paths at the fixture's TempDir before each test, so output lands under its Temp
 * folder. The checks cover where the output goes, its bit depth, stretching that does not keep the
 * aspect, the monochrome option, a missing source that still yields a drawn frame, and distinct
 * names for repeated calls.
 */
#include "complib/IMG_CTRL.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "platform/picture/Decode.h"
#include "platform/picture/Encode.h"
#include "tests/support/TempDir.h"

namespace {

// Reads the 16-bit little-endian value at bytes 28 and 29 of the written file; a file of 29 bytes
// or fewer gives 0, so a missing or truncated output fails the depth checks.
int BitsPerPixel(const std::string& path) {
    auto bytes = picture::ReadFileBytes(path);
    return bytes.size() > 29 ? bytes[28] | (bytes[29] << 8) : 0;
}

class ImgCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { InitLibraryPaths(dir.str()); }
    // A 100 x 50 picture: red left half, blue right half.
    std::string RedBluePicture() {
        picture::Image img(100, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) img.row(y)[x] = x < 50 ? 0xFFFF0000u : 0xFF0000FFu;
        img.MarkDirty();
        std::string path = (dir / "pic.png").string();
        picture::WriteFile(path, picture::EncodePng(img));
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(ImgCtrlTest, StretchesThePictureOverTheWholeBitmap) {
    std::string path;
    // Height 600 is passed before width 800, as the size checks below show.
    TImgCtrl::PictureToTempBitmap(RedBluePicture(), 600, 800, 0, false, path);
    EXPECT_EQ(path.rfind(dir.str() + "/Temp/", 0), 0u) << path;
    EXPECT_EQ(BitsPerPixel(path), 32);
    picture::Image out = picture::LoadFile(path);
    ASSERT_EQ(out.width(), 800);
    ASSERT_EQ(out.height(), 600);
    // The 100-wide source stretched to 800 puts its split at x 400, so x 200 and x 600 sit well
    // inside each half.
    EXPECT_EQ(out.PixelArgb(200, 300) & 0xFFFFFF, 0xFF0000u);  // left half red
    EXPECT_EQ(out.PixelArgb(600, 300) & 0xFFFFFF, 0x0000FFu);  // right half blue: aspect not kept
}

TEST_F(ImgCtrlTest, MonochromeMissingFileAndUniqueNames) {
    std::string mono, missing, again;
    TImgCtrl::PictureToTempBitmap(RedBluePicture(), 60, 80, 0, true, mono);
    EXPECT_EQ(BitsPerPixel(mono), 1);

    TImgCtrl::PictureToTempBitmap((dir / "none.png").string(), 60, 80, 0, false, missing);
    picture::Image frame = picture::LoadFile(missing);  // only the frame is drawn
    EXPECT_EQ(frame.PixelArgb(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.PixelArgb(40, 30) & 0xFFFFFF, 0xFFFFFFu);

    TImgCtrl::PictureToTempBitmap((dir / "none.png").string(), 60, 80, 0, false, again);
    EXPECT_NE(again, missing);
    EXPECT_FALSE(TImgCtrl::LoadPicture((dir / "none.png").string()));
}

}  // namespace
