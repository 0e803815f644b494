// Module resources: lookup in the test executable's own table (the real
// glyphs, palette bitmap and icon, embedded by the build), case-insensitive
// names, separation by module and type, and the shape of the glyph set.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/win/Resource.h"

// Declared at global scope because the same declaration inside the unnamed namespace below would
// name a different function, local to this source.
void PellaxResources_win_tests();

namespace {

using win::COLORREF;
using win::RGB;

// Its value is never used; its address identifies the module that this code was linked into.
const int kHere = 0;

// The resource function is called before the module is handed out, so each lookup below comes
// after it. As the tests share one process and each one comes through here, it has to bear
// repeated calls.
win::HINSTANCE ThisModule() {
    PellaxResources_win_tests();
    return win::ModuleFromAddress(&kHere);
}

constexpr COLORREF kOlive = RGB(128, 128, 0);
// The order counts: ExpectStandard4BitDib compares the stored palette entry by entry. Note that
// the light grey, 192, comes at index 7, before the darker 128 at index 8.
constexpr COLORREF kStandard16[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// Reads four bytes, lowest first; the caller must make sure that at + 3 is inside the span, as
// indexing does not check. The top byte is widened to unsigned before its shift, since a value of
// 0x80 or more would not fit a signed int there.
std::uint32_t U32(std::span<const unsigned char> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t U16(std::span<const unsigned char> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

// The stored form: 40-byte header, 4 bpp, uncompressed, the standard palette.
void ExpectStandard4BitDib(std::span<const unsigned char> d) {
    // Header plus 16 palette entries of four bytes, which covers each read below. A failed ASSERT
    // leaves this helper only: the calling test carries on.
    ASSERT_GE(d.size(), 40u + 64u);
    EXPECT_EQ(U32(d, 0), 40u);
    EXPECT_EQ(U16(d, 14), 4);
    EXPECT_EQ(U32(d, 16), 0u);
    // A count of zero stands for the full palette of the depth, which is 16 entries at 4 bpp, so
    // both forms are accepted.
    const std::uint32_t used = U32(d, 32);
    EXPECT_TRUE(used == 0 || used == 16) << used;
    for (int i = 0; i < 16; ++i) {
        const std::size_t at = 40 + static_cast<std::size_t>(i) * 4;
        // The bytes lie as blue, green, red, hence the reversed indices. Entry 1 starts at 44,
        // with its red at 46.
        EXPECT_EQ(RGB(d[at + 2], d[at + 1], d[at]), kStandard16[i]) << "palette entry " << i;
    }
}

bool Contains(const win::Surface& s, COLORREF c) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.At(x, y) == win::PixelFromColor(c)) return true;
    return false;
}

TEST(Resources, LoadsAGlyphFromTheOwnModule) {
    const win::HBITMAP play = win::LoadBitmapA(ThisModule(), "EN2_MPPLAY");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->Width(), 17);
    EXPECT_EQ(play->Height(), 16);
    for (auto [x, y] : {std::pair{0, 0}, {16, 0}, {0, 15}, {16, 15}})
        EXPECT_EQ(play->At(x, y), win::PixelFromColor(kOlive)) << x << "," << y;
}

TEST(Resources, NamesCompareWithoutCaseButOtherwiseExactly) {
    const win::HINSTANCE module = ThisModule();
    const win::HBITMAP upper = win::LoadBitmapA(module, "CL2_MPEJECT");
    ASSERT_TRUE(upper);
    // The sizes are asserted before the pixels are compared, because memcmp reads as many bytes as
    // the first bitmap has and would run past a smaller one.
    for (const char* name : {"cl2_mpeject", "Cl2_MpEjEcT"}) {
        const win::HBITMAP other = win::LoadBitmapA(module, name);
        ASSERT_TRUE(other) << name;
        ASSERT_EQ(other->Width(), upper->Width());
        ASSERT_EQ(other->Height(), upper->Height());
        EXPECT_EQ(std::memcmp(other->Data(), upper->Data(), sizeof(win::Pixel) * upper->Width() * upper->Height()), 0);
    }
    // Near misses: an empty name, one character short, one too many, a space for the underscore,
    // another prefix. A lookup that matched only the beginning of a name would accept some of
    // them.
    for (const char* name : {"", "CL2_MPEJEC", "CL2_MPEJECTS", "CL2 MPEJECT", "XX2_MPEJECT"})
        EXPECT_FALSE(win::LoadBitmapA(module, name)) << '"' << name << '"';
    EXPECT_FALSE(win::LoadBitmapA(module, nullptr));
}

TEST(Resources, LookupIsByModuleAndType) {
    const win::HINSTANCE module = ThisModule();
    // The C library is another module: it has no table of ours. (A
    // function that no sanitizer runtime intercepts, so that its address
    // is the library's own.)
    const win::HINSTANCE libc = win::ModuleFromAddress(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    // Both checks guard the next lookup: if the address resolved to nothing, or to this module,
    // its result would say nothing about keeping modules apart.
    ASSERT_NE(libc, nullptr);
    ASSERT_NE(libc, module);
    EXPECT_FALSE(win::LoadBitmapA(libc, "EN2_MPPLAY"));
    EXPECT_FALSE(win::LoadBitmapA(nullptr, "EN2_MPPLAY"));
    // The icon is an icon, not a bitmap, and the reverse.
    EXPECT_FALSE(win::FindResourceData(module, "MAINICON", win::RT_ICON).empty());
    // Type is part of the key, so a name that exists under one type must not be found under
    // another.
    EXPECT_TRUE(win::FindResourceData(module, "MAINICON", win::RT_BITMAP).empty());
    EXPECT_TRUE(win::FindResourceData(module, "EN2_MPPLAY", win::RT_ICON).empty());
}

TEST(Resources, FurtherTablesOfAModuleAddToItWhileTheyLive) {
    static const unsigned char kText[] = {'h', 'e', 'l', 'l', 'o'};
    // Static, as is the text, so that both outlive the table that refers to them.
    static const win::ResourceEntry kExtra[] = {{"GREETING", win::RT_RCDATA, kText, sizeof kText}};
    const win::HINSTANCE module = ThisModule();
    {
        // The table is registered while this object lives and withdrawn at the end of the block.
        // The lookup after the block shows that only its own entry goes.
        const win::ModuleResourceTable table(kExtra, 1);
        EXPECT_EQ(table.Module(), module);
        const auto data = win::FindResourceData(module, "greeting", win::RT_RCDATA);
        // Five bytes: the array is built from single characters and has no terminating zero.
        ASSERT_EQ(data.size(), sizeof kText);
        // The same address, not merely equal bytes: the lookup hands out the stored data itself
        // without copying it.
        EXPECT_EQ(data.data(), kText);
        EXPECT_TRUE(win::LoadBitmapA(module, "EN2_MPPLAY"));  // the generated table is still there
    }
    EXPECT_TRUE(win::FindResourceData(module, "GREETING", win::RT_RCDATA).empty());
    EXPECT_TRUE(win::LoadBitmapA(module, "EN2_MPPLAY"));
}

TEST(Resources, GlyphSetHasItsSizesPaletteAndLooks) {
    const struct {
        const char* base;
        // Given per prefix because the sizes may differ: the DI2 form of MPPAUSE is 12 wide, the
        // other two are 13.
        int widths[3];  // EN2, DI2, CL2
        int height;
        COLORREF colour;
    } buttons[] = {
        {"MPPLAY", {17, 17, 17}, 16, RGB(0, 128, 0)},   {"MPPAUSE", {13, 12, 13}, 16, RGB(255, 255, 0)},
        {"MPSTOP", {17, 17, 17}, 16, RGB(255, 0, 0)},   {"MPNEXT", {21, 21, 21}, 16, RGB(0, 0, 255)},
        {"MPPREV", {20, 20, 20}, 16, RGB(0, 0, 255)},   {"MPSTEP", {21, 21, 21}, 16, RGB(0, 0, 255)},
        {"MPBACK", {21, 21, 21}, 16, RGB(0, 0, 255)},   {"MPRECORD", {13, 13, 13}, 13, RGB(255, 0, 0)},
        {"MPEJECT", {19, 19, 19}, 16, RGB(0, 0, 255)},
    };
    const char* prefixes[3] = {"EN2", "DI2", "CL2"};
    const win::HINSTANCE module = ThisModule();
    const COLORREF black = RGB(0, 0, 0), grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
    // Built once by a lambda that is called on the spot, so the set can be const. It holds pixels,
    // not COLORREFs, to compare directly with what At() returns.
    const std::set<win::Pixel> standard = [] {
        std::set<win::Pixel> s;
        for (COLORREF c : kStandard16) s.insert(win::PixelFromColor(c));
        return s;
    }();
    int widest = 0, tallest = 0;
    for (const auto& b : buttons) {
        for (int g = 0; g < 3; ++g) {
            char name[32];
            // Joins prefix and base, as in "DI2_MPSTOP". The longest name, with MPRECORD, has 12
            // characters and fits easily.
            std::snprintf(name, sizeof name, "%s_%s", prefixes[g], b.base);
            SCOPED_TRACE(name);
            // Checks the stored bytes first, since the decoded bitmap no longer shows its depth or
            // palette order.
            ExpectStandard4BitDib(win::FindResourceData(module, name, win::RT_BITMAP));
            const win::HBITMAP bmp = win::LoadBitmapA(module, name);
            ASSERT_TRUE(bmp);
            EXPECT_EQ(bmp->Width(), b.widths[g]);
            EXPECT_EQ(bmp->Height(), b.height);
            widest = std::max(widest, bmp->Width());
            tallest = std::max(tallest, bmp->Height());
            const int r = bmp->Width() - 1, t = bmp->Height() - 1;
            for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, t}, {r, t}})
                EXPECT_EQ(bmp->At(x, y), win::PixelFromColor(kOlive));
            for (int y = 0; y <= t; ++y)
                for (int x = 0; x <= r; ++x) EXPECT_TRUE(standard.count(bmp->At(x, y))) << x << "," << y;
            // Every style draws grey and white; black only where a symbol is filled.
            EXPECT_TRUE(Contains(*bmp, grey));
            EXPECT_TRUE(Contains(*bmp, white));
            // g follows the order of prefixes: EN2 must contain black, DI2 must have none, and CL2
            // must show the colour listed for its button. The colour is not looked for in the
            // other two.
            if (g == 0) {
                EXPECT_TRUE(Contains(*bmp, black));
            } else if (g == 1) {
                EXPECT_FALSE(Contains(*bmp, black));
            } else {
                EXPECT_TRUE(Contains(*bmp, b.colour));
            }
        }
    }
    // Taken over the whole set: 21 comes from MPNEXT, MPSTEP and MPBACK. A glyph set with larger
    // sizes has to change these totals as well as the table.
    EXPECT_EQ(widest, 21);
    EXPECT_EQ(tallest, 16);
}

