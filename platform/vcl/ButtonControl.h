// TButtonControl: the state and input that push buttons and check boxes
// share. A left press takes the focus and holds the button down while the
// pointer stays on it; the release on it clicks. Space does the same from
// the keyboard, and so does the caption's accelerator letter (Accel.h).
// Descendants paint from Down() and decide what a click does (Click).
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

class TButtonControl : public TCustomControl {
public:
    explicit TButtonControl(TComponent* owner);
    std::string ClassName() const override { return "TButtonControl"; }

    // Pressed in: held by the pointer (over the button) or by Space.
    bool Down() const { return (pointerHeld_ && pointerInside_) || spaceHeld_; }

    // Disabling lets go of a press without a click.
    void SetEnabled(bool enabled) override;

protected:
    void Dispatch(TMessage& message) override;
    // The caption's accelerator was typed: the focus comes here and the
    // control clicks.
    virtual void AccelPressed();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyUp(win::WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

    // The caption (its accelerator underlined), engraved when the control
    // is disabled.
    void DrawCaption(TCanvas& c, const TRect& r, win::UINT format);

private:
    void Release();

    bool pointerHeld_ = false;
    bool pointerInside_ = false;
    bool spaceHeld_ = false;
};

}  // namespace vcl
