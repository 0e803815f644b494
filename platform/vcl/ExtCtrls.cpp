// TPanel: its frame, face and caption.
#include "platform/vcl/ExtCtrls.h"

#include "platform/win/Rect.h"

namespace vcl {
namespace {

// Paints a panel from the outside in: border line, outer bevel, border band, inner bevel, face and
// caption, each step starting from the rectangle the one before has shrunk. AdjustedClientRect
// adds up the same widths to place aligned children, so a change to the frame must be made in
// both. Setters that affect the frame go through FrameChanged, which lays the children out again
// and repaints.
void Bevel(TCanvas& c, TRect& r, TBevelCut cut, int width, TColor face) {
    if (cut == bvNone) return;
    for (int i = 0; i < width; ++i) {
        switch (cut) {
            case bvRaised: Frame3D(c, r, clBtnHighlight, clBtnShadow); break;
            case bvLowered: Frame3D(c, r, clBtnShadow, clBtnHighlight); break;
            default: Frame3D(c, r, face, face); break;
        }
    }
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    ControlStyle().Include(csAcceptsControls);
    ControlStyle().Include(csOpaque);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetAlignment(TAlignment a) {
    // The frame keeps its size, so a repaint is enough and the children are not realigned.
    alignment_ = a;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    FrameChanged();
}

void TPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    FrameChanged();
}

void TPanel::SetBevelWidth(int w) {
    // A bevel is switched off with bvNone, not with a width of 0.
    bevelWidth_ = w < 1 ? 1 : w;
    FrameChanged();
}

void TPanel::SetBorderWidth(int w) {
    borderWidth_ = w < 0 ? 0 : w;
    FrameChanged();
}

void TPanel::SetBorderStyle(TBorderStyle s) {
    borderStyle_ = s;
    FrameChanged();
}

void TPanel::FrameChanged() {
    Realign();
    Invalidate();
}

TRect TPanel::AdjustedClientRect() const {
    TRect r = ClientRect();
    // With a single border, border width 2 and both bevels 3 wide, the inset is 1 + 3 + 3 + 2 = 9
    // on each side.
    int inset = borderWidth_;
    if (borderStyle_ == bsSingle) inset += 1;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    vcl::InflateRect(&r, -inset, -inset);
    // A frame wider than the panel would turn the rectangle inside out; it is collapsed to zero
    // size instead.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TPanel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) {
        c.Brush().SetStyle(bsClear);
        c.Pen().SetColor(clWindowFrame);
        c.Rectangle(r);
        vcl::InflateRect(&r, -1, -1);
    }
    Bevel(c, r, bevelOuter_, bevelWidth_, GetColor());
    c.Brush().SetColor(GetColor());
    // Each pass outlines one ring in the face colour and steps in by a pixel, leaving border where
    // the inner bevel begins.
    TRect border = r;
    for (int i = 0; i < borderWidth_; ++i) {
        c.Brush().SetStyle(bsClear);
        c.Pen().SetColor(GetColor());
        c.Rectangle(border);
        vcl::InflateRect(&border, -1, -1);
    }
    Bevel(c, border, bevelInner_, bevelWidth_, GetColor());
    c.Brush().SetColor(GetColor());
    c.FillRect(border);
    if (GetCaption().empty()) return;
    // The caption sits on the face inside the frame, one line, centred
    // vertically; the canvas font gives its size and colour.
    win::UINT horizontal = win::DT_CENTER;
    if (alignment_ == taLeftJustify) horizontal = win::DT_LEFT;
    else if (alignment_ == taRightJustify) horizontal = win::DT_RIGHT;
    c.TextRect(border, GetCaption(), horizontal | win::DT_VCENTER | win::DT_SINGLELINE);
}

}  // namespace vcl
