// Drawing primitives on real surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Gdi.h"
#include "platform/win/Rect.h"

using namespace win;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 20 x 20 surface with a DC that draws on it, so At() sees each drawing call at once. bmp
// must stay declared before dc, because members are initialised in that order and dc is made from
// bmp.
struct Canvas {
    HBITMAP bmp = std::make_shared<Surface>(20, 20, PixelFromColor(kWhite));
    DC dc = DC::ForBitmap(bmp);
    COLORREF At(int x, int y) const { return ColorFromPixel(bmp->At(x, y)); }
};

// The start point is drawn and the end point is not, whatever the direction. The last case runs
// from x = 10 down to x = 2, which shows that the excluded end is `to` and not simply the larger
// coordinate.
TEST(Gdi, LineStopsShortOfItsEndPoint) {
    struct Case {
        POINT from, to;
    } cases[] = {{{2, 5}, {10, 5}}, {{5, 2}, {5, 10}}, {{2, 2}, {8, 8}}, {{10, 5}, {2, 5}}};
    for (const Case& c : cases) {
        Canvas cv;
        Line(cv.dc, c.from, c.to, Pen{kRed});
        EXPECT_EQ(cv.At(c.from.x, c.from.y), kRed);
        EXPECT_EQ(cv.At(c.to.x, c.to.y), kWhite) << "end point " << c.to.x << "," << c.to.y;
        // Halfway along, such as (6, 5) for the first case, to catch a line that draws its start
        // alone.
        const int midX = (c.from.x + c.to.x) / 2, midY = (c.from.y + c.to.y) / 2;
        EXPECT_EQ(cv.At(midX, midY), kRed);
    }
}

TEST(Gdi, RectangleOutlinesWithPenAndFillsWithBrush) {
    Canvas cv;
    // Right and bottom are exclusive: this rectangle covers columns 2 to 9 and rows 3 to 8. The
    // one-pixel outline takes the outermost of these, leaving columns 3 to 8 and rows 4 to 7 to
    // the brush.
    Rectangle(cv.dc, RECT{2, 3, 10, 9}, Pen{kRed}, Brush{kBlue});
    EXPECT_EQ(cv.At(2, 3), kRed);
    EXPECT_EQ(cv.At(9, 8), kRed) << "outline on the last column and row inside";
    EXPECT_EQ(cv.At(10, 9), kWhite);
    EXPECT_EQ(cv.At(10, 5), kWhite);
    EXPECT_EQ(cv.At(3, 4), kBlue);
    EXPECT_EQ(cv.At(8, 7), kBlue);

    // With a clear brush the pen still draws, but the inside keeps what was there before.
    Canvas clear;
    Rectangle(clear.dc, RECT{2, 3, 10, 9}, Pen{kRed}, Brush{kBlue, BrushStyle::Clear});
    EXPECT_EQ(clear.At(2, 3), kRed);
    EXPECT_EQ(clear.At(5, 5), kWhite);
}

// The mark is drawn by inverting pixels, so drawing the same rectangle again removes it. Two
// background colours are laid down first, so that the comparison covers more than a plain surface.
TEST(Gdi, FocusRectangleTwiceRestoresThePixels) {
    Canvas cv;
    FillRect(cv.dc, RECT{0, 0, 20, 20}, RGB(10, 200, 30));
    FillRect(cv.dc, RECT{4, 4, 9, 9}, kRed);
    // A copy of all 20 * 20 pixels, which later drawing cannot change.
    std::vector<Pixel> before(cv.bmp->Data(), cv.bmp->Data() + 400);
    // The outline runs along columns 3 and 15 and rows 3 and 14, just around the red block, so the
    // block must stay untouched.
    const RECT r{3, 3, 16, 15};
    DrawFocusRect(cv.dc, r);
    std::vector<Pixel> once(cv.bmp->Data(), cv.bmp->Data() + 400);
    EXPECT_NE(before, once);
    // Dotted: neighbours along the outline differ.
    EXPECT_NE(cv.At(4, 3) == RGB(10, 200, 30), cv.At(5, 3) == RGB(10, 200, 30));
    EXPECT_EQ(cv.At(8, 8), kRed) << "inside untouched";
    DrawFocusRect(cv.dc, r);
    std::vector<Pixel> twice(cv.bmp->Data(), cv.bmp->Data() + 400);
    EXPECT_EQ(before, twice);
}

