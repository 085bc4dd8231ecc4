#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/picture/Format.h"
#include "platform/picture/Image.h"

namespace picture {

// Decodes a PNG, JPEG, GIF (first frame), BMP or ICO (largest entry) picture, chosen by
// its bytes, never by a file name. Throws Error: "not a picture ..." for an unknown
// format, "damaged <FORMAT> picture: ..." for a file that fails to decode.
Image Decode(std::span<const std::uint8_t> bytes);

// Reads and decodes a file; the path is named in any error.
Image LoadFile(const std::filesystem::path& path);

// The whole file, or Error when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace picture
