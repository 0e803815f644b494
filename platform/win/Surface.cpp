// The BGRA pixel block that windows and bitmaps draw into.
#include <algorithm>

#include "platform/win/Types.h"

namespace win {

// The clamped members, not the arguments, size the block, so a negative width or height gives an
// empty surface instead of a huge allocation.
Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(width_),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill), data_(pixels_.data()) {}

Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), pitch_(other.width_),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)), data_(pixels_.data()),
      dirty_(other.dirty_), version_(other.version_) {
    for (int y = 0; y < height_; ++y) std::copy_n(other.Row(y), width_, Row(y));
}

// The copy is complete before the first member changes, so a failed allocation leaves this surface
// as it was. Memory shared earlier is let go, not written to.
Surface& Surface::operator=(const Surface& other) {
    if (this != &other) {
        Surface copy(other);
        width_ = copy.width_;
        height_ = copy.height_;
        pitch_ = copy.pitch_;
        pixels_.swap(copy.pixels_);
        data_ = pixels_.data();
        shared_ = false;
        dirty_ = copy.dirty_;
        version_ = copy.version_;
    }
    return *this;
}

// Needs sizes of zero or more. The old pixels are still read here, so the swap has to come after
// the copy. Going from 4x3 to 6x2 copies 4 pixels of 2 rows to offsets 0 and 6; the rest keeps
// `fill`.
void Surface::TakeBack(int width, int height, Pixel fill, bool keep) {
    std::vector<Pixel> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    if (keep) {
        const int w = std::min(width, width_);
        const int h = std::min(height, height_);
        for (int y = 0; y < h; ++y) std::copy_n(Row(y), w, next.data() + static_cast<std::size_t>(y) * width);
    }
    pixels_.swap(next);
    width_ = width;
    height_ = height;
    pitch_ = width;
    data_ = pixels_.data();
    shared_ = false;
}

void Surface::Resize(int width, int height, Pixel fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    TakeBack(width, height, fill, true);
    MarkDirty(RECT{0, 0, width_, height_});
}

// `pitch` counts pixels, not bytes. The memory stays the caller's and must remain valid until
// Unshare, Abandon, a real Resize or an assignment moves the surface off it.
bool Surface::Share(Pixel* pixels, int pitch) {
    if (!pixels || pitch < width_) return false;
    if (pixels == data_ && pitch == pitch_) return true;
    for (int y = 0; y < height_; ++y)
        std::copy_n(Row(y), width_, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
    data_ = pixels;
    pitch_ = pitch;
    shared_ = true;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<Pixel>().swap(pixels_);
    return true;
}

void Surface::Unshare() {
    if (shared_) TakeBack(width_, height_, 0, true);
}

// Unlike Unshare, this does not copy the shared pixels back: `fill` replaces the picture, so the
// whole surface counts as changed.
void Surface::Abandon(Pixel fill) {
    if (!shared_) return;
    TakeBack(width_, height_, fill, false);
    MarkDirty(RECT{0, 0, width_, height_});
}

Pixel Surface::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Row(y)[x];
}

void Surface::Set(int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Row(y)[x] = p;
}

void Surface::MarkDirty(const RECT& r) {
    RECT c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
    // A rectangle that is empty or outside leaves the counter alone.
    if (c.left >= c.right || c.top >= c.bottom) return;
    if (dirty_.left >= dirty_.right || dirty_.top >= dirty_.bottom) {
        dirty_ = c;
    } else {
        // One bounding box is kept: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
        dirty_ = RECT{std::min(dirty_.left, c.left), std::min(dirty_.top, c.top), std::max(dirty_.right, c.right),
                      std::max(dirty_.bottom, c.bottom)};
    }
    ++version_;
}

RECT Surface::TakeDirty() {
    RECT r = dirty_;
    dirty_ = RECT{};
    return r;
}

}  // namespace win
