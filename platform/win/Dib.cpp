// Decoding of uncompressed device-independent bitmaps (info header, palette,
// bits) into surfaces. The input comes from resource tables and may be
// damaged, so every size is checked before a byte is read.
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/win/Resource.h"

namespace win {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
// Far beyond any glyph or icon; keeps allocations bounded for hostile input.
constexpr std::int64_t kMaxDimension = 16384;

std::uint32_t ReadU32(std::span<const unsigned char> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t ReadU16(std::span<const unsigned char> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::int32_t ReadI32(std::span<const unsigned char> d, std::size_t at) {
    return static_cast<std::int32_t>(ReadU32(d, at));
}

// a * b + c, or nothing if it does not fit.
std::optional<std::size_t> MulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max();
    if (b != 0 && a > kMax / b) return std::nullopt;
    const std::uint64_t product = a * b;
    if (product > kMax - c) return std::nullopt;
    return static_cast<std::size_t>(product + c);
}

}  // namespace

HBITMAP DecodeDib(std::span<const unsigned char> data) {
    if (data.size() < kInfoHeaderSize) return nullptr;
    const std::uint32_t biSize = ReadU32(data, 0);
    const std::int64_t width = ReadI32(data, 4);
    const std::int64_t rawHeight = ReadI32(data, 8);
    const std::uint16_t planes = ReadU16(data, 12);
    const std::uint16_t bitCount = ReadU16(data, 14);
    const std::uint32_t compression = ReadU32(data, 16);
    const std::uint32_t clrUsed = ReadU32(data, 32);

    if (biSize != kInfoHeaderSize || planes != 1 || compression != kBiRgb) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return nullptr;
    // A negative height means the rows are stored top-down. In 64 bits the
    // negation of the most negative 32-bit value cannot overflow.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return nullptr;

    // Indexed formats carry biClrUsed palette entries (0: all 2^bpp); a
    // true-colour bitmap may still carry an optional table, which is skipped.
    std::uint64_t paletteCount = 0;
    if (bitCount <= 8) {
        const std::uint32_t full = 1u << bitCount;
        if (clrUsed > full) return nullptr;
        paletteCount = clrUsed == 0 ? full : clrUsed;
    } else {
        if (clrUsed > 256) return nullptr;
        paletteCount = clrUsed;
    }

    // Each row is padded to a multiple of four bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::optional<std::size_t> bitsAt = MulAdd(paletteCount, 4, kInfoHeaderSize);
    if (!bitsAt) return nullptr;
    const std::optional<std::size_t> end = MulAdd(stride, static_cast<std::uint64_t>(height), *bitsAt);
    if (!end || *end > data.size()) return nullptr;

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    Pixel palette[256];
    for (std::uint64_t i = 0; i < paletteCount && bitCount <= 8; ++i) {
        const std::size_t at = kInfoHeaderSize + static_cast<std::size_t>(i) * 4;  // B, G, R, reserved
        palette[i] = PixelFromColor(RGB(data[at + 2], data[at + 1], data[at]));
    }

    auto surface = std::make_shared<Surface>(w, h);
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        const unsigned char* src = data.data() + *bitsAt + static_cast<std::size_t>(row) * stride;
        Pixel* dst = surface->Row(y);
        for (int x = 0; x < w; ++x) {
            if (bitCount == 24) {
                const unsigned char* p = src + static_cast<std::size_t>(x) * 3;  // B, G, R
                dst[x] = PixelFromColor(RGB(p[2], p[1], p[0]));
                continue;
            }
            unsigned index = 0;
            if (bitCount == 8) {
                index = src[x];
            } else if (bitCount == 4) {
                const unsigned char b = src[x / 2];
                index = (x % 2 == 0) ? (b >> 4) : (b & 0x0F);  // high nibble is the left pixel
            } else {
                index = (src[x / 8] >> (7 - x % 8)) & 1u;  // most significant bit is the left pixel
            }
            // An index past a short palette names no colour: the bitmap is damaged.
            if (index >= paletteCount) return nullptr;
            dst[x] = palette[index];
        }
    }
    return surface;
}

}  // namespace win
