// TButton: dialog keys, modal result and painting.
#include "platform/vcl/Button.h"

#include "platform/vcl/StdClasses.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Decides which button Enter or Escape clicks, and paints it. Active() answers the Enter question
// for both the dialog key handling and Paint, so the black frame and the key follow the same rule.
// Its answer depends on the focus, so a button that gains or loses the focus walks the form's
// control tree and invalidates the default buttons found there. Click hands the modal result to
// the form before the inherited click runs the handler.
void InvalidateDefaultsIn(TWinControl* parent) {
    for (TControl* c : parent->Controls()) {
        if (auto* b = dynamic_cast<TButton*>(c); b && b->GetDefault()) b->Invalidate();
        if (auto* w = dynamic_cast<TWinControl*>(c)) InvalidateDefaultsIn(w);
    }
}

}  // namespace

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

// Other buttons keep their own Default: if two are set, the one offered the key first takes it.
void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    Invalidate();
}

bool TButton::Active() const {
    if (Focused()) return true;
    if (!default_) return false;
    // The control its own form gives the focus to: a box over the form,
    // which takes the focus for a while, changes nothing of the form's look.
    const TForm* form = GetParentForm(const_cast<TButton*>(this));
    // The system focus counts only when there is no form or it has no active control. A check box
    // here is no TButton, so the cast gives null and the default button stays active; another
    // TButton makes it inactive.
    const TWinControl* focus = form && form->GetActiveControl() ? form->GetActiveControl() : FromHandle(win::GetFocus());
    return !dynamic_cast<const TButton*>(focus);
}

void TButton::Click() {
    if (modalResult_ != mrNone)
        if (TForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::DoEnter() {
    // Invalidate only marks the area, so Active() is asked again when the paint comes. By now
    // WindowProc has already given the form its new active control.
    InvalidateDefaults();
    TButtonControl::DoEnter();
}

void TButton::DoExit() {
    InvalidateDefaults();
    TButtonControl::DoExit();
}

void TButton::InvalidateDefaults() {
    TForm* f = GetParentForm(this);
    if (f) InvalidateDefaultsIn(f);
}

void TButton::Dispatch(TMessage& m) {
    if (m.Msg == CM_DIALOGKEY) {
        CMDialogKey(m);
        return;
    }
    TButtonControl::Dispatch(m);
}

void TButton::CMDialogKey(TMessage& m) {
    const bool mine = (m.WParam == win::VK_RETURN && Active()) || (m.WParam == win::VK_ESCAPE && cancel_);
    // CanFocus looks at the parents too. Result 0 lets OfferDialogKey go on to the next control,
    // so a hidden Cancel button does not swallow Escape.
    if (!mine || !CanFocus()) {
        m.Result = 0;
        return;
    }
    m.Result = 1;
    Click();
}

void TButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    // The button Enter would click wears a black frame.
    if (Active() && GetEnabled()) {
        c.Brush().SetStyle(bsClear);
        c.Pen().SetColor(clWindowFrame);
        c.Rectangle(r);
        // Moves the bevel inside the black frame: 0,0,75,25 becomes 1,1,74,24.
        InflateRect(&r, -1, -1);
    }
    if (Down()) {
        // Pressed: one shadow line all round, the caption one pixel in.
        c.Brush().SetStyle(bsClear);
        c.Pen().SetColor(clBtnShadow);
        c.Rectangle(r);
    } else {
        Frame3D(c, r, clBtnHighlight, cl3DDkShadow);
        Frame3D(c, r, cl3DLight, clBtnShadow);
    }
    // Starts again from the full client area, because r may have shrunk above; the caption then
    // moves only by the pressed offset.
    TRect text = ClientRect();
    if (Down()) OffsetRect(&text, 1, 1);
    DrawCaption(c, text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    if (Focused()) {
        TRect focus = ClientRect();
        InflateRect(&focus, -4, -4);
        win::DrawFocusRect(c.GetHandle(), focus);
    }
}

namespace published {

void RegisterButton() {
    // RegisterCheckBox names this class as its base without registering it, so the registration
    // here serves both.
    RegisterClass<TButtonControl, TCustomControl>("TButtonControl");
    auto b = RegisterClass<TButton, TButtonControl>("TButton");
    Align(b);
    Anchors(b);
    b.Boolean("Cancel", &TButton::GetCancel, &TButton::SetCancel, false);
    Caption(b);
    Constraints(b);
    b.Boolean("Default", &TButton::GetDefault, &TButton::SetDefault, false);
    Enabled(b);
    b.Integer("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult, mrNone, "TModalResult", 0, 7);
    ParentShowHint(b);
    PopupMenu(b);
    ShowHint(b);
    TabOrder(b);
    TabStop(b, true);
    Visible(b);
    b.Event("OnClick", "TNotifyEvent", &TControl::OnClick);
    FocusEvents(b)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp);
}

}  // namespace published
}  // namespace vcl
