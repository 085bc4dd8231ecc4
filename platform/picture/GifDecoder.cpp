/*
 * Decodes the first frame of a GIF with giflib, fed from memory. ReadFromMemory serves giflib's
 * reads from the MemoryReader passed as user data. GifCloser closes the handle on every exit,
 * thrown errors included. Fail turns giflib error codes into Damaged messages. DecodeGif walks
 * records up to the first image, remembering the transparent index from control extensions met
 * before it, then paints rows into a screen-sized Image in the order RowOrder gives.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/picture/Decoders.h"

namespace picture::detail {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    // The count is clamped to what is left, so a read near the end returns fewer bytes instead of
    // overrunning the span.
    const std::size_t n = std::min<std::size_t>(std::size_t(wanted), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return int(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

[[noreturn]] void Fail(const GifFileType* gif, int code = 0) {
    // Before DGifOpen succeeds there is no handle, so the code it reported through err is used
    // instead.
    const char* why = GifErrorString(gif ? gif->Error : code);
    Damaged("GIF", why ? why : "cannot read");
}

// The rows of an interlaced frame arrive in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    // These are the four interlace passes. With height 10, rows arrive as 0,8, then 4, then 2,6,
    // then 1,3,5,7,9.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
    return order;
}

}  // namespace

// The first frame, placed at its offset on the logical screen; the transparent colour
// of its graphics control block (and the screen outside the frame) stays transparent.
// Reading stops after that frame, so a file cut short after it still shows.
Image DecodeGif(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    int err = 0;
    GifCloser file{DGifOpen(&reader, ReadFromMemory, &err)};
    if (!file.gif) Fail(nullptr, err);
    GifFileType* gif = file.gif;
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) Fail(gif);
        if (type == TERMINATE_RECORD_TYPE) Damaged("GIF", "no image in the file");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) Fail(gif);
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb{};
                // A later control block overwrites the index from an earlier one.
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // The extension's remaining sub-blocks are consumed here so the next record type is
            // read from the right place.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) Fail(gif);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) != GIF_OK) Fail(gif);
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) Damaged("GIF", "no colour table");
        int width = gif->SWidth, height = gif->SHeight;
        // A logical screen of zero size falls back to the frame's own size.
        if (width <= 0 || height <= 0) width = d.Width, height = d.Height;
        if (width > kMaxSide || height > kMaxSide || d.Width <= 0 || d.Height <= 0 || d.Width > kMaxSide ||
            d.Height > kMaxSide)
            Damaged("GIF", "size out of range");

        Image out(width, height);
        std::vector<GifPixelType> line(std::size_t(d.Width));
        for (int y : RowOrder(d.Height, d.Interlace)) {
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) Fail(gif);
            const int ty = d.Top + y;
            // Rows off the screen are still read above to keep the decoder in step, but they are
            // not drawn.
            if (ty < 0 || ty >= height) continue;
            std::uint32_t* dst = out.row(ty);
            for (int x = 0; x < d.Width; ++x) {
                const int tx = d.Left + x, index = line[std::size_t(x)];
                // Skipped pixels keep the Image's initial transparent value. An index beyond the
                // colour table is skipped the same way.
                if (tx < 0 || tx >= width || index == transparent || index >= map->ColorCount) continue;
                const GifColorType c = map->Colors[index];
                dst[tx] = 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
            }
            out.MarkDirty();
        }
        return out;
    }
}

}  // namespace picture::detail
