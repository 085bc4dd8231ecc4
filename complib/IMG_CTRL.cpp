/*
 * A fixed, non-closable waiting form that also carries static picture helpers. LoadFileStream
 * reads a file's raw bytes, and LoadPicture decodes them. PictureToTempBitmap draws the decoded
 * picture stretched onto a fresh framed bitmap and writes it as a BMP under AppPath's Temp folder.
 * The helpers use no state of the form, and read or decode failures become an empty result instead
 * of an exception.
 */
#include "complib/IMG_CTRL.h"

#include <cairo.h>

#include <filesystem>

#include "complib/T11_Globals.h"
#include "platform/os/TempNames.h"
#include "platform/picture/Decode.h"
#include "platform/picture/Encode.h"

namespace {
// The texts of the form's message holder, by id; the same array feeds both the holder Fx and the
// program-wide registry.
constexpr MsgDef kFxItems[] = {
    {1, "تم تحديث البرنامج الى الاصدار :", "Program upgrade completed to Version:"},
    {2, "فشل فى التحديث.", "Upgrade Fail."},
};
// Set during static initialisation, so the table is registered as soon as this unit is linked in;
// the constructor only refers to it.
const bool kFxRegistered = RegisterMsgTable("TImgCtrl.Fx", kFxItems);
}  // namespace

TImgCtrl::TImgCtrl(bool Visible) : web::Form("ImgCtrl"), Fx("ImgCtrl", "Fx", kFxItems) {
    (void)kFxRegistered;
    SetBounds(0, 0, 434, 70);
    SetClosable(false);
    SetFixed(true);
    FormCap = new web::Panel(this, "FormCap");
    FormCap->SetAlign(web::Align::Client);
    FormCap->SetCaption(web::BiText("Please Wait ................", "من فضلك الانتظار ..........."));
    FormCap->SetHint(web::BiText("من فضلك الانتظار ..........."));
    Prog = new web::ProgressBar(FormCap, "Prog");
    Prog->SetAlign(web::Align::Bottom);
    Prog->SetHeight(16);
    SetVisible(Visible);
    if (Visible) Show();
}

std::vector<std::uint8_t> TImgCtrl::LoadFileStream(const std::string& FileName) {
    try {
        return picture::ReadFileBytes(FileName);
    } catch (const picture::Error&) {
        return {};
    }
}

// An empty byte list, which is also what an unreadable file gives, is refused before any decoding
// is tried.
std::optional<picture::Image> TImgCtrl::LoadPicture(const std::string& FileName) {
    std::vector<std::uint8_t> bytes = LoadFileStream(FileName);
    if (bytes.empty()) return std::nullopt;
    try {
        return picture::Decode(bytes);
    } catch (const picture::Error&) {
        return std::nullopt;
    }
}

void TImgCtrl::PictureToTempBitmap(const std::string& FileName, int Height, int Width, int /*PixelsPerInch*/,
                                   bool Monochrome, std::string& Path) {
    std::optional<picture::Image> source = LoadPicture(FileName);
    picture::Image bitmap(Width, Height);
    cairo_t* cr = cairo_create(bitmap.surface());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset puts the one-pixel stroke exactly on whole pixels; the frame stays
    // visible only where the stretched picture painted next leaves it uncovered, or everywhere
    // when no picture was read.
    cairo_rectangle(cr, 0.5, 0.5, Width - 1, Height - 1);
    cairo_stroke(cr);
    if (source) {
        picture::Image stretched = picture::Stretch(*source, Width, Height);
        cairo_set_source_surface(cr, stretched.surface(), 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    bitmap.MarkDirty();

    const std::string folder = AppPath + "Temp/";
    std::filesystem::create_directories(folder);
    // Each call makes a new unique file, so Path never points at the bitmap of an earlier
    // conversion.
    Path = os::CreateUniqueTempFile(folder, "Temp", ".bmp");
    // Monochrome selects the 1-bit encoding; otherwise the bitmap is written at 32 bits per pixel.
    std::vector<std::uint8_t> bytes = Monochrome ? picture::EncodeBmp1(bitmap) : picture::EncodeBmp32(bitmap);
    picture::WriteFile(Path, bytes);
}
