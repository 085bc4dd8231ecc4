/*
 * Keeps the forms' picture entries, shows a picture file in a web image through a PNG copy in the
 * session's cache folder, and runs the upload steps, which only redraw camera pictures to the
 * configured size. FindInList reads the entries that AddImg_Imglist appends and blanks those whose
 * local copy has vanished. Both upload operations share PrepareUpload, which reads the size
 * through UploadPictureSize.
 */
#include "core/List_Image.h"

#include <filesystem>
#include <stdexcept>

#include "complib/IMG_CTRL.h"
#include "complib/T11_Ini.h"
#include "complib/T11_Text.h"
#include "core/DB_Table_Operation.h"
#include "platform/picture/Decode.h"
#include "platform/picture/Encode.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {
constexpr int kDefaultUploadWidth = 800;
constexpr int kDefaultUploadHeight = 600;
}  // namespace

// Rep_Id is not kept. Entries are appended in call order, so several can share a key and check
// path, and FindInList then answers the last of them.
void TList_Image::AddImg_Imglist(const db::Variant& Key, const std::string& CheckPath,
                                 const std::string& localCheckPath, int /*Rep_Id*/, const std::string& FieldName) {
    ListImg.push_back({Key, CheckPath, localCheckPath, FieldName});
}

bool TList_Image::FindInList(const std::string& CheckoutPath, const db::Variant& Key, std::string& LocalPtah,
                             int& imgIndex) {
    imgIndex = -1;
    bool found = false;
    // The loop does not stop at a match: a later match overwrites imgIndex and LocalPtah, and
    // entries with a missing file are blanked along the way. Example: if entries 0 and 2 match and
    // both files exist, imgIndex ends as 2.
    for (size_t i = 0; i < ListImg.size(); ++i) {
        TImages_List& entry = ListImg[i];
        // Keys are compared by their text form, so variants of different types with the same text
        // match.
        if (entry.CheckPath != CheckoutPath || entry.Key.toString() != Key.toString()) continue;
        if (!std::filesystem::exists(entry.localCheckPath)) {
            entry.CheckPath.clear();
            continue;
        }
        imgIndex = static_cast<int>(i);
        LocalPtah = entry.localCheckPath;
        found = true;
    }
    return found;
}

void TList_Image::LoadImagesNonTable(web::Image& img1, const std::string& ImageName, const std::string& ImageFolder) {
    img1.SetUrl("");
    // An empty name or "0" means no picture, and the control stays emptied by the line above.
    if (ImageName.empty() || ImageName == "0") return;
    const std::string path = ImageFolder + ImageName;
    try {
        // The browser gets a checked PNG copy in the session's own cache folder, never the file.
        picture::Image picture = picture::LoadFile(path);
        // The session comes from the control's owning form when it has one, else from the current
        // session.
        web::Session* session = img1.OwnerForm() ? img1.OwnerForm()->GetSession() : web::CurrentSession();
        if (!session) throw std::runtime_error("no browser session");
        const std::string name = GenFilename(".png", false) + ".png";
        picture::WriteFile(session->CacheFolder() / name, picture::EncodePng(picture));
        img1.SetUrl(session->CacheUrl() + name);
    } catch (const std::exception& e) {
        // Any std::exception from loading, encoding or writing leaves the URL empty. Without a
        // Log, nothing is written.
        if (Log) Log("LoadImages:" + std::string(e.what()));
    }
}

void TList_Image::LoadImages(web::Image& img1, db::DataSet*, const std::string&, const std::string&,
                             const std::string&) {
    img1.SetUrl("");
}

void TList_Image::UploadPictureSize(int& Width, int& Height) {
    Width = StrToIntZero(ReadIniValue("GenSetting", "ImageWidth", 0));
    Height = StrToIntZero(ReadIniValue("GenSetting", "ImageHeight", 0));
    // If either value is 0 (missing, or text that StrToIntZero turns into 0), both keys are reset.
    // Example: ImageWidth 1024 with ImageHeight unset gives 800 x 600, and the 1024 is
    // overwritten.
    if (Width == 0 || Height == 0) {
        WriteIniValue("GenSetting", "ImageWidth", std::int64_t{kDefaultUploadWidth});
        WriteIniValue("GenSetting", "ImageHeight", std::int64_t{kDefaultUploadHeight});
        Width = kDefaultUploadWidth;
        Height = kDefaultUploadHeight;
    }
}

void TList_Image::PrepareUpload(const std::string& FileName, const std::string& Source, bool ChangeImgSize) {
    if (ChangeImgSize) {
        int width = 0, height = 0;
        UploadPictureSize(width, height);
        // Only a Source of exactly "Camera" is redrawn; other sources only have the size read and,
        // when unset, written.
        if (Source == "Camera") {
            std::string redrawn;
            TImgCtrl::PictureToTempBitmap(FileName, height, width, 0, false, redrawn);
            // Nothing keeps the redrawn picture, so its temporary file goes at once.
            std::error_code ignored;
            std::filesystem::remove(redrawn, ignored);
        }
    }
    GenFilename(".gif", true);
}

std::string TList_Image::Upload_Non_Table_Image(web::ProgressBar*, web::Control*, const std::string& FileName,
                                                const std::string& Source, const std::string&, bool ChangeImgSize) {
    PrepareUpload(FileName, Source, ChangeImgSize);
    return {};
}

void TList_Image::Upload_Image(db::DataSet*, web::ProgressBar*, const std::string&, web::Control*,
                               const std::string& FileName, const std::string& Source, const std::string&,
                               const std::string&, const std::string&, bool ChangeImgSize) {
    PrepareUpload(FileName, Source, ChangeImgSize);
}

std::string TList_Image::LoadDocFile(const std::string&, const std::string&, const std::string&) { return {}; }
