// TScrollBar: parts, painting and the pointer.
#include "platform/vcl/ScrollBar.h"

#include <algorithm>

#include "platform/vcl/StdClasses.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Draws a scroll bar and turns pointer input into changes of Position. ThumbSpan works out the
// thumb from the range, PartRect cuts the bar into rectangles around it, and both PartAt and Paint
// use those rectangles, so what is seen and what is hit agree. A left press records the part under
// the pointer in held_; that field then selects the pressed look, lets MouseMove drag the thumb
// and tells the repeating step when to stop, until MouseUp resets it.
constexpr int kMinThumb = 8;

void Raised(TCanvas& c, TRect r, bool pressed) {
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    if (pressed) {
        Frame3D(c, r, clBtnShadow, clBtnShadow);
    } else {
        Frame3D(c, r, cl3DLight, cl3DDkShadow);
        Frame3D(c, r, clBtnHighlight, clBtnShadow);
    }
}

// A solid triangle pointing along `dx`, `dy` (one of them is 0), centred
// in `r`.
void Arrow(TCanvas& c, const TRect& r, int dx, int dy, TColor color, bool pressed) {
    // For a 17 by 17 button size is 4, so the rows are 1, 3, 5 and 7 pixels wide; tip is 2, which
    // puts them at offsets 2, 1, 0 and -1 from the centre.
    const int size = std::max(2, std::min(r.Width(), r.Height()) / 4);
    const int cx = (r.Left + r.Right) / 2 + (pressed ? 1 : 0), cy = (r.Top + r.Bottom) / 2 + (pressed ? 1 : 0);
    c.Pen().SetColor(color);
    for (int i = 0; i < size; ++i) {
        // Row i from the tip, 2i+1 pixels wide.
        const int tip = size / 2;
        if (dx != 0) {
            const int x = cx + dx * (tip - i);
            c.MoveTo(x, cy - i);
            // LineTo leaves out its end pixel, hence the + 1.
            c.LineTo(x, cy + i + 1);
        } else {
            const int y = cy + dy * (tip - i);
            c.MoveTo(cx - i, y);
            c.LineTo(cx + i + 1, y);
        }
    }
}

}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TCustomRangeControl(owner) {
    SetMax(100);
    SetBounds(0, 0, 121, win::GetSystemMetrics(win::SM_CYHSCROLL));
}

