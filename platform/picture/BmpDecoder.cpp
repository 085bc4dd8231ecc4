/*
 * Decodes BMP files, headerless DIBs and ICO icons into premultiplied images. ReadLayout turns the
 * header, masks and palette into a DibLayout. DecodeDib reads every pixel through ReadPixel as
 * straight ARGB in top-down order, then chooses between real alpha, the icon's AND mask, or full
 * opacity and premultiplies into the Image. DecodeBmp strips the 14-byte file header, and
 * DecodeIco picks the largest directory entry and hands its data to the PNG or DIB decoder.
 * Malformed input is reported through Damaged.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "platform/picture/Decoders.h"
#include "platform/picture/Format.h"

namespace picture::detail {

namespace {

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to 32 bits first, so shifting it by 24 cannot overflow int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// One colour channel described by a bit mask (16- and 32-bit pixels).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    // The shift is the mask's trailing zero count and max is the mask moved down. For 0x03E0 that
    // is shift 5 and max 31, and Read then scales a value of 16 to 16*255/31 = 131.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint32_t Read(std::uint32_t pixel, std::uint32_t absent) const {
        if (!mask) return absent;
        return ((pixel & mask) >> shift) * 255 / max;
    }
};

struct DibLayout {
    int width = 0, height = 0;  // height of the colour bits (halved for icons)
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    Channel red, green, blue, alpha;
    std::size_t bitsOffset = 0;  // from the start of the DIB header
};

constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

DibLayout ReadLayout(std::span<const std::uint8_t> dib, bool icon) {
    if (dib.size() < 12) Damaged("BMP", "header cut short");
    DibLayout l;
    // A 12-byte header is the old core form, with 16-bit sizes and 3-byte palette entries. Larger
    // headers carry 32-bit sizes, compression and colour count.
    const std::uint32_t headerSize = Le32(dib.data());
    if (headerSize < 12 || headerSize > dib.size()) Damaged("BMP", "bad header size");
    std::size_t paletteEntry = 4;
    std::uint32_t colorsUsed = 0;
    if (headerSize == 12) {
        l.width = int(Le16(&dib[4]));
        l.height = int(Le16(&dib[6]));
        l.bpp = int(Le16(&dib[10]));
        paletteEntry = 3;
    } else {
        if (headerSize < 40) Damaged("BMP", "bad header size");
        l.width = std::int32_t(Le32(&dib[4]));
        // The height is kept in 64 bits so the magnitude of the most negative height does not
        // overflow. A negative height means the rows are stored top-down.
        const std::int64_t h = std::int32_t(Le32(&dib[8]));
        l.topDown = h < 0;
        l.height = int(std::min<std::int64_t>(h < 0 ? -h : h, std::int64_t(kMaxSide) * 2 + 1));
        l.bpp = int(Le16(&dib[14]));
        l.compression = Le32(&dib[16]);
        colorsUsed = Le32(&dib[32]);
    }
    // An icon's DIB height counts the colour rows and the AND-mask rows together.
    if (icon) l.height /= 2;
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide) Damaged("BMP", "size out of range");
    std::size_t at = headerSize;
    if (l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) {
        const std::size_t masks = l.compression == kBiAlphaBitfields ? 4 : 3;
        // Version 2 and later headers hold the masks; a 40-byte header is followed by them.
        const std::size_t maskAt = headerSize >= 52 ? 40 : headerSize;
        if (maskAt + 4 * masks > dib.size()) Damaged("BMP", "colour masks cut short");
        l.red = Channel(Le32(&dib[maskAt]));
        l.green = Channel(Le32(&dib[maskAt + 4]));
        l.blue = Channel(Le32(&dib[maskAt + 8]));
        if (masks == 4 || headerSize >= 56) l.alpha = Channel(Le32(&dib[maskAt + 12]));
        // Only after a 40-byte header do the masks sit between the header and the following data,
        // so the data starts after them.
        if (headerSize == 40) at += 4 * masks;
    } else if (l.compression != kBiRgb) {
        Damaged("BMP", "unsupported compression " + std::to_string(l.compression));
    } else if (l.bpp == 16) {
        // Defaults without explicit masks: 16-bit pixels are 5-5-5, and 24- and 32-bit pixels are
        // 8-8-8, with the top byte as alpha for 32-bit.
        l.red = Channel(0x7C00), l.green = Channel(0x03E0), l.blue = Channel(0x001F);
    } else if (l.bpp == 24 || l.bpp == 32) {
        l.red = Channel(0xFF0000), l.green = Channel(0x00FF00), l.blue = Channel(0x0000FF);
        if (l.bpp == 32) l.alpha = Channel(0xFF000000u);
    }
    if (l.bpp == 1 || l.bpp == 4 || l.bpp == 8) {
        // The colour count is capped at 256 and defaults to 2^bpp. An 8-bit image with count 0
        // reads 256 entries of 4 bytes, which is 1024 bytes. Entries are stored blue, green, red
        // and kept as 0xRRGGBB.
        const std::size_t count = colorsUsed ? std::min<std::size_t>(colorsUsed, 256) : std::size_t(1) << l.bpp;
        if (at + count * paletteEntry > dib.size()) Damaged("BMP", "colour table cut short");
        for (std::size_t i = 0; i < count; ++i, at += paletteEntry)
            l.palette.push_back((dib[at + 2] << 16) | (dib[at + 1] << 8) | dib[at]);
    } else if (l.bpp != 16 && l.bpp != 24 && l.bpp != 32) {
        Damaged("BMP", "unsupported bit depth " + std::to_string(l.bpp));
    }
    l.bitsOffset = at;
    return l;
}

// Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes, that is
// 9 of pixels and 3 of padding.
std::size_t RowBytes(int width, int bpp) { return ((std::size_t(width) * bpp + 31) / 32) * 4; }

// Straight 0xAARRGGBB of pixel x in a row; alpha 255 where the format has none.
std::uint32_t ReadPixel(const DibLayout& l, const std::uint8_t* row, int x) {
    if (l.bpp <= 8) {
        const int perByte = 8 / l.bpp;
        // The leftmost pixel sits in the high bits. At 4 bits per pixel, x=3 reads byte 1 with
        // shift 8-4*2 = 0, the low nibble. An index past the palette gives opaque black.
        const int shift = 8 - l.bpp * (x % perByte + 1);
        const std::size_t index = (row[x / perByte] >> shift) & ((1 << l.bpp) - 1);
        return 0xFF000000u | (index < l.palette.size() ? l.palette[index] : 0);
    }
    std::uint32_t v = 0;
    const std::uint8_t* p = row + std::size_t(x) * (l.bpp / 8);
    if (l.bpp == 16) v = Le16(p);
    else if (l.bpp == 24) v = p[0] | (p[1] << 8) | (p[2] << 16);
    else v = Le32(p);
    return (l.alpha.Read(v, 255) << 24) | (l.red.Read(v, 0) << 16) | (l.green.Read(v, 0) << 8) | l.blue.Read(v, 0);
}

}  // namespace

Image DecodeDib(std::span<const std::uint8_t> dib, bool icon) {
    const DibLayout l = ReadLayout(dib, icon);
    const std::size_t rowBytes = RowBytes(l.width, l.bpp);
    const std::size_t maskRowBytes = RowBytes(l.width, 1);
    const std::size_t bitsEnd = l.bitsOffset + rowBytes * l.height;
    if (bitsEnd > dib.size()) Damaged("BMP", "pixel data cut short");
    // The AND mask is used only when all its rows fit after the colour bits; otherwise the icon is
    // decoded without it.
    const bool hasMask = icon && bitsEnd + maskRowBytes * l.height <= dib.size();

    std::vector<std::uint32_t> pixels(std::size_t(l.width) * l.height);
    bool anyAlpha = false;
    for (int y = 0; y < l.height; ++y) {
        const std::uint8_t* row = &dib[l.bitsOffset + rowBytes * y];
        // Bottom-up storage puts file row 0 into the last image row.
        const int ty = l.topDown ? y : l.height - 1 - y;
        for (int x = 0; x < l.width; ++x) {
            const std::uint32_t p = ReadPixel(l, row, x);
            anyAlpha |= (p >> 24) != 0;
            pixels[std::size_t(ty) * l.width + x] = p;
        }
    }
    // Many writers leave the alpha byte of 32-bit pixels at zero: then it is not alpha.
    const bool useAlpha = bool(l.alpha.mask) && anyAlpha;
    Image out(l.width, l.height);
    for (int y = 0; y < l.height; ++y) {
        std::uint32_t* dst = out.row(y);
        const std::uint8_t* mask =
            hasMask ? &dib[bitsEnd + maskRowBytes * (l.topDown ? y : l.height - 1 - y)] : nullptr;
        for (int x = 0; x < l.width; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * l.width + x];
            std::uint32_t a = useAlpha ? p >> 24 : 255;
            // A set AND-mask bit (read from the high bit first) makes the pixel transparent, but
            // only when the alpha channel is not in use.
            if (mask && !useAlpha && (mask[x / 8] >> (7 - x % 8) & 1)) a = 0;
            dst[x] = Premultiply(a, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    out.MarkDirty();
    return out;
}

Image DecodeBmp(std::span<const std::uint8_t> bytes) {
    // The minimum is the 14-byte file header plus the smallest 12-byte DIB header.
    if (bytes.size() < 14 + 12) Damaged("BMP", "file cut short");
    const std::uint32_t bitsAt = Le32(&bytes[10]);
    const auto dib = bytes.subspan(14);
    const DibLayout l = ReadLayout(dib, false);
    // The file header says where the pixels are; trust it when it points inside the file.
    if (bitsAt >= 14 + l.bitsOffset && bitsAt < bytes.size() && bitsAt != 14 + l.bitsOffset) {
        std::vector<std::uint8_t> packed(dib.begin(), dib.begin() + std::ptrdiff_t(l.bitsOffset));
        packed.insert(packed.end(), bytes.begin() + bitsAt, bytes.end());
        return DecodeDib(packed, false);
    }
    return DecodeDib(dib, false);
}

Image DecodeIco(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6) Damaged("ICO", "file cut short");
    const std::size_t count = Le16(&bytes[4]);
    if (count == 0 || 6 + 16 * count > bytes.size()) Damaged("ICO", "directory cut short");
    std::size_t best = count;
    std::uint64_t bestScore = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[6 + 16 * i];
        // A size byte of 0 means 256. The score puts the area above the bit count, so with bit
        // counts below 256 the larger area wins and a deeper entry breaks ties. For example, 32x32
        // at 32 bits scores (1024 << 8) | 32.
        const std::uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        const std::uint64_t score = (w * h) << 8 | Le16(e + 6);
        const std::uint32_t size = Le32(e + 8), offset = Le32(e + 12);
        // Entries whose data does not lie inside the file are skipped. Comparing against
        // bytes.size() - offset avoids overflowing offset + size.
        if (offset >= bytes.size() || size > bytes.size() - offset) continue;
        // Every score is at least 256, so any entry inside the file beats the start value, and the
        // comparison is strict, so the first of equal scores is kept.
        if (score > bestScore) best = i, bestScore = score;
    }
    if (best == count) Damaged("ICO", "no entry inside the file");
    const std::uint8_t* e = &bytes[6 + 16 * best];
    const auto data = bytes.subspan(Le32(e + 12), Le32(e + 8));
    try {
        // Entry data is either PNG or a DIB without a file header, whose doubled height and mask
        // are handled by the icon flag.
        if (FormatFromBytes(data) == Format::Png) return DecodePng(data);
        return DecodeDib(data, true);
    } catch (const Error& inner) {
        Damaged("ICO", inner.what());
    }
}

}  // namespace picture::detail
