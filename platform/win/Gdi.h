// Device contexts and drawing. A DC is a surface, an origin and a clip
// region (a window's: what is visible of it, less its children; see
// Window.h); it is a plain value, cheap to copy, and stays usable (drawing
// into a surface that nobody shows any more) after its window is gone.
// Drawing works at any time, not only inside WM_PAINT.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/Region.h"
#include "platform/win/Types.h"

namespace win {

class DC {
public:
    DC() = default;
    DC(std::shared_ptr<Surface> surface, POINT origin, RECT clip);
    // Clipped to a region (surface coordinates).
    DC(std::shared_ptr<Surface> surface, POINT origin, const Region& clip);

    // A DC on a bitmap: origin (0, 0), clip the whole bitmap.
    static DC ForBitmap(const HBITMAP& bitmap);

    Surface* GetSurface() const { return surface_.get(); }
    const std::shared_ptr<Surface>& SharedSurface() const { return surface_; }
    POINT Origin() const { return origin_; }
    // The bounding rectangle of the clip, in surface coordinates.
    RECT Clip() const { return clip_; }
    // The disjoint rectangles that make up the clip (surface coordinates).
    const std::vector<RECT>& ClipRects() const;
    bool Visible(int surfaceX, int surfaceY) const;
    bool Valid() const { return surface_ != nullptr; }

    // A DC restricted further to `r`, given in this DC's coordinates.
    DC Clipped(const RECT& r) const;
    // Restricted further to a region in this DC's coordinates.
    DC Clipped(const Region& r) const;
    // The same clip with the origin moved to `origin` (surface coordinates).
    DC WithOrigin(POINT origin) const;

private:
    void SetClip(Region clip);

    std::shared_ptr<Surface> surface_;
    POINT origin_{};
    RECT clip_{};
    // The pieces of the clip; shared, since DCs are copied freely.
    std::shared_ptr<const Region> region_;
};

enum class PenStyle { Solid, Clear };
enum class BrushStyle { Solid, Clear };

struct Pen {
    COLORREF color = 0;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

struct Brush {
    COLORREF color = 0xFFFFFF;
    BrushStyle style = BrushStyle::Solid;
};

// System colours of the standard scheme.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
COLORREF GetSysColor(int index);  // 0 for an unknown index

// Rectangle with the pen's outline (inside the rectangle for any width)
// and the brush's fill of the rest; either may be clear.
void Rectangle(const DC& dc, const RECT& r, const Pen& pen, const Brush& brush);
void FillRect(const DC& dc, const RECT& r, COLORREF color);
// A line from `from` toward `to`, not drawing the end point.
void Line(const DC& dc, POINT from, POINT to, const Pen& pen);
void SetPixel(const DC& dc, int x, int y, COLORREF color);
COLORREF GetPixel(const DC& dc, int x, int y);  // 0xFFFFFFFF outside the clip
// The dotted focus rectangle, drawn by inverting every other pixel of the
// outline: drawing it twice restores the pixels.
void DrawFocusRect(const DC& dc, const RECT& r);
// Copies src's `srcRect` to `dst` (scaled when the sizes differ, nearest
// pixel).
void StretchCopy(const DC& dc, const RECT& dst, const Surface& src, const RECT& srcRect);
// Like StretchCopy, but pixels of `transparent` colour come out as `fill`.
void TransparentCopy(const DC& dc, const RECT& dst, const Surface& src, const RECT& srcRect, COLORREF transparent,
                     COLORREF fill);
// Copies a block of BGRA pixels (rows of `stride` pixels), scaled with
// bilinear filtering into `dst`; used for video frames.
void DrawImage(const DC& dc, const RECT& dst, const Pixel* pixels, int width, int height, int stride);

}  // namespace win
