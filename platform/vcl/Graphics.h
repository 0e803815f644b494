// Pens, brushes, fonts, the canvas and bitmaps.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Forward.h"
#include "platform/vcl/Object.h"
#include "platform/vcl/Set.h"
#include "platform/vcl/Types.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

namespace vcl {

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

enum class TFontStyle : std::uint8_t { fsBold };
using enum TFontStyle;
using TFontStyles = Set<TFontStyle, std::uint8_t>;

// The font text is drawn with. Height is the em size in pixels (a
// negative height, as form files store it, means the same size); Size is
// in points at 96 pixels per inch. The name is kept for form files: every
// name draws with the platform's one font family.
class TFont : public TPersistent {
public:
    std::string ClassName() const override { return "TFont"; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    int GetHeight() const { return height_; }
    void SetHeight(int h);
    int GetSize() const;
    void SetSize(int points);
    TColor GetColor() const { return color_; }
    void SetColor(TColor c);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles s);
    void Assign(const TPersistent& source) override;
    win::TextFont ToWin() const { return win::TextFont{height_, style_.Contains(fsBold)}; }

    // After any change of the font (a control's own font repaints and
    // resizes its control through it). Not copied by Assign.
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }

    std::string name_ = "DejaVu Sans";
    int height_ = 13;
    TColor color_ = clWindowText;
    TFontStyles style_;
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
    TFont& Font() { return font_; }
    win::DC GetHandle() const;
    void SetSource(std::function<win::DC()> dcSource) { source_ = std::move(dcSource); }

    TPoint GetPenPos() const { return penPos_; }
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), not drawing (x, y); the pen
    // position moves there.
    void LineTo(int x, int y);
    // Outline with the pen, fill with the brush (unless clear).
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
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

    // Text in the font, its top-left corner at (x, y). With a solid brush
    // the text's extent is filled with the brush first.
    void TextOut(int x, int y, const std::string& text);
    // Like TextOut, clipped to `r`; a solid brush fills all of `r` first.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    // Text placed in `r` by win::DT_ flags, clipped to `r`, brush untouched.
    void TextRect(const TRect& r, const std::string& text, win::UINT format);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

private:
    std::function<win::DC()> source_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_{};
};

// A 3-D frame one pixel wide: `light` on the top and left, `dark` on the
// bottom and right; `r` shrinks by one, ready for the next frame inside.
void Frame3D(TCanvas& c, TRect& r, TColor light, TColor dark);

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
