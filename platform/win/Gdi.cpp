// Device contexts and the drawing primitives. Every primitive maps its
// coordinates through the DC's origin, draws within each rectangle of the
// DC's clip (never twice on a pixel: the rectangles are disjoint) and the
// surface, and marks what it touched as changed. What a window's DC is
// clipped to, and what invalidates what, stand at the top of Window.cpp.
#include "platform/win/Gdi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/Rect.h"

namespace win {
namespace {

// Implements the DC value and the drawing done through it. SetClip trims a clip to the surface
// before storing it, so the pixel loops index rows with no bounds checks of their own; a DC
// without a surface ends up with an empty clip and draws nothing. Solid fills and outlines go
// through FillSurface, nearest-pixel copies through Blit with a per-pixel operation, and images
// through DrawImage, which hands each clip piece to DrawImagePart. Clipped and WithOrigin return
// changed copies that draw on the same shared surface.
RECT SurfaceRect(const Surface& s) { return RECT{0, 0, s.Width(), s.Height()}; }

// `r` in DC coordinates -> surface coordinates.
RECT ToSurface(const DC& dc, const RECT& r) {
    RECT out = r;
    OffsetRect(&out, dc.Origin().x, dc.Origin().y);
    return out;
}

// With origin (10, 5), `r` = {0, 0, 4, 2} becomes {10, 5, 14, 7} on the surface. Right and bottom
// are exclusive, so that fills four columns and two rows. Each clip piece is marked dirty on its
// own, which keeps the gaps between pieces out of the changed area.
void FillSurface(const DC& dc, const RECT& r, Pixel p) {
    Surface* s = dc.GetSurface();
    if (!s) return;
    const RECT target = ToSurface(dc, r);
    for (const RECT& clip : dc.ClipRects()) {
        RECT c;
        if (!IntersectRect(&c, &target, &clip)) continue;
        for (int y = c.top; y < c.bottom; ++y) std::fill(s->Row(y) + c.left, s->Row(y) + c.right, p);
        s->MarkDirty(c);
    }
}

// Lets ClipRects return a reference even for a default DC, which has no region. The vector is
// static, so the reference stays valid, and loops over it run zero times.
const std::vector<RECT>& NoRects() {
    static const std::vector<RECT> none;
    return none;
}

}  // namespace

// `clip` is in surface coordinates and is not shifted by `origin`. SetClip has to run after
// surface_ is set, because it trims against that member; the parameter has been moved from by
// then.
DC::DC(std::shared_ptr<Surface> surface, POINT origin, RECT clip) : surface_(std::move(surface)), origin_(origin) {
    SetClip(Region(clip));
}

DC::DC(std::shared_ptr<Surface> surface, POINT origin, const Region& clip)
    : surface_(std::move(surface)), origin_(origin) {
    SetClip(clip);
}

// Sets clip_ and region_ together, so that the bounding box and the pieces agree.
void DC::SetClip(Region clip) {
    if (surface_) {
        clip.Intersect(SurfaceRect(*surface_));
    } else {
        clip.Clear();
    }
    // The bounds are read before the next line moves the region away.
    clip_ = clip.Bounds();
    // A new region is made instead of changing the old one, which copies of this DC may still
    // share.
    region_ = std::make_shared<const Region>(std::move(clip));
}

const std::vector<RECT>& DC::ClipRects() const { return region_ ? region_->Rects() : NoRects(); }

// True implies that the point lies on the surface, since the region was trimmed to it; callers
// rely on this before they index a row.
bool DC::Visible(int surfaceX, int surfaceY) const {
    return region_ && region_->Contains(POINT{surfaceX, surfaceY});
}

// A null bitmap gives a default DC, for which Valid() is false.
DC DC::ForBitmap(const HBITMAP& bitmap) {
    if (!bitmap) return DC{};
    return DC(bitmap, POINT{0, 0}, SurfaceRect(*bitmap));
}

// Intersects with the present clip, so the result can only shrink. The origin is kept, and the
// same coordinates go on naming the same pixels in the returned DC.
DC DC::Clipped(const RECT& r) const {
    RECT inSurface = r;
    OffsetRect(&inSurface, origin_.x, origin_.y);
    DC out = *this;
    Region clip = region_ ? *region_ : Region{};
    clip.Intersect(inSurface);
    out.SetClip(std::move(clip));
    return out;
}

DC DC::Clipped(const Region& r) const {
    Region inSurface = r;
    inSurface.Offset(origin_.x, origin_.y);
    DC out = *this;
    Region clip = region_ ? *region_ : Region{};
    clip.Intersect(inSurface);
    out.SetClip(std::move(clip));
    return out;
}

// `origin` replaces the old one and is not added to it. The clip needs no adjustment, being held
// in surface coordinates, so the region stays shared.
DC DC::WithOrigin(POINT origin) const {
    DC out = *this;
    out.origin_ = origin;
    return out;
}

// The table's order must match the COLOR_ constants in Gdi.h, 0 to 24. The 0 returned for an
// unknown index is also black, so a caller cannot tell the two apart.
COLORREF GetSysColor(int index) {
    // The standard grey scheme.
    static constexpr std::array<COLORREF, 25> scheme = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),        // COLOR_3DDKSHADOW
        RGB(223, 223, 223),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
    };
    if (index < 0 || index >= static_cast<int>(scheme.size())) return 0;
    return scheme[static_cast<std::size_t>(index)];
}