// Pixels of the key colour are painted with the fill colour; they do not let the destination show
// through. So (5, 5) turns grey although the canvas beneath is white, while black and green arrive
// unchanged.
TEST(Gdi, TransparentCopyReplacesTheKeyColourWithTheFill) {
    auto glyph = std::make_shared<Surface>(3, 1);
    glyph->Set(0, 0, PixelFromColor(RGB(128, 128, 0)));
    glyph->Set(1, 0, PixelFromColor(RGB(0, 0, 0)));
    glyph->Set(2, 0, PixelFromColor(RGB(0, 255, 0)));
    Canvas cv;
    TransparentCopy(cv.dc, RECT{5, 5, 8, 6}, *glyph, RECT{0, 0, 3, 1}, RGB(128, 128, 0), RGB(192, 192, 192));
    EXPECT_EQ(cv.At(5, 5), RGB(192, 192, 192));
    EXPECT_EQ(cv.At(6, 5), RGB(0, 0, 0));
    EXPECT_EQ(cv.At(7, 5), RGB(0, 255, 0));
    EXPECT_EQ(cv.At(8, 5), kWhite);
}

TEST(Gdi, DrawingOutsideTheSurfaceOrClipIsCut) {
    Canvas cv;
    FillRect(cv.dc, RECT{-100, -100, 1000, 2}, kRed);
    // Starts and ends far outside, yet the part that crosses the surface must still be drawn up to
    // column 19.
    Line(cv.dc, POINT{-50, 10}, POINT{50, 10}, Pen{kBlue});
    Rectangle(cv.dc, RECT{15, 15, 40, 40}, Pen{kBlue}, Brush{kRed});
    EXPECT_EQ(cv.At(0, 0), kRed);
    EXPECT_EQ(cv.At(19, 1), kRed);
    EXPECT_EQ(cv.At(0, 2), kWhite);
    EXPECT_EQ(cv.At(19, 10), kBlue);
    // The clipped DC draws on the same surface, so its effect is read through cv. Its right and
    // bottom edges are exclusive: (4, 4) is the last pixel it can reach.
    DC clipped = cv.dc.Clipped(RECT{0, 0, 5, 5});
    FillRect(clipped, RECT{0, 0, 20, 20}, kBlue);
    EXPECT_EQ(cv.At(4, 4), kBlue);
    EXPECT_EQ(cv.At(5, 5), kWhite);
}

TEST(Gdi, ImageIsCopiedOneToOneOrScaled) {
    std::vector<Pixel> img = {PixelFromColor(kRed), PixelFromColor(kBlue), PixelFromColor(kBlue),
                              PixelFromColor(kRed)};
    Canvas cv;
    DrawImage(cv.dc, RECT{1, 1, 3, 3}, img.data(), 2, 2, 2);
    EXPECT_EQ(cv.At(1, 1), kRed);
    EXPECT_EQ(cv.At(2, 1), kBlue);
    // Scaled four times, the inside is a blend, so only corners are checked. Column 10 maps to 0.5
    // * 2 / 8 - 0.5 = -0.375, which is clamped to source column 0, and its colour comes out pure.
    DrawImage(cv.dc, RECT{10, 10, 18, 18}, img.data(), 2, 2, 2);
    EXPECT_EQ(cv.At(10, 10), kRed);
    EXPECT_EQ(cv.At(17, 10), kBlue);
    EXPECT_EQ(cv.At(17, 17), kRed);
}

