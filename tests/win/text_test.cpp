// Text drawing on real surfaces: where the ink lands for each placement,
// clipping to the box and to the DC, blending, measuring, and a font file
// that is missing.
#include <gtest/gtest.h>

#include "platform/win/Rect.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

// Draws short strings onto small surfaces in memory and judges the result by its ink, the bounding
// rectangle of the pixels that differ from the background. Page pairs a surface with a DC for it,
// and Ink scans that surface after DrawText. Exact glyph shapes are not compared, so the checks
// rest on rectangles, colour mixes and the sizes MeasureText reports.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct Page {
    // Declared before dc because members are initialised in this order and dc is made from bmp.
    HBITMAP bmp;
    DC dc;
    explicit Page(int w = 240, int h = 80, COLORREF fill = kWhite)
        : bmp(std::make_shared<Surface>(w, h, PixelFromColor(fill))), dc(DC::ForBitmap(bmp)) {}

    // Bounding rectangle of every pixel that is no longer `background`.
    RECT Ink(COLORREF background = kWhite) const {
        // Starts empty, and the union with an empty rectangle is the other one, so the first inked
        // pixel sets all four edges. Pixels (3, 4) and (7, 2) together give {3, 2, 8, 5}, right
        // and bottom being exclusive.
        RECT ink{};
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x)
                if (ColorFromPixel(bmp->At(x, y)) != background) {
                    RECT px{x, y, x + 1, y + 1};
                    UnionRect(&ink, &ink, &px);
                }
        return ink;
    }
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Every test leaves the standard font files in place.
class Text : public ::testing::Test {
protected:
    // The font files are a setting shared by the tests, so one that points them at missing paths
    // would otherwise spoil those after it.
    void TearDown() override { SetFontFiles(DefaultFontFile(), DefaultBoldFontFile()); }
};

TEST_F(Text, InkIsAntiAliasedAndStaysInsideTheBox) {
    Page page;
    const RECT box{40, 10, 200, 70};
    // Clears the area changed so far, so that Dirty below reports this drawing alone.
    page.bmp->TakeDirty();
    DrawText(page.dc, "Pellax Wg", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kBlack, 18);
    const RECT ink = page.Ink();
    ASSERT_FALSE(IsRectEmpty(&ink));
    EXPECT_TRUE(Inside(ink, box));
    EXPECT_TRUE(Inside(ink, page.bmp->Dirty())) << "the changed area covers the ink";

    int solid = 0, partial = 0;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            const COLORREF c = ColorFromPixel(page.bmp->At(x, y));
            ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << "black on white stays grey";
            // One channel is enough, as the pixel was just found to be grey. Values from 40 to 229
            // count as blended edges; 230 and above is close to white and counts as neither.
            if (GetRValue(c) < 40) ++solid;
            else if (GetRValue(c) < 230) ++partial;
        }
    EXPECT_GT(solid, 20);
    EXPECT_GT(partial, 20) << "edges are blended";
}

TEST_F(Text, PlacementFollowsTheFlags) {
    const RECT box{20, 5, 220, 75};
    const std::string text = "Hx";
    const int size = 16;
    const SIZE m = MeasureText(text, size);
    ASSERT_GT(m.cx, 0);

    // Uses a fresh page for each format, since ink from an earlier placement would widen the
    // rectangle.
    auto inkFor = [&](UINT format) {
        Page page;
        DrawText(page.dc, text, box, format, kBlack, size);
        return page.Ink();
    };
    const RECT reference = inkFor(DT_LEFT | DT_TOP);
    ASSERT_FALSE(IsRectEmpty(&reference));
    EXPECT_LE(reference.left - box.left, 2) << "only the side bearing before the first glyph";

    // The offsets come from the measured size and round down: in the 200 x 70 box a text of 21 x
    // 19 moves 89 right when centred, 179 when right-aligned, 25 down when centred vertically and
    // 51 at the bottom.
    struct Case {
        UINT format;
        int dx, dy;  // offset of the ink from the top-left placement
    } cases[] = {
        {DT_CENTER | DT_TOP, (box.Width() - m.cx) / 2, 0},
        {DT_RIGHT | DT_TOP, box.Width() - m.cx, 0},
        {DT_LEFT | DT_VCENTER, 0, (box.Height() - m.cy) / 2},
        {DT_LEFT | DT_BOTTOM, 0, box.Height() - m.cy},
        {DT_CENTER | DT_VCENTER, (box.Width() - m.cx) / 2, (box.Height() - m.cy) / 2},
        {DT_RIGHT | DT_BOTTOM, box.Width() - m.cx, box.Height() - m.cy},
    };
    for (const Case& c : cases) {
        RECT expected = reference;
        OffsetRect(&expected, c.dx, c.dy);
        EXPECT_EQ(inkFor(c.format), expected) << "format " << c.format;
    }
}

