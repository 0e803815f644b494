// TLabel: sizing to its text and painting on its parent.
#include "platform/vcl/Label.h"

#include "platform/vcl/Accel.h"
#include "platform/vcl/StdClasses.h"
#include "platform/win/Text.h"

namespace vcl {

// Keeps a label's bounds fitted to its caption and paints the caption with its accelerator mark.
// Setters return early on an unchanged value; after a change, AdjustBounds refits the size,
// Invalidate asks for a repaint, and some setters need both. Edits made directly to the font
// arrive through its OnChange hook, set here, and end in FontChanged. Dispatch handles the dialog
// character message by focusing the linked control, a pointer the label does not own and which
// Notification clears when that control goes.
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    font_.SetColor(clWindowText);
    font_.OnChange = [this] { FontChanged(); };
    SetBounds(0, 0, 65, 17);
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* c) {
    if (c == focusControl_) return;
    // The old control is released before the new one is registered, so only the current
    // FocusControl reports its removal to this label. Null is allowed and simply ends the link.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TLabel::Dispatch(TMessage& m) {
    if (m.Msg != CM_DIALOGCHAR) {
        TGraphicControl::Dispatch(m);
        return;
    }
    // A result of 0 tells the sender that the letter was not used here; it becomes 1 only once the
    // focus has been moved.
    m.Result = 0;
    if (!showAccelChar_ || !focusControl_ || !GetVisible() || !GetEnabled()) return;
    if (!IsAccel(static_cast<win::WORD>(m.WParam), GetCaption()) || !focusControl_->CanFocus()) return;
    focusControl_->SetFocus();
    m.Result = 1;
}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == GetCaption()) return;
    // The base class stores the caption first, because AdjustBounds measures what GetCaption
    // returns.
    TGraphicControl::SetCaption(caption);
    AdjustBounds();
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    // During loading the properties arrive one by one, so fitting waits for Loaded, which calls
    // this again after the base class.
    if (!autoSize_ || HasState(csLoading)) return;
    const std::string shown = AccelDisplayText(GetCaption(), showAccelChar_);
    // An empty caption is measured as one space, which keeps the height of a text line while the
    // width becomes 0.
    const win::SIZE size = win::MeasureText(shown.empty() ? std::string(" ") : shown, font_.ToWin());
    const int width = shown.empty() ? 0 : size.cx;
    int left = GetLeft();
    // With left 100, width 65 and new text 45 wide, right justification moves left to 120, so the
    // right edge stays at 165; centring moves it to 110.
    if (alignment_ == taRightJustify) left = GetLeft() + GetWidth() - width;
    else if (alignment_ == taCenter) left = GetLeft() + (GetWidth() - width) / 2;
    SetBounds(left, GetTop(), width, size.cy);
}

void TLabel::Paint() {
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    if (!transparent_) {
        c.Brush().SetColor(GetColor());
        c.FillRect(r);
    }
    if (GetCaption().empty()) return;
    c.Font().Assign(font_);
    win::UINT format = win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE;
    if (alignment_ == taRightJustify) format = win::DT_RIGHT | win::DT_TOP | win::DT_SINGLELINE;
    else if (alignment_ == taCenter) format = win::DT_CENTER | win::DT_TOP | win::DT_SINGLELINE;
    if (GetEnabled()) {
        DrawAccelText(c, r, GetCaption(), format, showAccelChar_);
        return;
    }
    DrawDisabledAccelText(c, r, GetCaption(), format, showAccelChar_);
}

namespace published {

// The defaults given here repeat the field initialisers in Label.h, so a change to one needs the
// same change to the other.
void RegisterLabel() {
    auto label = RegisterClass<TLabel, TGraphicControl>("TLabel");
    Align(label);
    label.Enum<TAlignment>("Alignment", AlignmentInfo, &TLabel::GetAlignment, &TLabel::SetAlignment, taLeftJustify);
    Anchors(label);
    label.Boolean("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize, true);
    Caption(label);
    Color(label);
    Enabled(label);
    label.Reference<TWinControl>("FocusControl", "TWinControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl);
    label.Persistent<TFont>("Font", "TFont", [](TLabel& l) -> TFont& { return l.Font(); });
    ParentShowHint(label);
    PopupMenu(label);
    label.Boolean("ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar, true);
    ShowHint(label);
    label.Boolean("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent, false);
    Visible(label);
    label.Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseMove", "TMouseMoveEvent", &TControl::OnMouseMove)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp);
}

}  // namespace published
}  // namespace vcl
