// TTrackBar: geometry, painting and the pointer.
#include "platform/vcl/TrackBar.h"

#include <algorithm>

#include "platform/vcl/StdClasses.h"
#include "platform/win/Gdi.h"

namespace vcl {
namespace {

// Along the bar: the channel's ends lie kInset from the control's ends;
// the thumb's centre runs from kInset + 2 to the length - kInset - 3.
constexpr int kInset = 8;
constexpr int kThumbHalf = 5;     // the thumb is 11 pixels along the bar
constexpr int kThumbAcross = 20;  // and 20 across it, from kThumbTop
constexpr int kThumbTop = 2;
constexpr int kChannelTop = 10, kChannelBottom = 14;
constexpr int kTickTop = 24, kTickBottom = 28;

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TCustomRangeControl(owner) {
    // Matches the default of 2 under which PageSize is published, so an untouched bar leaves the
    // property out of a form file.
    pageStep_ = 2;
    SetBounds(0, 0, 150, 45);
}

// A negative value becomes 0, which Paint takes as no ticks at all.
void TTrackBar::SetFrequency(int v) {
    if (v < 0) v = 0;
    if (v == frequency_) return;
    frequency_ = v;
    Invalidate();
}

void TTrackBar::SetLineSize(int v) { lineStep_ = std::max(v, 1); }

// At least 1, so that a press on the channel, which pages by this amount, has a step with a
// direction.
void TTrackBar::SetPageSize(int v) { pageStep_ = std::max(v, 1); }

void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    // A bar of 150 by 45 becomes 45 by 150 when turned. While loading, the size is left alone, or
    // the width and height given by the form file could be swapped.
    if (!HasState(csLoading)) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

// Lets the geometry be worked out once in along/across terms: a0 and a1 run along the bar, c0 and
// c1 across it, and a vertical bar exchanges the axes.
TRect TTrackBar::Oriented(int a0, int c0, int a1, int c1) const {
    return Vertical() ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1};
}

// Scales the position onto the thumb's run and rounds to the nearest pixel. With length 150 and
// range 0 to 10 the run is 10 to 139, and position 5 gives 10 + (645 + 5) / 10 = 75. An empty
// range puts the thumb at the start.
int TTrackBar::PixelOf(int position) const {
    const int first = kInset + 2, last = std::max(first, Length() - kInset - 3);
    const int range = GetMax() - GetMin();
    if (range <= 0) return first;
    // Widened before multiplying, because a large range times the pixel span may not fit an int.
    const long long offset = static_cast<long long>(position - GetMin()) * (last - first);
    return first + static_cast<int>((offset + range / 2) / range);
}

// The inverse of PixelOf, rounded to the nearest position: with length 150 and range 0 to 10,
// pixel 75 gives (650 + 64) / 129 = 5. Pixels beyond either end count as that end, so a drag may
// leave the bar. The early return also avoids dividing by a span of zero on a very short bar.
int TTrackBar::PositionAt(int pixel) const {
    const int first = kInset + 2, last = std::max(first, Length() - kInset - 3);
    const int range = GetMax() - GetMin();
    if (range <= 0 || last == first) return GetMin();
    const int span = last - first;
    const long long scaled = static_cast<long long>(std::clamp(pixel, first, last) - first) * range;
    return GetMin() + static_cast<int>((scaled + span / 2) / span);
}

TRect TTrackBar::ChannelRect() const {
    // The maximum keeps the far end from falling before the near one when the bar is shorter than
    // both insets.
    return Oriented(kInset, kChannelTop, std::max(kInset, Length() - kInset), kChannelBottom);
}

TRect TTrackBar::ThumbRect() const {
    const int centre = PixelOf(GetPosition());
    // Right and bottom edges are exclusive, hence the + 1: a centre at 75 gives 70 to 81, which is
    // 11 pixels.
    return Oriented(centre - kThumbHalf, kThumbTop, centre + kThumbHalf + 1, kThumbTop + kThumbAcross);
}

void TTrackBar::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    // The channel: sunken, the window colour inside.
    TRect channel = ChannelRect();
    Frame3D(c, channel, clBtnShadow, clBtnHighlight);
    c.Brush().SetColor(clWindow);
    c.FillRect(channel);
    // Ticks below (or right of) the channel.
    if (frequency_ > 0) {
        c.Pen().SetColor(clBtnText);
        auto tick = [&](int position) {
            const int p = PixelOf(position);
            const TRect t = Oriented(p, kTickTop, p + 1, kTickBottom);
            c.MoveTo(t.Left, t.Top);
            if (Vertical()) c.LineTo(t.Right, t.Top);
            else c.LineTo(t.Left, t.Bottom);
        };
        // The counter is wider than int so that adding the frequency near the top of the range
        // cannot overflow. Max is left to the call after the loop, so it gets its tick even when
        // the steps miss it: 0 to 10 by 3 marks 0, 3, 6, 9 and 10.
        for (long long v = GetMin(); v < GetMax(); v += frequency_) tick(static_cast<int>(v));
        tick(GetMax());
    }
    // The thumb: raised, pressed in while dragged.
    TRect thumb = ThumbRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(thumb);
    Frame3D(c, thumb, clBtnHighlight, cl3DDkShadow);
    Frame3D(c, thumb, dragging_ ? clBtnShadow : cl3DLight, clBtnShadow);
    if (Focused()) {
        TRect focus = ClientRect();
        InflateRect(&focus, -1, -1);
        win::DrawFocusRect(c.GetHandle(), focus);
    }
}

