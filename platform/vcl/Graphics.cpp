// Pens, brushes, fonts, the canvas and bitmaps.
#include "platform/vcl/Graphics.h"

#include "platform/vcl/Exception.h"

namespace vcl {

// Holds the drawing tools and turns each canvas call into a win:: operation. Pens, brushes and
// fonts are plain state, converted to their win:: form, with colours resolved to RGB, at the
// moment of drawing. The canvas asks its source for a device context each time, so a bitmap can
// replace its surface without telling its canvas. Font setters report real changes through one
// callback.
win::Pen TPen::ToWin() const {
    return win::Pen{ColorToRGB(color_), width_, style_ == psClear ? win::PenStyle::Clear : win::PenStyle::Solid};
}

win::Brush TBrush::ToWin() const {
    return win::Brush{ColorToRGB(color_), style_ == bsClear ? win::BrushStyle::Clear : win::BrushStyle::Solid};
}

void TFont::SetName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int h) {
    // Heights of -13 and 13 are the same size, so the sign is dropped before the comparison and no
    // change is reported between them.
    if (h < 0) h = -h;
    if (h == height_) return;
    height_ = h;
    Changed();
}

// 96 pixels per inch, 72 points per inch; rounded to the nearest.
int TFont::GetSize() const { return (height_ * 72 + 48) / 96; }

// Only the height is stored, so a size goes through rounding: 10 points gives 996 / 72 = 13
// pixels, which reads back as 984 / 96 = 10. The reverse can drift: height 14 reads as size 11,
// but setting size 11 gives height 15.
void TFont::SetSize(int points) {
    if (points < 0) points = -points;
    SetHeight((points * 96 + 36) / 72);
}

void TFont::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}

void TFont::SetStyle(TFontStyles s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}

void TFont::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TFont*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning an equal font, or the font to itself, reports nothing. Otherwise the four fields
    // are copied directly, so that listeners hear one change and not up to four.
    if (name_ == other->name_ && height_ == other->height_ && color_ == other->color_ && style_ == other->style_)
        return;
    name_ = other->name_;
    height_ = other->height_;
    color_ = other->color_;
    style_ = other->style_;
    Changed();
}

TCanvas::TCanvas(std::function<win::DC()> dcSource) : source_(std::move(dcSource)) {}

win::DC TCanvas::GetHandle() const { return source_ ? source_() : win::DC{}; }

void TCanvas::MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }

void TCanvas::LineTo(int x, int y) {
    win::Line(GetHandle(), penPos_, TPoint{x, y}, pen_.ToWin());
    penPos_ = TPoint{x, y};
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    win::Rectangle(GetHandle(), TRect{x1, y1, x2, y2}, pen_.ToWin(), brush_.ToWin());
}

void TCanvas::FillRect(const TRect& r) {
    if (brush_.GetStyle() == bsClear) return;
    win::FillRect(GetHandle(), r, ColorToRGB(brush_.GetColor()));
}

void TCanvas::FrameRect(const TRect& r) {
    // The outline takes the brush's colour, not the pen's, and the brush's style is not consulted.
    win::Rectangle(GetHandle(), r, win::Pen{ColorToRGB(brush_.GetColor())}, win::Brush{0, win::BrushStyle::Clear});
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor transparent) {
    // Empty is also true for a null handle, so this test is what allows the dereference below.
    if (bitmap.Empty()) return;
    win::TransparentCopy(GetHandle(), dest, *bitmap.GetHandle(), source, ColorToRGB(transparent),
                         ColorToRGB(brush_.GetColor()));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // Source and destination have the same size, so nothing is scaled: a 16 x 16 bitmap at (5, 7)
    // fills 5, 7 to 21, 23.
    win::StretchCopy(GetHandle(), TRect{x, y, x + w, y + h}, *bitmap.GetHandle(), TRect{0, 0, w, h});
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    win::StretchCopy(GetHandle(), dest, *bitmap.GetHandle(), TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
}

TColor TCanvas::GetPixel(int x, int y) const {
    const win::COLORREF c = win::GetPixel(GetHandle(), x, y);
    return c == 0xFFFFFFFF ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) { win::SetPixel(GetHandle(), x, y, ColorToRGB(c)); }

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const win::SIZE size = win::MeasureText(text, font_.ToWin());
    const TRect extent{x, y, x + size.cx, y + size.cy};
    const win::DC dc = GetHandle();
    // The fill must come before the text or it would cover it. A canvas starts with a solid white
    // brush, so text gets a white box until the style is set to bsClear, and setting a brush
    // colour makes it solid again.
    if (brush_.GetStyle() == bsSolid) win::FillRect(dc, extent, ColorToRGB(brush_.GetColor()));
    win::DrawText(dc, text, extent, win::DT_LEFT | win::DT_TOP | win::DT_NOCLIP, ColorToRGB(font_.GetColor()),
                  font_.ToWin());
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    // Both the fill and the text go through the clipped context, so (x, y) may lie outside the
    // rectangle, as with scrolled text, and only the part inside shows.
    const win::DC dc = GetHandle().Clipped(r);
    if (brush_.GetStyle() == bsSolid) win::FillRect(dc, r, ColorToRGB(brush_.GetColor()));
    const win::SIZE size = win::MeasureText(text, font_.ToWin());
    win::DrawText(dc, text, TRect{x, y, x + size.cx, y + size.cy}, win::DT_LEFT | win::DT_TOP | win::DT_NOCLIP,
                  ColorToRGB(font_.GetColor()), font_.ToWin());
}

void TCanvas::TextRect(const TRect& r, const std::string& text, win::UINT format) {
    win::DrawText(GetHandle(), text, r, format, ColorToRGB(font_.GetColor()), font_.ToWin());
}

int TCanvas::TextWidth(const std::string& text) const { return win::MeasureText(text, font_.ToWin()).cx; }

int TCanvas::TextHeight(const std::string& text) const { return win::MeasureText(text, font_.ToWin()).cy; }

TBitmap::TBitmap() {
    // The handle is read at each drawing call, so the canvas follows SetHandle, SetSize and Assign
    // to whatever surface is current.
    canvas_.SetSource([this] { return win::DC::ForBitmap(handle_); });
}

// Shares the surface with other holders of the handle: drawing through one bitmap shows in the
// others. Assign makes a separate copy instead.
void TBitmap::SetHandle(win::HBITMAP handle) { handle_ = std::move(handle); }

void TBitmap::SetSize(int width, int height) {
    // A zero or negative dimension drops the surface and leaves the bitmap empty.
    if (width <= 0 || height <= 0) {
        handle_.reset();
        return;
    }
    if (!handle_) {
        handle_ = std::make_shared<win::Surface>(width, height, win::PixelFromColor(0xFFFFFF));
    } else {
        // Resizes the surface in place, so other holders of the same handle see the new size too.
        handle_->Resize(width, height, win::PixelFromColor(0xFFFFFF));
    }
}

void TBitmap::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TBitmap*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    handle_ = other->handle_ ? std::make_shared<win::Surface>(*other->handle_) : nullptr;
}

// Each line leaves out its end pixel and the next one starts there, so every corner is drawn once.
// For 0, 0, 10, 10 the light lines take the left column from y = 9 and the top row up to x = 8;
// the dark ones take the right column from y = 0 and the bottom row down to x = 1. The rectangle
// becomes 1, 1, 9, 9. The pen keeps the width of 1 and the dark colour afterwards.
void Frame3D(TCanvas& c, TRect& r, TColor light, TColor dark) {
    c.Pen().SetWidth(1);
    c.Pen().SetColor(light);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen().SetColor(dark);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

}  // namespace vcl
