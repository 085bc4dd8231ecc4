#pragma once
#include <cairo.h>

#include <stdexcept>
#include <string>

namespace picture {

// What every failure of this layer throws: a message a user can read ("damaged PNG
// picture: ...", "not a picture: ...").
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded picture: an owned cairo image surface in CAIRO_FORMAT_ARGB32 (premultiplied
// alpha, native-endian 32-bit pixels), so it can be painted with cairo as it is.
class Image {
public:
    Image() = default;
    // A new, fully transparent picture. Throws Error for a size out of range.
    Image(int width, int height);
    // Takes ownership of a surface (one reference).
    explicit Image(cairo_surface_t* surface);
    ~Image();
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    bool empty() const { return surface_ == nullptr; }
    int width() const;
    int height() const;
    int stride() const;
    cairo_surface_t* surface() const { return surface_; }

    // Row y as 32-bit ARGB pixels (premultiplied). Call MarkDirty after writing.
    std::uint32_t* row(int y);
    const std::uint32_t* row(int y) const;
    void MarkDirty();

    // The colour of one pixel as non-premultiplied 0xAARRGGBB (for tests and encoders).
    std::uint32_t PixelArgb(int x, int y) const;

private:
    cairo_surface_t* surface_ = nullptr;
};

// The largest width or height accepted from a file: bigger pictures are refused before
// memory is taken for them.
constexpr int kMaxSide = 16384;

// A copy of the picture scaled to width × height (the aspect ratio is not kept; callers
// that want it compute the size). Smooth filtering; throws Error for a bad size.
Image Stretch(const Image& source, int width, int height);

}  // namespace picture
