#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/picture/Image.h"
#include "platform/report/Prepared.h"

namespace report {

// The modules of a QR code: size × size cells, 1 = dark.
struct QrMatrix {
    int size = 0;
    std::vector<std::uint8_t> dark;
    bool At(int x, int y) const { return dark[std::size_t(y) * size + x] != 0; }
};

// Encodes text (UTF-8 bytes, 8-bit mode) at error-correction level low, in the smallest
// version that holds it. Throws report::Error when the text is empty or too long.
QrMatrix EncodeQr(std::string_view text);

// The code as a picture: (size + 2 × margin) × pixelSize pixels square, black modules on
// white with a quiet zone of `margin` modules.
picture::Image QrPicture(const QrMatrix& code, int margin, int pixelSize);

// A prepared item that draws the code with its quiet zone into a square of `side` pixels
// at (x, y).
PreparedItem QrItem(const QrMatrix& code, int margin, double x, double y, double side);

}  // namespace report