TEST(Resources, PaletteBitmapAndIcon) {
    const win::HINSTANCE module = ThisModule();
    ExpectStandard4BitDib(win::FindResourceData(module, "TKORVELMEDIAPLAYER", win::RT_BITMAP));
    const win::HBITMAP palette = win::LoadBitmapA(module, "TKORVELMEDIAPLAYER");
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Width(), 24);
    EXPECT_EQ(palette->Height(), 24);

    // An icon file with one 32 x 32, 16-colour image: colour bits and mask.
    const auto ico = win::FindResourceData(module, "MAINICON", win::RT_ICON);
    // Six bytes of icon header and one directory entry of 16, so the reads up to offset 21 stay
    // inside.
    ASSERT_GE(ico.size(), 22u);
    EXPECT_EQ(U16(ico, 0), 0);
    EXPECT_EQ(U16(ico, 2), 1);
    // Fatal, because the code below reads just the first directory entry.
    ASSERT_EQ(U16(ico, 4), 1);
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(ico[8], 16);
    EXPECT_EQ(U16(ico, 12), 4);
    const std::uint32_t size = U32(ico, 14), offset = U32(ico, 18);
    // Added in 64 bits so that a huge offset cannot wrap round to a small sum and pass. It must
    // hold before subspan, whose behaviour is undefined when the range lies outside the data.
    ASSERT_LE(std::uint64_t{offset} + size, ico.size());
    const auto image = ico.subspan(offset, size);
    ExpectStandard4BitDib(image);
    EXPECT_EQ(U32(image, 4), 32u);
    // The header counts both parts, so a 32-row image states twice its height.
    EXPECT_EQ(U32(image, 8), 64u);  // colour rows and mask rows
    // Header and palette, then 32 rows of 16 bytes at 4 bits a pixel and 32 mask rows of 4 bytes
    // at 1 bit: 40 + 64 + 512 + 128 = 744.
    EXPECT_EQ(size, 40u + 64u + 32u * 16u + 32u * 4u);
}

}  // namespace
