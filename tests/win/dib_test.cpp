// DIB decoding: exact pixels of small hand-built bitmaps in every supported
// depth and row order, and refusal of damaged or unsupported input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/win/Resource.h"

namespace {

using win::COLORREF;
using win::RGB;

// The fields of a bitmap under test; Build() lays them out as a resource holds them.
struct Dib {
    std::int32_t width;
    // Negative when the rows are stored top-down; the tests take the absolute value for the
    // picture's real height.
    std::int32_t height;
    std::uint16_t bitCount;
    // Written to the header as given, not derived from palette.size(), so a case can leave it 0
    // while still supplying all 16 entries.
    std::uint32_t clrUsed;
    std::vector<COLORREF> palette;
    std::vector<std::uint8_t> bits;  // rows as stored, padding included
};

// Writes the low `bytes` bytes of v, lowest first, over bytes that already exist. It never grows
// the vector, so at + bytes must not exceed out.size(). Put(b, 32, 257, 4) stores 01 01 00 00.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 40 header bytes start as zero and only some are filled in, so the compression field at
// offset 16 stays 0, meaning uncompressed. Palette and rows then follow without a gap, in the
// order a packed bitmap holds them.
std::vector<std::uint8_t> Build(const Dib& d) {
    std::vector<std::uint8_t> out(40);
    Put(out, 0, 40, 4);
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
    Put(out, 4, static_cast<std::uint32_t>(d.width), 4);
    Put(out, 8, static_cast<std::uint32_t>(d.height), 4);
    Put(out, 12, 1, 2);
    Put(out, 14, d.bitCount, 2);
    Put(out, 32, d.clrUsed, 4);
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the argument
    // order of RGB().
    for (COLORREF c : d.palette) {
        out.push_back(win::GetBValue(c));
        out.push_back(win::GetGValue(c));
        out.push_back(win::GetRValue(c));
        out.push_back(0);
    }
    out.insert(out.end(), d.bits.begin(), d.bits.end());
    return out;
}

// Sixteen colours that all differ, so that a swapped nibble or a wrong index shows up as a wrong
// colour. Entry 3 is (48, 207, 3).
std::vector<COLORREF> Ramp16() {
    std::vector<COLORREF> p;
    for (int i = 0; i < 16; ++i) p.push_back(RGB(static_cast<win::BYTE>(i * 16), static_cast<win::BYTE>(255 - i * 16), static_cast<win::BYTE>(i)));
    return p;
}

struct DecodeCase {
    const char* name;
    Dib dib;
    std::vector<COLORREF> expected;  // row by row from the top
};

std::vector<DecodeCase> DecodeCases() {
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    const std::vector<COLORREF> ramp = Ramp16();
    const std::vector<COLORREF> three = {RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60), RGB(0x70, 0x80, 0x90)};
    // Each stored row fills a multiple of four bytes. In the first case 0xBF begins with the bits
    // 1 0 1, giving blue, red, blue for the lower row, and 0x5F begins with 0 1 0, giving red,
    // blue, red for the upper one. In the second, 0x12 0x3E gives indices 1, 2, 3, and the final E
    // lies past the width.
    return {
        // Bottom-up: the first stored row is the lowest. Bits past the width
        // and the padding bytes are set, and must be ignored.
        {"1bpp_bottom_up",
         {3, 2, 1, 2, {red, blue}, {0xBF, 0xFF, 0xFF, 0xFF, 0x5F, 0xFF, 0xFF, 0xFF}},
         {red, blue, red, blue, red, blue}},
        // Top-down, full 16-entry palette (clrUsed 0), high nibble first.
        {"4bpp_top_down",
         {3, -2, 4, 0, ramp, {0x12, 0x3E, 0xEE, 0xEE, 0xF0, 0x0E, 0xEE, 0xEE}},
         {ramp[1], ramp[2], ramp[3], ramp[15], ramp[0], ramp[0]}},
        // A short palette of three entries.
        {"8bpp_short_palette",
         {2, 2, 8, 3, three, {2, 0, 0xAA, 0xAA, 1, 2, 0xAA, 0xAA}},
         {three[1], three[2], three[2], three[0]}},
        // Blue, green, red byte order; 6-byte rows padded to 8.
        {"24bpp_top_down",
         {2, -2, 24, 0, {}, {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0, 0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0, 0}},
         {RGB(0x11, 0x22, 0x33), RGB(0x44, 0x55, 0x66), RGB(0x77, 0x88, 0x99), RGB(0xAA, 0xBB, 0xCC)}},
        // A true-colour bitmap may carry a palette; it is skipped, not read as bits.
        {"24bpp_with_palette",
         {1, 2, 24, 2, {red, blue}, {1, 2, 3, 0, 4, 5, 6, 0}},
         {RGB(6, 5, 4), RGB(3, 2, 1)}},
    };
}

