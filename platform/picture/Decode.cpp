/*
 * Turns raw bytes or a file into an Image. Decode picks the decoder from the bytes themselves via
 * FormatFromBytes. LoadFile reads the file with ReadFileBytes and adds the path to any decode
 * error. Every failure surfaces as Error.
 */
#include "platform/picture/Decode.h"

#include "platform/os/Files.h"
#include "platform/picture/Decoders.h"

namespace picture {

namespace detail {
void Damaged(const char* format, const std::string& why) {
    throw Error(std::string("damaged ") + format + " picture: " + why);
}
}  // namespace detail

Image Decode(std::span<const std::uint8_t> bytes) {
    switch (FormatFromBytes(bytes)) {
        case Format::Png: return detail::DecodePng(bytes);
        case Format::Jpeg: return detail::DecodeJpeg(bytes);
        case Format::Gif: return detail::DecodeGif(bytes);
        case Format::Bmp: return detail::DecodeBmp(bytes);
        case Format::Ico: return detail::DecodeIco(bytes);
        case Format::Unknown: break;
    }
    // An empty span fails every signature check in FormatFromBytes and comes back Unknown, so it
    // gets its own message here.
    throw Error(bytes.empty() ? "not a picture: the file is empty"
                              : "not a picture of a known format (PNG, JPEG, GIF, BMP, ICO)");
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::string content;
    if (!os::ReadWholeFile(path.string(), content)) throw Error("cannot read picture file " + path.string());
    return {content.begin(), content.end()};
}

Image LoadFile(const std::filesystem::path& path) {
    // This read is outside the try because its error already names the path, so only decode errors
    // get the prefix below.
    const auto bytes = ReadFileBytes(path);
    try {
        return Decode(bytes);
    } catch (const Error& e) {
        throw Error(path.string() + ": " + e.what());
    }
}

}  // namespace picture
