/*
 * Implements Image as the sole owner of one cairo ARGB32 surface, with size-checked creation and a
 * scaling helper. Copies allocate a fresh surface and paint the source onto it, moves hand over
 * the pointer, and the destructor releases it. Pixel access goes through row, which flushes cairo
 * before exposing memory. Writers then call MarkDirty so cairo knows the pixels changed.
 */
#include "platform/picture/Image.h"

#include <cstdint>
#include <utility>

namespace picture {

namespace {

void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw Error("picture size out of range: " + std::to_string(width) + " x " + std::to_string(height));
}

cairo_surface_t* NewSurface(int width, int height) {
    CheckSize(width, height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo returns an error surface rather than null when creation fails, so the status is
    // checked and that surface released before throwing.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw Error("out of memory for a picture of " + std::to_string(width) + " x " + std::to_string(height));
    }
    return s;
}

}  // namespace

Image::Image(int width, int height) : surface_(NewSurface(width, height)) {}

Image::Image(cairo_surface_t* surface) : surface_(surface) {}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

Image::Image(const Image& other) {
    // Copying an empty Image leaves surface_ null, so the copy is empty too.
    if (other.empty()) return;
    surface_ = NewSurface(other.width(), other.height());
    cairo_t* cr = cairo_create(surface_);
    // SOURCE replaces rather than blends, so partly transparent pixels copy exactly.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, other.surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Image& Image::operator=(const Image& other) {
    // The temporary copy is built first, so if its allocation throws, this object is left
    // unchanged.
    if (this != &other) *this = Image(other);
    return *this;
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }
int Image::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

std::uint32_t* Image::row(int y) {
    cairo_surface_flush(surface_);
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_) + std::ptrdiff_t(y) * stride());
}

const std::uint32_t* Image::row(int y) const {
    cairo_surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                  std::ptrdiff_t(y) * stride());
}

void Image::MarkDirty() { cairo_surface_mark_dirty(surface_); }

std::uint32_t Image::PixelArgb(int x, int y) const {
    const std::uint32_t p = row(y)[x];
    const std::uint32_t a = p >> 24;
    // A fully transparent pixel carries no colour, so it returns 0, which also avoids dividing by
    // zero.
    if (a == 0) return 0;
    // This is a rounded un-premultiply: a channel of 64 at alpha 128 gives (64*255+64)/128 = 128.
    auto un = [a](std::uint32_t c) { return (c * 255 + a / 2) / a; };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

Image Stretch(const Image& source, int width, int height) {
    if (source.empty()) throw Error("cannot stretch an empty picture");
    Image out(width, height);
    cairo_t* cr = cairo_create(out.surface());
    // The scale factors map the whole source onto the target: stretching 100 pixels wide to 50
    // gives 0.5.
    cairo_scale(cr, double(width) / source.width(), double(height) / source.height());
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    // Pad keeps the edges opaque instead of fading them into the transparent outside.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

}  // namespace picture