void FillRect(const DC& dc, const RECT& r, COLORREF color) { FillSurface(dc, r, PixelFromColor(color)); }

// The brush fills what the pen leaves, then the pen draws one-pixel frames from the outside in.
// For {0, 0, 10, 10} and width 2 the fill is {2, 2, 8, 8}, and the frames start at offsets 0 and
// 1.
void Rectangle(const DC& dc, const RECT& r, const Pen& pen, const Brush& brush) {
    if (IsRectEmpty(&r)) return;
    // A solid pen of width 0 or less still draws one pixel; a clear pen counts as 0, so the fill
    // reaches the edge.
    const int w = pen.style == PenStyle::Clear ? 0 : std::max(pen.width, 1);
    if (brush.style == BrushStyle::Solid) {
        RECT inner = r;
        InflateRect(&inner, -w, -w);
        FillSurface(dc, inner, PixelFromColor(brush.color));
    }
    if (w == 0) return;
    const Pixel p = PixelFromColor(pen.color);
    for (int i = 0; i < w; ++i) {
        RECT f = r;
        InflateRect(&f, -i, -i);
        // A pen wider than half the rectangle runs out of room: at 4 by 4 and width 3, the third
        // frame would be empty.
        if (IsRectEmpty(&f)) break;
        // The four strips share their corner pixels, which is harmless because a fill just
        // overwrites.
        FillSurface(dc, RECT{f.left, f.top, f.right, f.top + 1}, p);
        FillSurface(dc, RECT{f.left, f.bottom - 1, f.right, f.bottom}, p);
        FillSurface(dc, RECT{f.left, f.top, f.left + 1, f.bottom}, p);
        FillSurface(dc, RECT{f.right - 1, f.top, f.right, f.bottom}, p);
    }
}

