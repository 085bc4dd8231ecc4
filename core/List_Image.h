#pragma once
// TList_Image: the picture object of the forms that show or upload pictures. It keeps a list
// of picture entries (a stored picture by key and check path, and the local file holding a
// copy), loads a picture file into a web image control, and carries the upload operations
// that redraw camera pictures to the size set in the program ini ([GenSetting] ImageWidth,
// ImageHeight; 800 x 600 when missing or 0). Uploaded pictures are not stored by any screen:
// the upload operations hand back no file.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace db {
class DataSet;
}
namespace web {
class Image;
class ProgressBar;
class Control;
}  // namespace web

struct TImages_List {
    db::Variant Key;             // the stored picture's key value
    std::string CheckPath;       // where the picture comes from
    std::string localCheckPath;  // the local file holding a copy
    std::string FieldName;       // the column the picture belongs to
};

class TList_Image {
public:
    using TTraceLog = std::function<void(const std::string&)>;
    // Log receives the trace-log lines (the session's trace log; nothing when unset).
    explicit TList_Image(TTraceLog Log = {}) : Log(std::move(Log)) {}

    void AddImg_Imglist(const db::Variant& Key, const std::string& CheckPath, const std::string& localCheckPath,
                        int Rep_Id, const std::string& FieldName);
    // The last entry with that check path and key whose local file exists. An entry whose
    // local file is gone gets an empty check path, so it never matches again.
    bool FindInList(const std::string& CheckoutPath, const db::Variant& Key, std::string& LocalPtah, int& imgIndex);

    // Empties img1's picture; unless ImageName is empty or "0", shows the file
    // ImageFolder + ImageName in it. A file that cannot be shown leaves the picture empty and
    // writes "LoadImages:" + the reason to the trace log.
    void LoadImagesNonTable(web::Image& img1, const std::string& ImageName, const std::string& ImageFolder);
    // Empties img1's picture: no dataset row of this system holds a stored picture.
    void LoadImages(web::Image& img1, db::DataSet* db_, const std::string& TableName, const std::string& FieldName,
                    const std::string& KeyF);
    // With ChangeImgSize the configured size is read (and written as 800 x 600 when unset) and
    // a "Camera" picture is redrawn to it. Nothing is stored; the result is empty.
    std::string Upload_Non_Table_Image(web::ProgressBar* pb1, web::Control* Sender, const std::string& FileName,
                                       const std::string& Source, const std::string& FieldName, bool ChangeImgSize);
    void Upload_Image(db::DataSet* db_, web::ProgressBar* pb1, const std::string& ProvName, web::Control* Sender,
                      const std::string& FileName, const std::string& Source, const std::string& TableName,
                      const std::string& FieldName, const std::string& KeyF, bool ChangeImgSize);
    // No document is stored for a check path in this system: the result is empty.
    std::string LoadDocFile(const std::string& Checkoutp, const std::string& Fname1, const std::string& DirPath);
    std::string LoadImagesNoImage() { return {}; }

    // The upload size of the program ini; both keys are written as 800 x 600 when either is unset.
    static void UploadPictureSize(int& Width, int& Height);

    std::vector<TImages_List> ListImg;

private:
    void PrepareUpload(const std::string& FileName, const std::string& Source, bool ChangeImgSize);
    TTraceLog Log;
};