TEST_F(Text, ClipsToTheBoxAndToTheDc) {
    struct Case {
        const char* what;
        RECT dcClip;  // in surface coordinates
        RECT box;
        UINT format;
        RECT limit;   // no ink outside
    } cases[] = {
        {"box narrower than the text", {0, 0, 240, 80}, {30, 10, 60, 70}, DT_LEFT | DT_VCENTER, {30, 10, 60, 70}},
        {"box shorter than the text", {0, 0, 240, 80}, {10, 30, 230, 38}, DT_LEFT | DT_TOP, {10, 30, 230, 38}},
        {"dc clip inside the box", {50, 0, 90, 80}, {0, 0, 240, 80}, DT_LEFT | DT_VCENTER, {50, 0, 90, 80}},
        {"no clip to the box, still to the dc", {0, 0, 120, 80}, {30, 10, 60, 70}, DT_LEFT | DT_VCENTER | DT_NOCLIP,
         {0, 0, 120, 80}},
    };
    for (const Case& c : cases) {
        Page page;
        DC dc(page.bmp, POINT{0, 0}, c.dcClip);
        DrawText(dc, "Clipped text runs long", c.box, c.format, kBlack, 20);
        const RECT ink = page.Ink();
        // Without this, a clip that removed the whole text would pass the limit check.
        EXPECT_FALSE(IsRectEmpty(&ink)) << c.what;
        EXPECT_TRUE(Inside(ink, c.limit)) << c.what;
    }
    // DT_NOCLIP lets the ink run past the box it was placed in.
    Page page;
    DrawText(page.dc, "Clipped text runs long", RECT{30, 10, 60, 70}, DT_LEFT | DT_VCENTER | DT_NOCLIP, kBlack, 20);
    EXPECT_GT(page.Ink().right, 60);
}

TEST_F(Text, BoxIsInDcCoordinates) {
    Page page;
    // The DC's origin lies at (100, 20) while its clip is given in surface coordinates, so the box
    // {0, 0, 140, 60} covers {100, 20, 240, 80} of the surface.
    DC dc(page.bmp, POINT{100, 20}, RECT{100, 20, 240, 80});
    DrawText(dc, "Io", RECT{0, 0, 140, 60}, DT_LEFT | DT_TOP, kBlack, 16);
    const RECT ink = page.Ink();
    ASSERT_FALSE(IsRectEmpty(&ink));
    EXPECT_GE(ink.left, 100);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.left, 103);
}

TEST_F(Text, ColourIsBlendedOntoTheBackground) {
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    Page page(240, 80, blue);
    DrawText(page.dc, "Mix", RECT{0, 0, 240, 80}, DT_CENTER | DT_VCENTER, red, 30);
    bool exact = false, mixed = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            const COLORREF c = ColorFromPixel(page.bmp->At(x, y));
            ASSERT_EQ(GetGValue(c), 0);
            // Blending weighs both channels by the same coverage: where red is 100, blue has to be
            // 155. Rounding the two differently would break the sum.
            ASSERT_EQ(GetRValue(c) + GetBValue(c), 255) << "a mix of the two colours, nothing else";
            if (c == red) exact = true;
            if (GetRValue(c) > 40 && GetBValue(c) > 40) mixed = true;
        }
    EXPECT_TRUE(exact);
    EXPECT_TRUE(mixed);
}

TEST_F(Text, MeasuresAdvanceAndLineHeight) {
    const SIZE empty = MeasureText("", 16);
    EXPECT_EQ(empty.cx, 0);
    // Empty text has no width but keeps the line height, unlike size 0 below, where both are zero.
    EXPECT_GT(empty.cy, 14);
    EXPECT_GT(MeasureText("WWWW", 16).cx, MeasureText("iiii", 16).cx);
    EXPECT_GT(MeasureText("Size", 32).cy, MeasureText("Size", 16).cy);
    EXPECT_GT(MeasureText("Bold", TextFont{16, true}).cx, MeasureText("Bold", TextFont{16, false}).cx);
    EXPECT_EQ(MeasureText("A\nB\t", 16), MeasureText("AB", 16)) << "control characters take no room";
    EXPECT_EQ(MeasureText("\xC3\xA9", 16), MeasureText("\xC3\xA9", 16));
    EXPECT_EQ(MeasureText("\xFF", 16), MeasureText("\xEF\xBF\xBD", 16)) << "a bad byte shows as U+FFFD";
    EXPECT_EQ(MeasureText("x", 0), (SIZE{0, 0}));

    // The ink of a drawn string fits in what it measures.
    Page page;
    const SIZE m = MeasureText("Measure", 18);
    DrawText(page.dc, "Measure", RECT{10, 10, 230, 70}, DT_LEFT | DT_TOP, kBlack, 18);
    const RECT ink = page.Ink();
    EXPECT_LE(ink.right, 10 + m.cx + 1);
    EXPECT_LE(ink.bottom, 10 + m.cy);
    // The lower bound catches a drawing that lost glyphs: with a measured width of 60 the ink must
    // be wider than 45 and end no further right than 71.
    EXPECT_GT(ink.Width(), m.cx * 3 / 4);
}

TEST_F(Text, MissingFontDrawsNothingAndMeasuresZero) {
    SetFontFiles("/nonexistent/pellax-font.ttf", "");
    EXPECT_EQ(MeasureText("Hello", 16), (SIZE{0, 0}));
    EXPECT_EQ(MeasureText("Hello", TextFont{16, true}), (SIZE{0, 0}));
    Page page;
    page.bmp->TakeDirty();
    DrawText(page.dc, "Hello", RECT{0, 0, 240, 80}, DT_CENTER | DT_VCENTER, kBlack, 16);
    const RECT ink = page.Ink();
    EXPECT_TRUE(IsRectEmpty(&ink));
    const RECT dirty = page.bmp->Dirty();
    EXPECT_TRUE(IsRectEmpty(&dirty));

    // Only the bold file missing: bold text uses the regular face.
    SetFontFiles(DefaultFontFile(), "/nonexistent/pellax-bold.ttf");
    // Bold was wider than regular in the measuring test, so equal sizes here show that the regular
    // face stood in.
    EXPECT_EQ(MeasureText("Hello", TextFont{16, true}), MeasureText("Hello", 16));
}

}  // namespace
