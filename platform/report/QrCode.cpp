/*
 * Turns text into a QR module matrix through libqrencode, then into either a pixel image or a
 * Modules prepared item. EncodeQr produces the QrMatrix that both QrPicture and QrItem read:
 * QrPicture draws it at a whole number of pixels per module, while QrItem copies the cells and
 * leaves the scaling to whatever draws the item.
 */
#include "platform/report/QrCode.h"

#include <qrencode.h>

#include <string>

#include "platform/report/Error.h"

namespace report {

QrMatrix EncodeQr(std::string_view text) {
    if (text.empty()) throw Error("a QR code needs a text");
    const std::string copy(text);  // libqrencode wants a terminated string
    // Version 0 lets the library choose the smallest version that holds the text; a null result is
    // reported as a text that is too long.
    QRcode* code = QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_L);
    if (!code) throw Error("the text is too long for a QR code (" + std::to_string(text.size()) + " bytes)");
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(std::size_t(m.size) * m.size);
    // The library's bytes carry other flags in their upper bits; only bit 0 marks a dark module.
    for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

picture::Image QrPicture(const QrMatrix& code, int margin, int pixelSize) {
    if (margin < 0 || pixelSize < 1) throw Error("bad QR code margin or pixel size");
    // For example, size 21, margin 4 and pixelSize 3 give (21 + 8) × 3 = 87 pixels a side.
    const int side = (code.size + 2 * margin) * pixelSize;
    picture::Image img(side, side);
    for (int y = 0; y < side; ++y) {
        std::uint32_t* row = img.row(y);
        // Integer division maps a pixel row to a module row, shifted by the margin; with pixelSize
        // 3 and margin 4, y = 11 gives 3 − 4 = −1, which is the quiet zone.
        const int my = y / pixelSize - margin;
        for (int x = 0; x < side; ++x) {
            const int mx = x / pixelSize - margin;
            const bool dark = mx >= 0 && my >= 0 && mx < code.size && my < code.size && code.At(mx, my);
            row[x] = dark ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    img.MarkDirty();
    return img;
}

// The cells are copied into the item, so it does not depend on the matrix living on; fill and
// frame keep their defaults.
PreparedItem QrItem(const QrMatrix& code, int margin, double x, double y, double side) {
    PreparedItem item;
    item.kind = PreparedItem::Kind::Modules;
    item.box = {x, y, side, side};
    item.modules = code.dark;
    item.moduleCount = code.size;
    item.margin = margin;
    return item;
}

}  // namespace report
