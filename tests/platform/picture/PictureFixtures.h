#pragma once
// Small pictures built in memory for the decoder tests, so no binary fixtures are kept.
#include <cstdint>
#include <vector>

#include "platform/picture/Image.h"

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// 8 × 4 pixels: the left half red, the right half blue, all opaque.
picture::Image TwoColours();

// Grey JPEGs (one component) are common for scanned logos.
Bytes Jpeg(const picture::Image& image, bool grey = false);
// A GIF of the two-colour picture; with `transparentBlue` the blue index is transparent.
Bytes Gif(const picture::Image& image, bool interlaced, bool transparentBlue);
// A 24-bit BMP written top-down (negative height), as some writers do.
Bytes Bmp24TopDown(const picture::Image& image);
// An icon with a 16 × 16 green BMP entry whose mask makes the top row transparent, and
// with `withPngEntry` a larger 32 × 32 blue PNG entry as well.
Bytes Ico(bool withPngEntry);

// Compares colours allowing lossy encoders a small error per channel.
bool Near(std::uint32_t argb, std::uint32_t expected, int tolerance = 12);

}  // namespace picturetest
