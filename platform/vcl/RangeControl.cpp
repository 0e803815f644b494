// TCustomRangeControl: range, steps and the keys, wheel and held pointer.
#include "platform/vcl/RangeControl.h"

#include <algorithm>

#include "platform/win/Window.h"

namespace vcl {
namespace {

constexpr win::UINT_PTR kHoldTimer = 1;
// A held pointer waits 400 ms before the first repeat, then steps every 80 ms.
constexpr win::UINT kFirstRepeatMs = 400;
constexpr win::UINT kRepeatMs = 80;

}  // namespace

TCustomRangeControl::TCustomRangeControl(TComponent* owner) : TCustomControl(owner) {
    ControlStyle().Exclude(csDoubleClicks);  // a quick second press is one more step
    SetTabStop(true);
}

void TCustomRangeControl::SetMin(int v) {
    if (v == min_) return;
    min_ = v;
    // The bound just set wins and pushes the other along: with 0 to 100, SetMin(150) gives 150 to
    // 150.
    if (max_ < min_) max_ = min_;
    RangeChanged();
}

void TCustomRangeControl::SetMax(int v) {
    if (v == max_) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    RangeChanged();
}

void TCustomRangeControl::RangeChanged() {
    Invalidate();
    // Not a no-op: setting the same position again clamps it to the new range, and Change runs
    // only if that moves it.
    SetPosition(position_);
}

void TCustomRangeControl::SetPosition(int v) {
    // std::clamp needs a lower bound not above the upper one. If MaxPosition() falls below min_,
    // the upper bound becomes min_ and the position goes there.
    v = std::clamp(v, min_, std::max(min_, MaxPosition()));
    if (v == position_) return;
    position_ = v;
    Invalidate();
    // A position set while the component is loading does not fire OnChange.
    if (!HasState(csLoading)) Change();
}

void TCustomRangeControl::Change() {
    if (OnChange) OnChange(this);
}

void TCustomRangeControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        // Claims the arrow keys, which dialog navigation would otherwise use to move the focus.
        case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTARROWS; break;
        case win::WM_TIMER: WMTimer(m); break;
        default: TCustomControl::Dispatch(m); break;
    }
}

void TCustomRangeControl::KeyDown(win::WORD& key, TShiftState shift) {
    // The inherited handling comes first; if it sets the key to 0, the switch falls to default and
    // nothing moves.
    TCustomControl::KeyDown(key, shift);
    switch (key) {
        case win::VK_LEFT:
        case win::VK_UP: SetPosition(position_ - lineStep_); break;
        case win::VK_RIGHT:
        case win::VK_DOWN: SetPosition(position_ + lineStep_); break;
        case win::VK_PRIOR: SetPosition(position_ - pageStep_); break;
        case win::VK_NEXT: SetPosition(position_ + pageStep_); break;
        case win::VK_HOME: SetPosition(min_); break;
        case win::VK_END: SetPosition(MaxPosition()); break;
        default: return;
    }
    // Marks the key as handled, even when the position was already at its limit.
    key = 0;
}

bool TCustomRangeControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // A notch away from the user goes toward Min, as the up arrow does.
    const int notches = wheelDelta / win::WHEEL_DELTA;
    // The division truncates: a delta of 240 is two notches, while 60 gives 0 and is reported as
    // not handled.
    if (notches == 0) return false;
    SetPosition(position_ - notches * lineStep_);
    return true;
}

// Takes the first step at once and starts the timer for the rest. `delta` must not be 0, which
// stands for no hold.
void TCustomRangeControl::HoldStep(int delta) {
    holdDelta_ = delta;
    SetPosition(position_ + delta);
    win::SetTimer(GetHandle(), kHoldTimer, kFirstRepeatMs);
}

void TCustomRangeControl::EndHold() {
    if (holdDelta_ == 0) return;
    holdDelta_ = 0;
    // The timer belongs to the window, so without a handle there is none to stop.
    if (HandleAllocated()) win::KillTimer(GetHandle(), kHoldTimer);
}

void TCustomRangeControl::WMTimer(TMessage& m) {
    m.Result = 0;
    if (m.WParam != kHoldTimer) return;
    // HoldContinues is asked before each repeat, so the hold can end while the button is still
    // down.
    if (holdDelta_ == 0 || !HoldContinues(holdDelta_)) {
        EndHold();
        return;
    }
    SetPosition(position_ + holdDelta_);
    // Setting a timer with the same id replaces it, which turns the first 400 ms wait into the 80
    // ms repeat.
    win::SetTimer(GetHandle(), kHoldTimer, kRepeatMs);
}

void TCustomRangeControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) EndHold();
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomRangeControl::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomRangeControl::DoExit() {
    // Ends the hold with the focus; otherwise the timer could go on stepping a control the user
    // has left.
    EndHold();
    Invalidate();
    TCustomControl::DoExit();
}

}  // namespace vcl
