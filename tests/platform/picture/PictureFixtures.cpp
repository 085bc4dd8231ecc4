/*
 * Builds small test images and encodes them as JPEG and GIF through libjpeg and giflib, or as
 * top-down BMP and ICO by writing the headers byte by byte, plus a per-channel compare with a
 * tolerance for lossy results. The little-endian writers Put16 and Put32 serve both hand-built
 * formats, and Ico takes its pictures from the project's own BMP and PNG encoders.
 */
#include "tests/platform/picture/PictureFixtures.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture/Encode.h"

namespace picturetest {

namespace {

// Writes the low byte first, so 0x1234 becomes 34 12.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

picture::Image Filled(int w, int h, std::uint32_t argb) {
    picture::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.row(y)[x] = argb;
    img.MarkDirty();
    return img;
}

// giflib's output callback: appends each chunk to the Bytes given to EGifOpen and reports all n
// bytes as written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

picture::Image TwoColours() {
    picture::Image img(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) img.row(y)[x] = x < 4 ? kRed : kBlue;
    img.MarkDirty();
    return img;
}

Bytes Jpeg(const picture::Image& image, bool grey) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets size when compression finishes; the bytes are
    // copied out and the buffer freed below.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(image.width());
    c.image_height = JDIMENSION(image.height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Three bytes per pixel serve both modes; grey uses only the first width entries.
    std::vector<JSAMPLE> line(std::size_t(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = image.PixelArgb(x, y);
            // Grey is the plain mean of red, green and blue, so 255, 0, 0 gives 85.
            if (grey) line[x] = JSAMPLE(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
            else line[x * 3] = (p >> 16) & 0xFF, line[x * 3 + 1] = (p >> 8) & 0xFF, line[x * 3 + 2] = p & 0xFF;
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes Gif(const picture::Image& image, bool interlaced, bool transparentBlue) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    // Index 0 is red and index 1 is blue; black and white only fill the table out to four entries.
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, image.width(), image.height(), 2, 0, map);
    if (transparentBlue) {
        GraphicsControlBlock gcb{};
        // Index 1, blue, becomes the transparent colour.
        gcb.TransparentColor = 1;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    }
    EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), interlaced, nullptr);
    auto rowOf = [&](int y) {
        std::vector<GifPixelType> row(std::size_t(image.width()));
        // Any pixel not exactly kRed is written as index 1, blue.
        for (int x = 0; x < image.width(); ++x) row[x] = image.PixelArgb(x, y) == kRed ? 0 : 1;
        return row;
    };
    if (interlaced) {
        // Interlaced GIF rows go out in four passes; for a height of 4 the order is 0, 2, 1, 3,
        // since the second pass starts at row 4.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < image.height(); y += step[pass]) {
                auto row = rowOf(y);
                EGifPutLine(gif, row.data(), image.width());
            }
    } else {
        for (int y = 0; y < image.height(); ++y) {
            auto row = rowOf(y);
            EGifPutLine(gif, row.data(), image.width());
        }
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

Bytes Bmp24TopDown(const picture::Image& image) {
    // Rows pad to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16, width 8 needs exactly
    // 24.
    const std::uint32_t rowBytes = ((std::uint32_t(image.width()) * 24 + 31) / 32) * 4;
    Bytes out = {'B', 'M'};
    // File size is the 14-byte file header plus the 40-byte info header, then the pixel rows.
    Put32(out, 54 + rowBytes * image.height());
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, std::uint32_t(image.width()));
    // A negative height marks rows stored top-down.
    Put32(out, std::uint32_t(-image.height()));
    Put16(out, 1);
    Put16(out, 24);
    // Compression, image size, both resolutions and both colour counts are zero.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = image.PixelArgb(x, y);
            // Each pixel is stored blue, green, red.
            out.push_back(p & 0xFF), out.push_back((p >> 8) & 0xFF), out.push_back((p >> 16) & 0xFF);
        }
        out.resize(out.size() + rowBytes - std::size_t(image.width()) * 3, 0);
    }
    return out;
}

Bytes Ico(bool withPngEntry) {
    // Entry 1: 16 × 16 green BMP (24-bit) with an AND mask whose first row is transparent.
    const Bytes bmp = picture::EncodeBmp32(Filled(16, 16, 0xFF00FF00u));
    // Dropping the 14-byte file header leaves the bare bitmap that an icon entry holds.
    Bytes dib(bmp.begin() + 14, bmp.end());
    dib[8] = 32;                                                      // height field counts colour and mask rows
    for (std::size_t i = 40 + 3; i < dib.size(); i += 4) dib[i] = 0;  // no alpha: the mask decides
    for (int y = 0; y < 16; ++y) {
        // Mask rows are bottom-up like the colours: the last one written is the top row.
        const std::uint8_t bits = y == 15 ? 0xFF : 0x00;
        // Each mask row is 16 bits in 2 bytes, padded to 4.
        for (int i = 0; i < 4; ++i) dib.push_back(i < 2 ? bits : 0);
    }
    const Bytes png = picture::EncodePng(Filled(32, 32, kBlue));

    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    const std::uint32_t entries = withPngEntry ? 2 : 1;
    Put16(out, entries);
    // Images start after the 6-byte header and 16 bytes per entry: offset 22 with one entry, 38
    // with two.
    const std::uint32_t first = 6 + 16 * entries;
    auto entry = [&](int side, const Bytes& data, std::uint32_t offset, int bpp) {
        out.push_back(std::uint8_t(side));
        out.push_back(std::uint8_t(side));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, std::uint32_t(bpp));
        Put32(out, std::uint32_t(data.size()));
        Put32(out, offset);
    };
    entry(16, dib, first, 32);
    // The PNG sits right after the bitmap, so its offset adds the bitmap's size.
    if (withPngEntry) entry(32, png, first + std::uint32_t(dib.size()), 32);
    out.insert(out.end(), dib.begin(), dib.end());
    if (withPngEntry) out.insert(out.end(), png.begin(), png.end());
    return out;
}

bool Near(std::uint32_t argb, std::uint32_t expected, int tolerance) {
    // All four bytes are checked, alpha included; 0xFF0000FE against 0xFF0000FF passes at
    // tolerance 1.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((argb >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace picturetest