// The scaled copy against a plain bilinear filter worked out in floating
// point (pixel centres, edges clamped), on a picture with no two
// neighbours alike, up and down, and cut by a clip.
TEST(Gdi, ScaledImageIsTheBilinearFilterOfThePicture) {
    constexpr int w = 7, h = 5;
    std::vector<Pixel> img(w * h);
    // A fixed seed gives the same picture on each run. The generator relies on unsigned arithmetic
    // wrapping, and the shift drops its low bits, which repeat after short periods.
    std::uint32_t seed = 12345;
    for (Pixel& p : img) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) & 0xFFFFFFu;
    }
    // One 8-bit channel of a source pixel. Clamping the coordinates lets the filter ask for x0 + 1
    // or y0 + 1 beyond the last column or row and get the edge pixel again.
    auto channel = [&](int x, int y, int shift) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<double>((img[y * w + x] >> shift) & 0xFF);
    };
    // Enlarging to 23 x 17, shrinking to 3 x 2, and enlarging to 30 x 20 under a clip. The 40 x 40
    // clips cover the whole surface and cut nothing.
    const struct {
        RECT dest;
        RECT clip;
    } cases[] = {{{0, 0, 23, 17}, {0, 0, 40, 40}}, {{2, 3, 5, 5}, {0, 0, 40, 40}}, {{0, 0, 30, 20}, {4, 3, 19, 11}}};
    for (const auto& c : cases) {
        HBITMAP bmp = std::make_shared<Surface>(40, 40, PixelFromColor(kWhite));
        const DC dc = DC::ForBitmap(bmp);
        DrawImage(dc.Clipped(c.clip), c.dest, img.data(), w, h, w);
        const int dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
        int worst = 0;
        for (int y = c.dest.top; y < c.dest.bottom; ++y) {
            for (int x = c.dest.left; x < c.dest.right; ++x) {
                // Pixels of the destination that the clip cuts off must still be white; the rest
                // are compared with the filter.
                const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                if (!inside) {
                    EXPECT_EQ(ColorFromPixel(bmp->At(x, y)), kWhite) << "outside the clip at " << x << "," << y;
                    continue;
                }
                // Maps the centre of a destination pixel into the source. For x = 10 at width 23
                // this is 10.5 * 7 / 23 - 0.5, about 2.70: column 2 with weight 0.30 and column 3
                // with 0.70. The clamp to zero is needed because the cast below truncates toward
                // zero, so -0.35 would give column 0 with a negative weight.
                const double sx = std::max(0.0, (x - c.dest.left + 0.5) * w / dw - 0.5);
                const double sy = std::max(0.0, (y - c.dest.top + 0.5) * h / dh - 0.5);
                const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
                const double ax = sx - x0, ay = sy - y0;
                const COLORREF got = ColorFromPixel(bmp->At(x, y));
                // Blue, green, red, to match shifts of 0, 8 and 16 in a pixel.
                const int gotChannel[] = {GetBValue(got), GetGValue(got), GetRValue(got)};
                for (int k = 0; k < 3; ++k) {
                    const int shift = 8 * k;
                    const double want = (channel(x0, y0, shift) * (1 - ax) + channel(x0 + 1, y0, shift) * ax) * (1 - ay) +
                                        (channel(x0, y0 + 1, shift) * (1 - ax) + channel(x0 + 1, y0 + 1, shift) * ax) * ay;
                    // Keeps the largest error of the case, rounded to whole levels, so a bad
                    // filter gives one message instead of one per pixel.
                    worst = std::max(worst, static_cast<int>(std::abs(gotChannel[k] - want) + 0.5));
                }
            }
        }
        // Three levels of 255 are allowed for the rounding of the drawing code against floating
        // point.
        EXPECT_LE(worst, 3) << "dest " << c.dest.left << "," << c.dest.top << " " << dw << "x" << dh;
    }
}

TEST(Gdi, RectHelpersFollowThePlatform) {
    RECT r{0, 0, 29, 30};
    // A negative amount shrinks: each side moves inward by 3, so width 29 becomes 23.
    InflateRect(&r, -3, -3);
    EXPECT_EQ(r, (RECT{3, 3, 26, 27}));
    OffsetRect(&r, 1, 1);
    EXPECT_EQ(r, (RECT{4, 4, 27, 28}));
    const RECT cell{0, 0, 29, 30};
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x = 28 is
    // inside and x = 29 is out.
    EXPECT_TRUE(PtInRect(&cell, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&cell, POINT{29, 5}));
    EXPECT_FALSE(PtInRect(&cell, POINT{5, 30}));
    EXPECT_TRUE(PtInRect(&cell, POINT{28, 29}));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
}

}  // namespace