// A left press does one of three things: on the thumb it starts a drag, elsewhere it moves the
// thumb there and drags it if jumpToClick_ is set, and otherwise it pages toward the press.
void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomRangeControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    const TRect thumb = ThumbRect();
    const int at = Along(x, y);
    if (x >= thumb.Left && x < thumb.Right && y >= thumb.Top && y < thumb.Bottom) {
        dragging_ = true;
        // Remembers where the thumb was gripped: a press at 78 on a thumb centred at 75 keeps 3,
        // which MouseMove subtracts so that the thumb does not jump under the pointer.
        dragOffset_ = at - PixelOf(GetPosition());
        SetMouseCapture(true);
        Invalidate();
        return;
    }
    if (jumpToClick_) {
        // The thumb comes to the press first (one change, not part of a
        // drag), then follows the pointer while the button is held.
        SetPosition(PositionAt(at));
        dragging_ = true;
        dragOffset_ = 0;
        SetMouseCapture(true);
        Invalidate();
        return;
    }
    // Set before HoldStep, since HoldContinues measures against it. It stays at the point of the
    // press even if the pointer moves on.
    holdPixel_ = at;
    HoldStep(at < PixelOf(GetPosition()) ? -pageStep_ : pageStep_);
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y) {
    TCustomRangeControl::MouseMove(shift, x, y);
    if (dragging_) SetPosition(PositionAt(Along(x, y) - dragOffset_));
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && dragging_) {
        dragging_ = false;
        SetMouseCapture(false);
        Invalidate();
    }
    TCustomRangeControl::MouseUp(button, shift, x, y);
}

bool TTrackBar::HoldContinues(int delta) {
    // Paging stops once the thumb has reached the pointer.
    const int centre = PixelOf(GetPosition());
    // With the centre at 75 the thumb covers pixels 70 to 80, so paging forward goes on only for a
    // press at 81 or beyond. Testing by direction also ends the paging when a step carries the
    // thumb past the press, instead of turning it back.
    return delta < 0 ? holdPixel_ < centre - kThumbHalf : holdPixel_ > centre + kThumbHalf;
}

namespace published {

// The names stand in the order of the enumerators, because a name's index is used as its ordinal.
const TEnumInfo TrackBarOrientationInfo{"TTrackBarOrientation", {"trHorizontal", "trVertical"}};

// JumpToClick is not published here, so it is set from code and not through a form file.
void RegisterTrackBar() {
    auto bar = RegisterClass<TTrackBar, TCustomRangeControl>("TTrackBar");
    Align(bar);
    Anchors(bar);
    Constraints(bar);
    Enabled(bar);
    bar.Integer("Frequency", &TTrackBar::GetFrequency, &TTrackBar::SetFrequency, 1)
        .Integer("LineSize", &TTrackBar::GetLineSize, &TTrackBar::SetLineSize, 1)
        // Max before Min, and both before Position, so that a file's
        // values never meet a range they do not fit.
        .Integer("Max", &TTrackBar::GetMax, &TTrackBar::SetMax, 10)
        .Integer("Min", &TTrackBar::GetMin, &TTrackBar::SetMin, 0)
        .Enum<TTrackBarOrientation>("Orientation", TrackBarOrientationInfo, &TTrackBar::GetOrientation,
                                    &TTrackBar::SetOrientation, trHorizontal)
        .Integer("PageSize", &TTrackBar::GetPageSize, &TTrackBar::SetPageSize, 2);
    ParentShowHint(bar);
    PopupMenu(bar);
    bar.Integer("Position", &TTrackBar::GetPosition, &TTrackBar::SetPosition, 0);
    ShowHint(bar);
    TabOrder(bar);
    TabStop(bar, true);
    Visible(bar);
    bar.Event("OnChange", "TNotifyEvent", &TTrackBar::OnChange);
    FocusEvents(bar);
}

}  // namespace published
}  // namespace vcl
