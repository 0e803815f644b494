// TButtonControl: pressing with the pointer and with Space.
#include "platform/vcl/ButtonControl.h"

#include "platform/vcl/Accel.h"
#include "platform/vcl/Forms.h"

namespace vcl {

// Turns the pointer, Space and the accelerator into calls of Click. Three flags hold the state of
// a press, and Down() combines them for painting. A press sets its flag and repaints at once; the
// matching release clears it before Click runs. Release() ends a press without a click when the
// focus goes or the control is disabled.
TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
    // Clicks are told here, from the press and release on the button; a
    // quick second press is a second click.
    ControlStyle().Exclude(csClickEvents);
    // Without this style CreateWnd does not ask for double-click messages. Leaving out
    // csClickEvents keeps HandleMouse from adding a second Click to the one from MouseUp.
    ControlStyle().Exclude(csDoubleClicks);
    SetTabStop(true);
}

void TButtonControl::Dispatch(TMessage& m) {
    if (m.Msg != CM_DIALOGCHAR) {
        TCustomControl::Dispatch(m);
        return;
    }
    m.Result = 0;
    // Result stays 0 here, so OfferDialogChar tries the next control.
    if (!CanFocus() || !IsAccel(static_cast<win::WORD>(m.WParam), GetCaption())) return;
    m.Result = 1;
    AccelPressed();
}

void TButtonControl::AccelPressed() {
    if (!Focused()) SetFocus();
    Click();
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        pointerHeld_ = true;
        pointerInside_ = true;
        // With the capture, moves and the release outside the button still arrive here.
        SetMouseCapture(true);
        Repaint();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y) {
    if (pointerHeld_) {
        const bool inside = x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
        if (inside != pointerInside_) {
            pointerInside_ = inside;
            Repaint();
        }
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Worked out before the flag is cleared below. With a width of 75, x from 0 to 74 counts as
    // inside.
    const bool click = button == mbLeft && pointerHeld_ && x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
    if (button == mbLeft && pointerHeld_) {
        pointerHeld_ = false;
        SetMouseCapture(false);
        Repaint();
    }
    TCustomControl::MouseUp(button, shift, x, y);
    if (click) Click();
}

void TButtonControl::KeyDown(win::WORD& key, TShiftState shift) {
    // The handler goes first: if it sets key to 0, no press starts.
    TCustomControl::KeyDown(key, shift);
    if (key == win::VK_SPACE) {
        key = 0;
        if (!spaceHeld_) {
            spaceHeld_ = true;
            Repaint();
        }
    }
}

void TButtonControl::KeyUp(win::WORD& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    // A Space pressed elsewhere, or already let go by Release, does not click.
    if (key == win::VK_SPACE && spaceHeld_) {
        key = 0;
        spaceHeld_ = false;
        Repaint();
        Click();
    }
}

void TButtonControl::Release() {
    if (!pointerHeld_ && !spaceHeld_) return;
    if (pointerHeld_) SetMouseCapture(false);
    pointerHeld_ = spaceHeld_ = false;
    Invalidate();
}

void TButtonControl::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TButtonControl::DoExit() {
    // Losing the focus lets go without a click.
    Release();
    // Release returns early when nothing was held, but the focus rectangle must go all the same.
    Invalidate();
    TCustomControl::DoExit();
}

void TButtonControl::SetEnabled(bool enabled) {
    if (!enabled) Release();
    TCustomControl::SetEnabled(enabled);
}

void TButtonControl::DrawCaption(TCanvas& c, const TRect& r, win::UINT format) {
    if (GetEnabled()) {
        c.Font().SetColor(clBtnText);
        DrawAccelText(c, r, GetCaption(), format);
        return;
    }
    DrawDisabledAccelText(c, r, GetCaption(), format);
}

}  // namespace vcl
