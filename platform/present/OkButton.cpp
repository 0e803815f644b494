// The message box's OK button.
#include "platform/present/OkButton.h"

#include "platform/win/Rect.h"
#include "platform/win/Text.h"

namespace present {

using namespace vcl;

// Draws a push button and tracks its press. MouseDown and MouseUp switch pressed_ and repaint, and
// Paint reads it to choose the raised or sunken look. Keys go straight to Click without touching
// pressed_, so they show no sunken state.
TOkButton::TOkButton(TComponent* owner) : TCustomControl(owner) {
    SetCaption("OK");
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TOkButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    // Outer black line (the default button), then the 3-D edge, sunken
    // while pressed.
    c.Brush().SetStyle(bsClear);
    c.Pen().SetColor(clWindowFrame);
    c.Rectangle(r);
    vcl::InflateRect(&r, -1, -1);
    if (pressed_) {
        Frame3D(c, r, clBtnShadow, clBtnHighlight);
    } else {
        Frame3D(c, r, clBtnHighlight, clBtnShadow);
    }
    // Starts again from the full client area, because r has been shrunk for the edge. The
    // one-pixel shift moves the caption along with the sunken face.
    TRect text = ClientRect();
    if (pressed_) vcl::OffsetRect(&text, 1, 1);
    c.Font().SetColor(clBtnText);
    c.TextRect(text, GetCaption(), win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    if (Focused()) {
        TRect focus = ClientRect();
        vcl::InflateRect(&focus, -4, -4);
        win::DrawFocusRect(c.GetHandle(), focus);
    }
}

void TOkButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        pressed_ = true;
        // Capture brings the release here even when the pointer has left the button; otherwise
        // pressed_ could stay set.
        SetMouseCapture(true);
        Repaint();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TOkButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // A release without a press that began here leaves the capture and the look alone.
    if (button == mbLeft && pressed_) {
        pressed_ = false;
        SetMouseCapture(false);
        Repaint();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TOkButton::KeyDown(win::WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == win::VK_RETURN || key == win::VK_SPACE || key == win::VK_ESCAPE) {
        // Cleared before Click, so the caller finds the key used up whatever the handler does.
        key = 0;
        Click();
    }
}

void TOkButton::DoEnter() {
    // The focus rectangle is drawn only while focused, so gaining focus needs a new paint, as
    // losing it does in DoExit.
    Invalidate();
    TCustomControl::DoEnter();
}

void TOkButton::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

}  // namespace present
