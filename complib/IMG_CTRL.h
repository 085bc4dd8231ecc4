#pragma once
// TImgCtrl: the library's picture utility form. Its instance is the holder of three picture
// operations: read a picture file, redraw it stretched onto a new bitmap of a given size and
// colour depth, and save that bitmap as a temporary file under the program folder. The form
// itself (a waiting panel with a progress bar) is made hidden and never shown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "complib/T60_Classes.h"
#include "platform/picture/Image.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

class TImgCtrl : public web::Form {
public:
    explicit TImgCtrl(bool Visible = false);

    // The whole content of the file; an empty list when it cannot be read.
    static std::vector<std::uint8_t> LoadFileStream(const std::string& FileName);
    // The decoded picture, or nothing when the file cannot be read or is no picture.
    static std::optional<picture::Image> LoadPicture(const std::string& FileName);
    // Draws a one-pixel frame on a new white Width x Height bitmap (1 bit per pixel when
    // Monochrome, else 32), paints the picture stretched over the whole bitmap (nothing when
    // it cannot be read) and saves it as a BMP file of its own, AppPath + "Temp/Temp<unique>.bmp"
    // (the folder is made when missing), so conversions at the same moment never share a
    // file. Path receives the file's path. PixelsPerInch has no effect. A failure to write
    // the file throws.
    static void PictureToTempBitmap(const std::string& FileName, int Height, int Width, int PixelsPerInch,
                                    bool Monochrome, std::string& Path);

    web::Panel* FormCap;
    web::ProgressBar* Prog;
    Tx60MsgHolder Fx;
};