// Bresenham's algorithm for all directions, stamping a square of `width` pixels a side at each
// step. From (0, 0) to (3, 1) a one-pixel pen draws (0, 0), (1, 0) and (2, 1). Equal end points
// draw nothing.
void Line(const DC& dc, POINT from, POINT to, const Pen& pen) {
    Surface* s = dc.GetSurface();
    if (!s || pen.style == PenStyle::Clear) return;
    const Pixel p = PixelFromColor(pen.color);
    const int width = std::max(pen.width, 1);
    // Pixels of the square left of and above the point: 1 for width 3, 0 for width 2, so an even
    // width leans right and down.
    const int before = (width - 1) / 2;
    int x = from.x + dc.Origin().x, y = from.y + dc.Origin().y;
    const int x1 = to.x + dc.Origin().x, y1 = to.y + dc.Origin().y;
    // dy is kept negative, so `err` can hold both axes' error in one sum.
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    RECT touched{std::min(x, x1) - before, std::min(y, y1) - before, std::max(x, x1) + width, std::max(y, y1) + width};
    while (x != x1 || y != y1) {  // the end point itself is not drawn
        for (int oy = 0; oy < width; ++oy)
            for (int ox = 0; ox < width; ++ox) {
                const int px = x - before + ox, py = y - before + oy;
                if (dc.Visible(px, py)) s->Row(py)[px] = p;
            }
        // Taken once before either update, as both tests must see the same error; a diagonal step
        // passes both.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // Clip() is only the bounding box, so the marked area may include pixels that the clip left
    // alone.
    const RECT clip = dc.Clip();
    IntersectRect(&touched, &touched, &clip);
    s->MarkDirty(touched);
}

void SetPixel(const DC& dc, int x, int y, COLORREF color) {
    Surface* s = dc.GetSurface();
    if (!s) return;
    const int sx = x + dc.Origin().x, sy = y + dc.Origin().y;
    if (!dc.Visible(sx, sy)) return;
    s->Row(sy)[sx] = PixelFromColor(color);
    s->MarkDirty(RECT{sx, sy, sx + 1, sy + 1});
}

// The failure value differs from white, which is 0x00FFFFFF as a COLORREF.
COLORREF GetPixel(const DC& dc, int x, int y) {
    Surface* s = dc.GetSurface();
    if (!s) return 0xFFFFFFFF;
    const int sx = x + dc.Origin().x, sy = y + dc.Origin().y;
    if (!dc.Visible(sx, sy)) return 0xFFFFFFFF;
    return ColorFromPixel(s->Row(sy)[sx]);
}

void DrawFocusRect(const DC& dc, const RECT& r) {
    Surface* s = dc.GetSurface();
    if (!s || IsRectEmpty(&r)) return;
    RECT a = r;
    OffsetRect(&a, dc.Origin().x, dc.Origin().y);
    const RECT clip = dc.Clip();
    // Every outline pixel is visited once, so the inversion is its own undo.
    auto flip = [&](int x, int y) {
        // Parity is taken in surface coordinates, so the dots do not depend on the clip, and a
        // second call with the same rectangle and origin picks the same pixels.
        if (((x + y) & 1) != 0) return;
        if (!dc.Visible(x, y)) return;
        Pixel& px = s->Row(y)[x];
        // Inverts the colour and sets the alpha to opaque: 0xFF102030 becomes 0xFFEFDFCF, and back
        // the next time.
        px = (px ^ 0x00FFFFFFu) | 0xFF000000u;
    };
    for (int x = a.left; x < a.right; ++x) {
        flip(x, a.top);
        // In a rectangle one pixel high the bottom row is the top row, and a second flip would
        // cancel the first.
        if (a.bottom - 1 > a.top) flip(x, a.bottom - 1);
    }
    // Starts below the top row and stops above the bottom one, since the corners were already
    // flipped.
    for (int y = a.top + 1; y < a.bottom - 1; ++y) {
        flip(a.left, y);
        if (a.right - 1 > a.left) flip(a.right - 1, y);
    }
    RECT touched;
    IntersectRect(&touched, &a, &clip);
    s->MarkDirty(touched);
}

namespace {

// Nearest-pixel scaling; `op` turns each source pixel into the one stored. The checks for empty
// rectangles also keep the divisors dw and dh from being zero.
template <typename PixelOp>
void Blit(const DC& dc, const RECT& dst, const Surface& src, const RECT& srcRect, PixelOp op) {
    Surface* s = dc.GetSurface();
    if (!s || IsRectEmpty(&dst) || IsRectEmpty(&srcRect) || src.Empty()) return;
    RECT target = dst;
    OffsetRect(&target, dc.Origin().x, dc.Origin().y);
    const int dw = target.Width(), dh = target.Height();
    const int sw = srcRect.Width(), sh = srcRect.Height();
    for (const RECT& clip : dc.ClipRects()) {
    RECT c;
    if (!IntersectRect(&c, &target, &clip)) continue;
    for (int y = c.top; y < c.bottom; ++y) {
        // Measured from target.top, not c.top, so that separate clip pieces sample one continuous
        // picture. Ten source rows on four target rows pick rows 0, 2, 5 and 7. The product is
        // formed in 64 bits to avoid overflow.
        const int sy = srcRect.top + static_cast<int>(static_cast<long long>(y - target.top) * sh / dh);
        // srcRect may reach beyond the source; the pixels that would come from there keep their
        // old contents.
        if (sy < 0 || sy >= src.Height()) continue;
        const Pixel* srow = src.Row(sy);
        Pixel* drow = s->Row(y);
        for (int x = c.left; x < c.right; ++x) {
            const int sx = srcRect.left + static_cast<int>(static_cast<long long>(x - target.left) * sw / dw);
            if (sx < 0 || sx >= src.Width()) continue;
            drow[x] = op(srow[sx]);
        }
    }
    s->MarkDirty(c);
    }
}

}  // namespace

void StretchCopy(const DC& dc, const RECT& dst, const Surface& src, const RECT& srcRect) {
    Blit(dc, dst, src, srcRect, [](Pixel p) { return p; });
}

void TransparentCopy(const DC& dc, const RECT& dst, const Surface& src, const RECT& srcRect, COLORREF transparent,
                     COLORREF fill) {
    // Alpha is masked off here and in the comparison, so only the colour decides a match. Blit
    // never mixes neighbouring pixels, so scaling cannot blur the key colour.
    const Pixel key = PixelFromColor(transparent) & 0x00FFFFFFu;
    const Pixel with = PixelFromColor(fill);
    Blit(dc, dst, src, srcRect, [=](Pixel p) { return (p & 0x00FFFFFFu) == key ? with : p; });
}

namespace {
void DrawImagePart(Surface& surface, const RECT& target, const RECT& c, const Pixel* pixels, int width, int height,
                   int stride);
}  // namespace

void DrawImage(const DC& dc, const RECT& dst, const Pixel* pixels, int width, int height, int stride) {
    Surface* s = dc.GetSurface();
    // `stride` counts pixels, not bytes. The caller's block must hold `height` rows at that
    // spacing.
    if (!s || !pixels || width <= 0 || height <= 0 || stride < width || IsRectEmpty(&dst)) return;
    RECT target = dst;
    OffsetRect(&target, dc.Origin().x, dc.Origin().y);
    for (const RECT& clip : dc.ClipRects()) {
        RECT c;
        // The whole target goes along with the piece, because scale and sampling positions derive
        // from the target.
        if (IntersectRect(&c, &target, &clip)) DrawImagePart(*s, target, c, pixels, width, height, stride);
    }
}

namespace {

void DrawImagePart(Surface& surface, const RECT& target, const RECT& c, const Pixel* pixels, int width, int height,
                   int stride) {
    Surface* s = &surface;
    const int dw = target.Width(), dh = target.Height();
    if (dw == width && dh == height) {
        // The usual case: the engine already scaled the frame. The row
        // length is held in a local so that the stores, which the compiler
        // cannot tell apart from `c`, do not reload it: the loop then
        // vectorises.
        const int n = c.right - c.left;
        for (int y = c.top; y < c.bottom; ++y) {
            // Skips the source rows and columns that the clip cuts off above and to the left of
            // this piece.
            const Pixel* srow = pixels + static_cast<std::size_t>(y - target.top) * stride + (c.left - target.left);
            Pixel* drow = s->Row(y) + c.left;
            for (int x = 0; x < n; ++x) drow[x] = srow[x] | 0xFF000000u;
        }
        s->MarkDirty(c);
        return;
    }
    // Bilinear, in 16.16 fixed point, sampling pixel centres. The columns'
    // source pixels and weights are the same on every row: worked out once.
    // Blue and red blend together in one word (masked apart so that they
    // cannot carry into each other), green on its own.
    const long long fx = (static_cast<long long>(width) << 16) / dw;
    const long long fy = (static_cast<long long>(height) << 16) / dh;
    const int n = c.right - c.left;
    std::vector<int> sx0(n), sx1(n);
    std::vector<std::uint32_t> wx(n);
    for (int i = 0; i < n; ++i) {
        // Computes (i + 0.5) * scale - 0.5 for the target column. With 2 pixels drawn 4 wide, the
        // positions are -0.25 (raised to 0), 0.25, 0.75 and 1.25.
        long long sxf = (static_cast<long long>(c.left + i - target.left) * fx) + (fx >> 1) - (1 << 15);
        if (sxf < 0) sxf = 0;
        sx0[i] = std::min(static_cast<int>(sxf >> 16), width - 1);
        // At the right edge both samples are the last pixel, so the weight has no effect and
        // nothing past the row is read.
        sx1[i] = std::min(sx0[i] + 1, width - 1);
        wx[i] = static_cast<std::uint32_t>((sxf >> 8) & 0xFF);
    }
    // `w` is the share of `b` out of 256: 0 and 200 with w = 64 give 50. The weights add up to
    // 256, so equal inputs come out unchanged, and the largest red product still fits in 32 bits.
    auto blend = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        const std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
        const std::uint32_t g = (((a & 0xFF00u) * (256 - w) + (b & 0xFF00u) * w) >> 8) & 0xFF00u;
        return rb | g;
    };
    for (int y = c.top; y < c.bottom; ++y) {
        long long syf = (static_cast<long long>(y - target.top) * fy) + (fy >> 1) - (1 << 15);
        if (syf < 0) syf = 0;
        int sy0 = static_cast<int>(syf >> 16);
        const auto wy = static_cast<std::uint32_t>((syf >> 8) & 0xFF);
        sy0 = std::min(sy0, height - 1);
        const int sy1 = std::min(sy0 + 1, height - 1);
        const Pixel* r0 = pixels + static_cast<std::size_t>(sy0) * stride;
        const Pixel* r1 = pixels + static_cast<std::size_t>(sy1) * stride;
        Pixel* drow = s->Row(y) + c.left;
        for (int i = 0; i < n; ++i) {
            // Blends across in the two source rows first, then down between the results. The blend
            // masks drop the alpha, so it is set to opaque at the end.
            const std::uint32_t top = blend(r0[sx0[i]], r0[sx1[i]], wx[i]);
            const std::uint32_t bottom = blend(r1[sx0[i]], r1[sx1[i]], wx[i]);
            drow[i] = blend(top, bottom, wy) | 0xFF000000u;
        }
    }
    s->MarkDirty(c);
}

}  // namespace

}  // namespace win
