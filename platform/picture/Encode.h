#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/picture/Image.h"

namespace picture {

std::vector<std::uint8_t> EncodePng(const Image& image);
// Bottom-up BMP, 32 bits per pixel, straight (not premultiplied) alpha in the fourth byte.
std::vector<std::uint8_t> EncodeBmp32(const Image& image);
// Bottom-up BMP, 1 bit per pixel, palette black and white: a pixel is black when its
// colour laid over white is darker than middle grey (receipt printers print this).
std::vector<std::uint8_t> EncodeBmp1(const Image& image);

// Writes bytes to a file through a temporary file and a rename, so a reader never sees a
// half-written file (pictures, and the report layer's templates and exports). Throws Error.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace picture
