#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace picture {

// Picture file formats the system reads. Unknown is anything else (including text, PDF,
// executables): uploads and report pictures refuse it.
enum class Format { Unknown, Png, Jpeg, Gif, Bmp, Ico };

// The format of a file told from its first bytes, whatever its name says. Only the
// signature is checked; a file with a good signature may still fail to decode.
Format FormatFromBytes(std::span<const std::uint8_t> bytes);

// "PNG", "JPEG", "GIF", "BMP", "ICO", or "unknown".
std::string_view FormatName(Format format);

// The usual file extension with its dot: ".png", ".jpg", ".gif", ".bmp", ".ico", or "".
std::string_view FormatExtension(Format format);

}  // namespace picture
