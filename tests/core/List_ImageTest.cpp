/*
 * Tests the image helper that loads picture files into image controls, keeps a list of found
 * pictures and uploads a picture at a default size. The fixture points the library paths at a
 * temporary folder. Its log collects each line the helper reports through its callback, so a test
 * can count the failures.
 */
#include "core/List_Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "platform/picture/Encode.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "tests/support/TempDir.h"

namespace {

// A bare form with a single image control, the target the loading test writes into.
class PictureForm : public web::Form {
public:
    PictureForm() : web::Form("PictureForm") { img = new web::Image(this, "img"); }
    web::Image* img;
};

class ListImageTest : public ::testing::Test {
protected:
    void SetUp() override { InitLibraryPaths(dir.str()); }
    testsupport::TempDir dir;
    std::vector<std::string> log;
    TList_Image list{[this](const std::string& line) { log.push_back(line); }};
};

TEST_F(ListImageTest, LoadsAPictureFileIntoTheImage) {
    std::filesystem::create_directories(dir / "pics");
    picture::WriteFile(dir / "pics" / "logo.png", picture::EncodePng(picture::Image(4, 4)));
    std::ofstream(dir / "pics" / "broken.png") << "not a picture";

    web::HarnessOptions options;
    options.cacheRoot = dir / "cache";
    web::Harness h(options);
    auto& form = h.Open<PictureForm>();
    const std::string folder = (dir / "pics").string() + "/";
    struct Case {
        std::string name;
        bool shown;
        size_t logLines;
    } cases[] = {
        {"logo.png", true, 0}, {"0", false, 0}, {"", false, 0}, {"missing.png", false, 1}, {"broken.png", false, 2}};
    for (const auto& c : cases) {
        h.Run([&] {
            // Setting the URL to "old" first means an empty URL afterwards shows that the call
            // cleared the image.
            form.img->SetUrl("old");
            list.LoadImagesNonTable(*form.img, c.name, folder);
        });
        EXPECT_EQ(!form.img->Url().empty(), c.shown) << c.name;
        EXPECT_EQ(log.size(), c.logLines) << c.name;
    }
    EXPECT_EQ(log.back().rfind("LoadImages:", 0), 0u);
    h.Run([&] { list.LoadImagesNonTable(*form.img, "logo.png", folder); });
    // The picture is served from the session's cache URL, not from the folder on disk.
    EXPECT_EQ(form.img->Url().rfind(h.GetSession().CacheUrl(), 0), 0u);  // served from the session's cache only
}

TEST_F(ListImageTest, FindInListForgetsEntriesWhoseFileIsGone) {
    int index = 7;
    std::string local;
    EXPECT_FALSE(list.FindInList("a", 1, local, index));
    // On an empty list the search fails and sets index to -1, whatever it held before.
    EXPECT_EQ(index, -1);

    std::ofstream(dir / "one.bmp") << "x";
    std::ofstream(dir / "two.bmp") << "x";
    list.AddImg_Imglist(1, "a", (dir / "one.bmp").string(), 0, "Pic");
    list.AddImg_Imglist(1, "a", (dir / "two.bmp").string(), 0, "Pic");
    list.AddImg_Imglist(2, "a", (dir / "gone.bmp").string(), 0, "Pic");
    EXPECT_TRUE(list.FindInList("a", 1, local, index));
    EXPECT_EQ(index, 1);  // a later hit replaces an earlier one
    EXPECT_EQ(local, (dir / "two.bmp").string());

    EXPECT_FALSE(list.FindInList("a", 2, local, index));
    // An entry whose file is missing has its check path cleared on the search that finds it gone.
    EXPECT_EQ(list.ListImg[2].CheckPath, "");
    std::ofstream(dir / "gone.bmp") << "x";  // even with the file back, the entry stays forgotten
    EXPECT_FALSE(list.FindInList("a", 2, local, index));
}

TEST_F(ListImageTest, UploadWritesTheDefaultSizeAndLeavesNoRedrawnFile) {
    picture::WriteFile(dir / "cam.png", picture::EncodePng(picture::Image(10, 5)));
    // With null targets the upload still runs, returns an empty string and writes the default 800
    // by 600 size to the ini file.
    EXPECT_EQ(list.Upload_Non_Table_Image(nullptr, nullptr, (dir / "cam.png").string(), "Camera", "Pic", true), "");
    EXPECT_EQ(ReadIniValue("GenSetting", "ImageWidth", 0), "800");
    EXPECT_EQ(ReadIniValue("GenSetting", "ImageHeight", 0), "600");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "Temp"));

    WriteIniValue("GenSetting", "ImageWidth", std::int64_t{320});
    WriteIniValue("GenSetting", "ImageHeight", std::int64_t{240});
    int w = 0, h = 0;
    // Reads the size back from the ini file, so values written there take over from the defaults.
    TList_Image::UploadPictureSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

}  // namespace
