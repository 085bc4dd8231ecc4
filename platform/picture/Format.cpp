/*
 * Tells a picture format from its leading bytes alone and maps formats to display names and
 * extensions. PNG, JPEG and GIF are matched by fixed signatures. BMP and ICO have weaker magic, so
 * they get extra header plausibility checks and are tried last. Input too short for a check fails
 * it, so an empty span is Unknown.
 */
#include "platform/picture/Format.h"

#include <algorithm>
#include <initializer_list>

namespace picture {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> sig) {
    // This guard keeps std::equal from reading past a span shorter than the signature.
    if (bytes.size() < sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), bytes.begin());
}

// p[3] is widened before the shift so bit 31 lands in an unsigned value.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// "BM", then a header whose size field names one of the known DIB header sizes.
bool LooksLikeBmp(std::span<const std::uint8_t> b) {
    if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return false;
    // Offset 14 is just past the 14-byte file header, where the DIB header gives its own size.
    const std::uint32_t dib = Le32(&b[14]);
    return dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124;
}

// Reserved 0, type 1 (icon), at least one entry, and a first entry that is not absurd.
bool LooksLikeIco(std::span<const std::uint8_t> b) {
    if (b.size() < 22) return false;
    if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0) return false;
    const unsigned count = b[4] | (b[5] << 8);
    if (count == 0) return false;
    // The first directory entry starts after the 6-byte header. Its data size sits at +8 and its
    // data offset at +12.
    const std::uint32_t size = Le32(&b[6 + 8]);
    const std::uint32_t offset = Le32(&b[6 + 12]);
    // The data must begin after the whole directory. With 2 entries, the offset must be at least 6
    // + 32 = 38.
    return size > 0 && offset >= 6 + 16u * count;
}

}  // namespace

Format FormatFromBytes(std::span<const std::uint8_t> b) {
    if (StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::Png;
    if (StartsWith(b, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (StartsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || StartsWith(b, {'G', 'I', 'F', '8', '9', 'a'}))
        return Format::Gif;
    if (LooksLikeBmp(b)) return Format::Bmp;
    if (LooksLikeIco(b)) return Format::Ico;
    return Format::Unknown;
}

std::string_view FormatName(Format format) {
    switch (format) {
        case Format::Png: return "PNG";
        case Format::Jpeg: return "JPEG";
        case Format::Gif: return "GIF";
        case Format::Bmp: return "BMP";
        case Format::Ico: return "ICO";
        case Format::Unknown: break;
    }
    return "unknown";
}

std::string_view FormatExtension(Format format) {
    switch (format) {
        case Format::Png: return ".png";
        case Format::Jpeg: return ".jpg";
        case Format::Gif: return ".gif";
        case Format::Bmp: return ".bmp";
        case Format::Ico: return ".ico";
        case Format::Unknown: break;
    }
    return "";
}

}  // namespace picture
