/*
 * Serializes an Image into PNG bytes through cairo's stream writer, or into uncompressed BMP
 * bytes, and writes buffers to disk through the atomic file helper. Both BMP encoders start from
 * BmpHeaders and then append bottom-up rows: 32-bit straight ARGB, or 1-bit rows thresholded
 * against a black and white palette. Each encoder rejects an empty Image first.
 */
#include "platform/picture/Encode.h"

#include "platform/os/Files.h"

namespace picture {

namespace {

// Writes little-endian, as BMP fields need: 0x1234 appends 0x34 then 0x12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// This is cairo's write callback. The closure is the vector handed to
// cairo_surface_write_to_png_stream, and each chunk is appended in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void CheckNotEmpty(const Image& image) {
    if (image.empty()) throw Error("cannot encode an empty picture");
}

// File header and a 40-byte info header; pixels follow the palette.
std::vector<std::uint8_t> BmpHeaders(const Image& image, int bpp, std::uint32_t paletteColors) {
    // Rows pad to a multiple of 4 bytes. A 10-pixel 1-bpp row is (10+31)/32*4 = 4 bytes, and a
    // 32-bpp row is width*4.
    const std::uint32_t rowBytes = ((std::uint32_t(image.width()) * bpp + 31) / 32) * 4;
    const std::uint32_t bitsAt = 14 + 40 + 4 * paletteColors;
    const std::uint32_t imageSize = rowBytes * std::uint32_t(image.height());
    std::vector<std::uint8_t> out;
    out.reserve(bitsAt + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, bitsAt + imageSize);
    Put32(out, 0);
    Put32(out, bitsAt);
    Put32(out, 40);
    Put32(out, std::uint32_t(image.width()));
    // A positive height declares bottom-up rows, which is why both encoders loop y from height-1
    // down to 0.
    Put32(out, std::uint32_t(image.height()));
    Put16(out, 1);
    Put16(out, std::uint32_t(bpp));
    Put32(out, 0);  // no compression
    Put32(out, imageSize);
    Put32(out, 3780);  // 96 dpi in pixels per metre
    Put32(out, 3780);
    Put32(out, paletteColors);
    Put32(out, 0);
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    CheckNotEmpty(image);
    std::vector<std::uint8_t> out;
    if (cairo_surface_write_to_png_stream(image.surface(), AppendBytes, &out) != CAIRO_STATUS_SUCCESS)
        throw Error("cannot encode the picture as PNG");
    return out;
}

std::vector<std::uint8_t> EncodeBmp32(const Image& image) {
    CheckNotEmpty(image);
    std::vector<std::uint8_t> out = BmpHeaders(image, 32, 0);
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) Put32(out, image.PixelArgb(x, y));
    return out;
}

std::vector<std::uint8_t> EncodeBmp1(const Image& image) {
    CheckNotEmpty(image);
    std::vector<std::uint8_t> out = BmpHeaders(image, 1, 2);
    // Palette index 0 is black and 1 is white, so a set bit is a white pixel.
    Put32(out, 0x000000);
    Put32(out, 0xFFFFFF);
    const std::size_t rowBytes = ((std::size_t(image.width()) + 31) / 32) * 4;
    for (int y = image.height() - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        const std::uint32_t* src = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            // Premultiplied colour over white: c + (255 - a).
            const std::uint32_t p = src[x], white = 255 - (p >> 24);
            const std::uint32_t r = ((p >> 16) & 0xFF) + white, g = ((p >> 8) & 0xFF) + white, b = (p & 0xFF) + white;
            // Luma uses integer weights 299/587/114. For example, a fully transparent pixel
            // becomes 255 in each channel over white, so its luma is 255 and it comes out white.
            const std::uint32_t luma = (r * 299 + g * 587 + b * 114) / 1000;
            // Bits fill from the most significant end: pixel 9 sets 0x40 in byte 1.
            if (luma >= 128) row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    try {
        os::WriteFileAtomically(path.string(), std::string(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        // Any failure of the OS helper is rethrown as Error with its message, so callers catch one
        // type.
        throw Error(e.what());
    }
}

}  // namespace picture
