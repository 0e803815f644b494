// TCheckBox: toggling and painting.
#include "platform/vcl/CheckBox.h"

#include <algorithm>

#include "platform/vcl/Accel.h"
#include "platform/vcl/StdClasses.h"
#include "platform/win/Text.h"

namespace vcl {
namespace {

constexpr int kBox = 13;         // the box is 13 pixels square
constexpr int kCaptionGap = 4;   // between the box and the caption

}  // namespace

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Invalidate();
    if (!HasState(csLoading)) TButtonControl::Click();
}

// A click toggles; the change of Checked fires OnClick.
void TCheckBox::Click() { SetChecked(!checked_); }

TRect TCheckBox::BoxRect() const {
    const int top = (GetHeight() - kBox) / 2;
    return TRect{0, top, kBox, top + kBox};
}

void TCheckBox::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    // The box: sunken twice, the window colour inside (the face while
    // pressed or disabled), a tick when checked.
    TRect box = BoxRect();
    Frame3D(c, box, clBtnShadow, clBtnHighlight);
    Frame3D(c, box, cl3DDkShadow, cl3DLight);
    c.Brush().SetColor(Down() || !GetEnabled() ? clBtnFace : clWindow);
    c.FillRect(box);
    if (checked_) {
        // A tick of three-pixel strokes: down to the right, then up.
        c.Pen().SetColor(GetEnabled() ? clWindowText : clBtnShadow);
        const int x = box.Left + 1, y = box.Top + 3;
        for (int i = 0; i < 3; ++i) {
            c.MoveTo(x, y + i + 1);
            c.LineTo(x + 2, y + i + 3);
            c.LineTo(x + 7, y + i - 2);
        }
    }
    if (GetCaption().empty()) return;
    const int textLeft = kBox + kCaptionGap;
    const int width = c.TextWidth(AccelDisplayText(GetCaption()));
    const TRect text{textLeft, 0, std::min(GetWidth(), textLeft + width + 2), GetHeight()};
    DrawCaption(c, text, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
    if (Focused()) {
        const int h = c.TextHeight(AccelDisplayText(GetCaption()));
        const TRect focus{text.Left - 1, std::max(0, (GetHeight() - h) / 2 - 1), text.Right,
                          std::min(GetHeight(), (GetHeight() + h) / 2 + 1)};
        win::DrawFocusRect(c.GetHandle(), focus);
    }
}

namespace published {

void RegisterCheckBox() {
    auto b = RegisterClass<TCheckBox, TButtonControl>("TCheckBox");
    Align(b);
    Anchors(b);
    Caption(b);
    b.Boolean("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked, false);
    Color(b);
    Constraints(b);
    Enabled(b);
    ParentShowHint(b);
    PopupMenu(b);
    ShowHint(b);
    TabOrder(b);
    TabStop(b, true);
    Visible(b);
    b.Event("OnClick", "TNotifyEvent", &TControl::OnClick);
    FocusEvents(b);
}

}  // namespace published
}  // namespace vcl
