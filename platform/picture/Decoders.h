#pragma once
// One decoder per format, used by Decode. Each throws Error("damaged <FORMAT> picture: ...").
#include <cstdint>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace picture::detail {

Image DecodePng(std::span<const std::uint8_t> bytes);
Image DecodeJpeg(std::span<const std::uint8_t> bytes);
Image DecodeGif(std::span<const std::uint8_t> bytes);
Image DecodeBmp(std::span<const std::uint8_t> bytes);
// A BMP without its 14-byte file header, as icons hold them; `icon` halves the height
// and applies the AND mask that follows the colour bits.
Image DecodeDib(std::span<const std::uint8_t> dib, bool icon);
Image DecodeIco(std::span<const std::uint8_t> bytes);

[[noreturn]] void Damaged(const char* format, const std::string& why);

// Premultiplied native ARGB from straight components.
inline std::uint32_t Premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    auto m = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

}  // namespace picture::detail
