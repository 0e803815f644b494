// Pens, brushes, the canvas and bitmaps.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Object.h"
#include "platform/vcl/Types.h"
#include "platform/win/Gdi.h"

namespace vcl {

class TBitmap;

enum class TPenStyle : std::uint8_t { psSolid, psClear };
using enum TPenStyle;
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };
using enum TBrushStyle;

class TPen : public TPersistent {
public:
    std::string ClassName() const override { return "TPen"; }
    TColor GetColor() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    int GetWidth() const { return width_; }
    void SetWidth(int w) { width_ = w < 1 ? 1 : w; }
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle s) { style_ = s; }
    win::Pen ToWin() const;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

class TBrush : public TPersistent {
public:
    std::string ClassName() const override { return "TBrush"; }
    TColor GetColor() const { return color_; }
    void SetColor(TColor c) {
        color_ = c;
        style_ = bsSolid;
    }
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle s) { style_ = s; }
    win::Brush ToWin() const;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Draws through a device context that it asks for at every operation, so
// drawing lands on the surface at once, inside or outside painting.
class TCanvas : public TPersistent {
public:
    // `dcSource` gives the device context to draw into (a window's, a
    // bitmap's); an invalid DC draws nothing.
    explicit TCanvas(std::function<win::DC()> dcSource = {});
    std::string ClassName() const override { return "TCanvas"; }

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    win::DC GetHandle() const;
    void SetSource(std::function<win::DC()> dcSource) { source_ = std::move(dcSource); }

    TPoint GetPenPos() const { return penPos_; }
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), not drawing (x, y); the pen
    // position moves there.
    void LineTo(int x, int y);
    // Outline with the pen, fill with the brush (unless clear).
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    // Fills with the brush, no outline.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    // Copies `source` of `bitmap` to `dest`; pixels of `transparent` colour
    // come out in the brush colour.
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor transparent);
    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);

private:
    std::function<win::DC()> source_;
    TPen pen_;
    TBrush brush_;
    TPoint penPos_{};
};

// A bitmap: a handle to a surface, with its own canvas. An empty bitmap
// (no handle) has size 0 x 0 and draws nothing.
class TBitmap : public TPersistent {
public:
    TBitmap();
    std::string ClassName() const override { return "TBitmap"; }

    const win::HBITMAP& GetHandle() const { return handle_; }
    void SetHandle(win::HBITMAP handle);
    int GetWidth() const { return handle_ ? handle_->Width() : 0; }
    int GetHeight() const { return handle_ ? handle_->Height() : 0; }
    // Creates or resizes the surface.
    void SetSize(int width, int height);
    bool Empty() const { return !handle_ || handle_->Empty(); }
    TCanvas& Canvas() { return canvas_; }
    void Assign(const TPersistent& source) override;

private:
    win::HBITMAP handle_;
    TCanvas canvas_;
};

}  // namespace vcl