TEST(DibDecode, ExactPixelsForEveryDepthAndRowOrder) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = Build(c.dib);
        const win::HBITMAP bmp = win::DecodeDib(bytes);
        // A fatal check, because the lines below dereference the bitmap; a failure here also ends
        // the test before the remaining cases.
        ASSERT_TRUE(bmp);
        const int h = c.dib.height < 0 ? -c.dib.height : c.dib.height;
        ASSERT_EQ(bmp->Width(), c.dib.width);
        ASSERT_EQ(bmp->Height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.dib.width; ++x)
                EXPECT_EQ(bmp->At(x, y), win::PixelFromColor(c.expected[static_cast<std::size_t>(y * c.dib.width + x)]))
                    << "at " << x << "," << y;
    }
}

TEST(DibDecode, EveryTruncationIsRefusedAndTrailingBytesAreIgnored) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = Build(c.dib);
        // Tries each proper prefix, from no bytes up to one byte short. The 1 bpp case has 40 + 8
        // + 8 = 56 bytes, so lengths 0 to 55 must fail, including those that lose nothing but
        // padding of the last row.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(win::DecodeDib(std::span(bytes.data(), n))) << "length " << n;
        const win::HBITMAP whole = win::DecodeDib(bytes);
        bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        const win::HBITMAP padded = win::DecodeDib(bytes);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(padded);
        // The parentheses matter: with braces the vector would be deduced as holding two pointers
        // instead of the pixels between them.
        EXPECT_EQ(std::vector(padded->Data(), padded->Data() + padded->Width() * padded->Height()),
                  std::vector(whole->Data(), whole->Data() + whole->Width() * whole->Height()));
    }
}

TEST(DibDecode, DamagedOrUnsupportedHeadersAreRefused) {
    // A sound bitmap that each case below damages in one respect, so that a refusal can be put
    // down to that edit alone.
    const Dib base{3, -2, 4, 0, Ramp16(), {0x12, 0x30, 0, 0, 0xF0, 0x00, 0, 0}};
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    // Captures by value, since the returned edit runs long after these parameters are gone.
    auto field = [](std::size_t at, std::uint32_t v, int bytes) -> Edit {
        return [=](std::vector<std::uint8_t>& b) { Put(b, at, v, bytes); };
    };
    // This value has no positive counterpart in 32 bits, so a decoder that simply negates the
    // height would overflow.
    const std::uint32_t intMin = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::min());
    // 16385 is one past the largest size tried as a legal one. At 16384 x 16384 and 4 bpp the rows
    // need 8192 * 16384 bytes, 128 MiB, while the data holds eight. A palette count of 0xFFFFFFFF
    // times 4 plus the 40-byte header wraps to 36 in 32 bits, which would look as if it fitted.
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"header size 12", field(0, 12, 4)},
        {"header size 124", field(0, 124, 4)},
        {"two planes", field(12, 2, 2)},
        {"run-length compression", field(16, 1, 4)},
        {"bit fields", field(16, 3, 4)},
        {"0 bpp", field(14, 0, 2)},
        {"2 bpp", field(14, 2, 2)},
        {"16 bpp", field(14, 16, 2)},
        {"32 bpp", field(14, 32, 2)},
        {"zero width", field(4, 0, 4)},
        {"negative width", field(4, static_cast<std::uint32_t>(-3), 4)},
        {"huge width", field(4, 16385, 4)},
        {"zero height", field(8, 0, 4)},
        {"most negative height", field(8, intMin, 4)},
        {"huge height", field(8, 16385, 4)},
        {"huge top-down height", field(8, static_cast<std::uint32_t>(-16385), 4)},
        {"maximal sizes, tiny data", [](std::vector<std::uint8_t>& b) { Put(b, 4, 16384, 4); Put(b, 8, 16384, 4); }},
        {"palette larger than the depth allows", field(32, 17, 4)},
        {"palette count overflowing", field(32, 0xFFFFFFFFu, 4)},
        {"24 bpp with an absurd palette", [](std::vector<std::uint8_t>& b) { Put(b, 14, 24, 2); Put(b, 32, 257, 4); }},
    };
    ASSERT_TRUE(win::DecodeDib(Build(base)));  // the base itself is sound
    EXPECT_FALSE(win::DecodeDib({}));
    // Two palette entries, but a pixel uses index 3.
    EXPECT_FALSE(win::DecodeDib(Build({2, 1, 4, 2, {RGB(1, 2, 3), RGB(4, 5, 6)}, {0x13, 0, 0, 0}})));
    for (const auto& c : cases) {
        // Rebuilt for each case, so edits do not pile up.
        std::vector<std::uint8_t> bytes = Build(base);
        c.edit(bytes);
        EXPECT_FALSE(win::DecodeDib(bytes)) << c.name;
    }
}

}  // namespace
