#include "platform/picture/Decoders.h"

// jpeglib.h uses FILE and size_t without including their headers.
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace picture::detail {

namespace {

// Everything the decoder changes after setjmp lives here, on the heap, so a longjmp back
// from libjpeg's error handler finds it intact (locals changed after setjmp would not be).
struct JpegState {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;
    std::vector<JSAMPLE> line;
    std::optional<Image> image;
    ~JpegState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// libjpeg's default error handler ends the process; this one jumps back to the decoder.
void OnError(j_common_ptr cinfo) {
    auto* state = static_cast<JpegState*>(cinfo->client_data);
    cinfo->err->format_message(cinfo, state->message);
    std::longjmp(state->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings (corrupt-data notes) are not printed

std::uint32_t FromCmyk(const JSAMPLE* s) {
    // Adobe writes CMYK inverted: the product of the inverted ink and K is the channel.
    const unsigned k = s[3];
    return 0xFF000000u | ((s[0] * k / 255) << 16) | ((s[1] * k / 255) << 8) | (s[2] * k / 255);
}

}  // namespace

Image DecodeJpeg(std::span<const std::uint8_t> bytes) {
    const auto state = std::make_unique<JpegState>();
    jpeg_decompress_struct& cinfo = state->cinfo;
    cinfo.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = OnError;
    state->errors.emit_message = OnMessage;
    if (setjmp(state->jump)) Damaged("JPEG", state->message);
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = state.get();
    state->created = true;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width > unsigned(kMaxSide) || cinfo.output_height > unsigned(kMaxSide))
        Damaged("JPEG", "size out of range");
    state->image.emplace(int(cinfo.output_width), int(cinfo.output_height));
    state->line.resize(std::size_t(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {state->line.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* dst = state->image->row(y);
        const JSAMPLE* s = state->line.data();
        for (unsigned x = 0; x < cinfo.output_width; ++x, s += 4)
            dst[x] = cmyk ? FromCmyk(s) : 0xFF000000u | (s[2] << 16) | (s[1] << 8) | s[0];
    }
    jpeg_finish_decompress(&cinfo);
    state->image->MarkDirty();
    return std::move(*state->image);
}

}  // namespace picture::detail
