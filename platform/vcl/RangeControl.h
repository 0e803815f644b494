// TCustomRangeControl: the model and input of a control that picks a
// whole number from a range (the track bar, the scroll bar): Min, Max and
// Position kept in order, steps of a line and of a page, OnChange on
// every change of Position (from code or the user, never while loading),
// arrows, PageUp/PageDown, Home/End and the wheel turned into steps, and
// a step that repeats while the pointer holds it. Descendants draw and
// map pixels to values.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

class TCustomRangeControl : public TCustomControl {
public:
    explicit TCustomRangeControl(TComponent* owner);
    std::string ClassName() const override { return "TCustomRangeControl"; }

    int GetMin() const { return min_; }
    // A Min above Max moves Max up to it (and the other way round).
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    // Clamped to [Min, MaxPosition()].
    void SetPosition(int v);
    // The highest position (Max unless a page of the range is shown).
    virtual int MaxPosition() const { return max_; }

    TNotifyEvent OnChange;

protected:
    void Dispatch(TMessage& message) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;
    // Fires OnChange.
    virtual void Change();
    // After the range changed (Min, Max or what MaxPosition depends on).
    void RangeChanged();

    // Moves by `delta` now and again while the pointer is held, first
    // after a pause, as long as HoldContinues(delta) says so.
    void HoldStep(int delta);
    void EndHold();
    virtual bool HoldContinues(int /*delta*/) { return true; }

    int lineStep_ = 1;  // arrows, wheel notch
    int pageStep_ = 1;  // PageUp/PageDown, a press on the track

private:
    void WMTimer(TMessage& m);

    int min_ = 0, max_ = 10, position_ = 0;
    int holdDelta_ = 0;
};

}  // namespace vcl