void TScrollBar::SetKind(TScrollBarKind k) {
    if (k == kind_) return;
    kind_ = k;
    // While loading, Width and Height come from the form file as stored for the final direction,
    // so they are not swapped again.
    if (!HasState(csLoading)) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

void TScrollBar::SetSmallChange(int v) { lineStep_ = std::max(v, 1); }

void TScrollBar::SetLargeChange(int v) { pageStep_ = std::max(v, 1); }

void TScrollBar::SetPageSize(int v) {
    v = std::max(v, 0);
    if (v == pageSize_) return;
    pageSize_ = v;
    // MaxPosition depends on pageSize_, so the new size must be in place before the base class is
    // told.
    RangeChanged();
}

// With Max 100 and PageSize 10 the last position is 91, where rows 91 to 100 show. PageSize 0 and
// 1 both give Max, and a page larger than the range gives Min.
int TScrollBar::MaxPosition() const { return std::max(GetMin(), GetMax() - std::max(pageSize_ - 1, 0)); }

bool TScrollBar::Scrollable() const { return GetEnabled() && MaxPosition() > GetMin(); }

TRect TScrollBar::Oriented(int a0, int a1) const {
    return Vertical() ? TRect{0, a0, Across(), a1} : TRect{a0, 0, a1, Across()};
}

// The buttons are square until the bar is too short: 20 long and 17 across gives two of 10 and no
// track.
int TScrollBar::ArrowLength() const { return std::min(Across(), Length() / 2); }

// Take a bar 121 by 17 with Min 0, Max 99, PageSize 20 and Position 40: arrow is 17 and track 87,
// len is 87 * 20 / 100 = 17, MaxPosition is 80, and the start is 17 + 40 * 70 / 80 = 52. Without a
// PageSize the thumb is as long as the bar is thick.
void TScrollBar::ThumbSpan(int* start, int* length) const {
    const int arrow = ArrowLength(), track = Length() - 2 * arrow;
    *start = arrow;
    *length = 0;
    // Past this test range cannot be 0, which the division below needs, and std::clamp gets a
    // lower bound no greater than its upper one.
    if (!Scrollable() || track < kMinThumb) return;
    int len = Across();
    if (pageSize_ > 0) {
        const long long whole = static_cast<long long>(GetMax()) - GetMin() + 1;
        len = static_cast<int>(std::min<long long>(track, track * static_cast<long long>(pageSize_) / whole));
    }
    len = std::clamp(len, kMinThumb, track);
    const int range = MaxPosition() - GetMin();
    *start = arrow + static_cast<int>(static_cast<long long>(GetPosition() - GetMin()) * (track - len) / range);
    *length = len;
}

TRect TScrollBar::PartRect(Part p) const {
    const int arrow = ArrowLength(), length = Length();
    int start, len;
    ThumbSpan(&start, &len);
    switch (p) {
        case Part::LineUp: return Oriented(0, arrow);
        case Part::LineDown: return Oriented(length - arrow, length);
        case Part::Thumb: return len ? Oriented(start, start + len) : TRect{};
        case Part::PageUp: return len ? Oriented(arrow, start) : TRect{};
        case Part::PageDown: return len ? Oriented(start + len, length - arrow) : TRect{};
        case Part::None: break;
    }
    return TRect{};
}

// Right and bottom edges are excluded, so touching parts share no pixel and an empty rectangle is
// never hit.
TScrollBar::Part TScrollBar::PartAt(int x, int y) const {
    for (Part p : {Part::LineUp, Part::LineDown, Part::Thumb, Part::PageUp, Part::PageDown}) {
        const TRect r = PartRect(p);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return p;
    }
    return Part::None;
}

void TScrollBar::Paint() {
    TCanvas& c = Canvas();
    // The track: a fine checker of the light and face colours.
    const TRect all = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(all);
    const win::DC dc = c.GetHandle();
    const win::COLORREF light = ColorToRGB(clBtnHighlight);
    for (int y = all.Top; y < all.Bottom; ++y)
        for (int x = all.Left + (y & 1); x < all.Right; x += 2) win::SetPixel(dc, x, y, light);
    const TColor glyph = Scrollable() ? clBtnText : clGrayText;
    const TRect up = PartRect(Part::LineUp), down = PartRect(Part::LineDown);
    Raised(c, up, held_ == Part::LineUp);
    Raised(c, down, held_ == Part::LineDown);
    Arrow(c, up, Vertical() ? 0 : -1, Vertical() ? -1 : 0, glyph, held_ == Part::LineUp);
    Arrow(c, down, Vertical() ? 0 : 1, Vertical() ? 1 : 0, glyph, held_ == Part::LineDown);
    // A held track part darkens.
    if (held_ == Part::PageUp || held_ == Part::PageDown) {
        c.Brush().SetColor(cl3DDkShadow);
        c.FillRect(PartRect(held_));
    }
    const TRect thumb = PartRect(Part::Thumb);
    if (thumb.Width() > 0) Raised(c, thumb, false);
    if (Focused() && thumb.Width() > 0) {
        TRect focus = thumb;
        InflateRect(&focus, -3, -3);
        win::DrawFocusRect(dc, focus);
    }
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomRangeControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // A bar that is part of another control (a list's) leaves the focus
    // where it is.
    if (GetTabStop() && CanFocus() && !Focused()) SetFocus();
    // Both fields are set before HoldStep, because HoldContinues reads them.
    held_ = PartAt(x, y);
    holdPoint_ = TPoint{x, y};
    // Capture keeps moves and the release coming when the pointer leaves the bar.
    SetMouseCapture(true);
    switch (held_) {
        case Part::LineUp: HoldStep(-lineStep_); break;
        case Part::LineDown: HoldStep(lineStep_); break;
        case Part::PageUp: HoldStep(-pageStep_); break;
        case Part::PageDown: HoldStep(pageStep_); break;
        case Part::Thumb: {
            int start, len;
            ThumbSpan(&start, &len);
            // A press at 60 on a thumb that starts at 52 gives 8. MouseMove subtracts it, so the
            // thumb does not jump to the pointer.
            grip_ = (Vertical() ? y : x) - start;
            break;
        }
        case Part::None: break;
    }
    Invalidate();
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
    TCustomRangeControl::MouseMove(shift, x, y);
    if (held_ == Part::PageUp || held_ == Part::PageDown) holdPoint_ = TPoint{x, y};
    if (held_ != Part::Thumb) return;
    int start, len;
    ThumbSpan(&start, &len);
    const int free = Length() - 2 * ArrowLength() - len;
    if (free <= 0) return;
    const int at = (Vertical() ? y : x) - grip_ - ArrowLength();
    const long long range = MaxPosition() - GetMin();
    const long long scaled = static_cast<long long>(std::clamp(at, 0, free)) * range;
    // Adding free / 2 rounds to the nearest position: with free 70 and range 80, at 35 gives (2800
    // + 35) / 70 = 40.
    SetPosition(GetMin() + static_cast<int>((scaled + free / 2) / free));
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && held_ != Part::None) {
        held_ = Part::None;
        SetMouseCapture(false);
        Invalidate();
    }
    TCustomRangeControl::MouseUp(button, shift, x, y);
}

