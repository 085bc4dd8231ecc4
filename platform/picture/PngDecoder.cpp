#include <png.h>

#include <vector>

#include "platform/picture/Decoders.h"

namespace picture::detail {

// libpng's simplified reader: every colour type, bit depth, palette and tRNS chunk comes
// out as straight BGRA, which is then premultiplied into the surface.
Image DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) Damaged("PNG", png.message);
    if (png.width == 0 || png.height == 0 || png.width > unsigned(kMaxSide) || png.height > unsigned(kMaxSide)) {
        png_image_free(&png);
        Damaged("PNG", "size out of range");
    }
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        const std::string why = png.message;
        png_image_free(&png);
        Damaged("PNG", why);
    }
    Image out(int(png.width), int(png.height));
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* src = &pixels[std::size_t(y) * png.width * 4];
        std::uint32_t* dst = out.row(y);
        for (int x = 0; x < out.width(); ++x, src += 4) dst[x] = Premultiply(src[3], src[2], src[1], src[0]);
    }
    out.MarkDirty();
    return out;
}

}  // namespace picture::detail
