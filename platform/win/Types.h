// Basic value types of the window system: integers of fixed width, handles,
// points, rectangles, colours, and the 32-bit BGRA surface that windows and
// bitmaps draw into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;

// A window handle: an index into the window table plus the generation of the
// slot, so that a handle to a destroyed window is recognised and refused.
// The value 0 is never a window.
struct HWND {
    std::uint32_t value = 0;

    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HWND, HWND) = default;

    // Handles travel through integer fields (callback words, message
    // parameters); these convert without loss.
    constexpr DWORD_PTR ToWord() const { return value; }
    static constexpr HWND FromWord(DWORD_PTR word) { return HWND{static_cast<std::uint32_t>(word)}; }
};

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(POINT, POINT) = default;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend constexpr bool operator==(SIZE, SIZE) = default;
};

// left/top inclusive, right/bottom exclusive.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend constexpr bool operator==(RECT, RECT) = default;

    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
};

// 0x00BBGGRR, as the platform stores colours.
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// A pixel of a surface: bytes B, G, R, A in memory (0xAARRGGBB as a
// little-endian word). Alpha is kept at 0xFF.
using Pixel = std::uint32_t;

constexpr Pixel PixelFromColor(COLORREF c) {
    return 0xFF000000u | (static_cast<Pixel>(GetRValue(c)) << 16) | (static_cast<Pixel>(GetGValue(c)) << 8) |
           static_cast<Pixel>(GetBValue(c));
}
constexpr COLORREF ColorFromPixel(Pixel p) {
    return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF), static_cast<BYTE>(p & 0xFF));
}

// A block of 32-bit BGRA pixels, row by row, no padding. Top-level windows
// draw into one each; bitmaps are surfaces too.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0xFF000000u);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    // Keeps the pixels that still fit; new pixels take `fill`.
    void Resize(int width, int height, Pixel fill = 0xFF000000u);

    Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Pixel* Row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    // Out-of-range reads answer 0, out-of-range writes are dropped.
    Pixel At(int x, int y) const;
    void Set(int x, int y, Pixel p);

    Pixel* Data() { return pixels_.data(); }
    const Pixel* Data() const { return pixels_.data(); }

    // Bookkeeping for whoever shows the surface: the bounding rectangle of
    // what changed since the last TakeDirty, and a counter of changes.
    void MarkDirty(const RECT& r);
    RECT TakeDirty();
    RECT Dirty() const { return dirty_; }
    std::uint64_t Version() const { return version_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
    RECT dirty_{};
    std::uint64_t version_ = 0;
};

// A bitmap handle. Shared ownership stands in for the platform's
// create/delete pair; an empty pointer is the null handle.
using HBITMAP = std::shared_ptr<Surface>;

// The module a piece of code lives in (the executable or a shared library),
// identified by its load address.
using HINSTANCE = const void*;

}  // namespace win