bool TScrollBar::HoldContinues(int) {
    // An arrow repeats while held; a track part until the thumb passes
    // under the pointer.
    if (held_ == Part::LineUp || held_ == Part::LineDown) return true;
    if (held_ != Part::PageUp && held_ != Part::PageDown) return false;
    // The answer can change while the pointer rests, since each step moves the thumb. If a page
    // carries the thumb beyond the pointer, PartAt reports the opposite track part, so the bar
    // stops instead of stepping back and forth.
    return PartAt(holdPoint_.x, holdPoint_.y) == held_;
}

namespace published {

const TEnumInfo ScrollBarKindInfo{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};

void RegisterScrollBar() {
    // The defaults given here equal what the constructor and the fields start with (Max 100, both
    // steps 1, PageSize 0). Change them together, or a value left out of a file as the default
    // would load as something else.
    auto bar = RegisterClass<TScrollBar, TCustomRangeControl>("TScrollBar");
    Align(bar);
    Anchors(bar);
    Constraints(bar);
    Enabled(bar);
    bar.Enum<TScrollBarKind>("Kind", ScrollBarKindInfo, &TScrollBar::GetKind, &TScrollBar::SetKind, sbHorizontal)
        .Integer("LargeChange", &TScrollBar::GetLargeChange, &TScrollBar::SetLargeChange, 1)
        // Max, Min and PageSize before Position, so that a file's values
        // never meet a range they do not fit.
        .Integer("Max", &TScrollBar::GetMax, &TScrollBar::SetMax, 100)
        .Integer("Min", &TScrollBar::GetMin, &TScrollBar::SetMin, 0)
        .Integer("PageSize", &TScrollBar::GetPageSize, &TScrollBar::SetPageSize, 0);
    ParentShowHint(bar);
    PopupMenu(bar);
    bar.Integer("Position", &TScrollBar::GetPosition, &TScrollBar::SetPosition, 0);
    ShowHint(bar);
    bar.Integer("SmallChange", &TScrollBar::GetSmallChange, &TScrollBar::SetSmallChange, 1);
    TabOrder(bar);
    TabStop(bar, true);
    Visible(bar);
    bar.Event("OnChange", "TNotifyEvent", &TScrollBar::OnChange);
    FocusEvents(bar);
}

}  // namespace published
}  // namespace vcl
