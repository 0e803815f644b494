// TSplitter: finding the pane, the drag and its limits.
#include "platform/vcl/Splitter.h"

#include <algorithm>

#include "platform/vcl/StdClasses.h"

namespace vcl {

// Lets the mouse resize the control beside the splitter. A left press finds that pane and records
// the pointer's place, the pane's size and the largest size it may reach. Each move works out a
// new size from those start values, and the release does so once more before it drops the pane and
// runs OnMoved. Between drags pane_ is null, and the move and release handlers then only call the
// base class.
TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

void TSplitter::SetMinSize(int v) { minSize_ = std::max(v, 1); }

bool TSplitter::Horizontal() const { return GetAlign() == alTop || GetAlign() == alBottom; }

TControl* TSplitter::FindControl() const {
    const TWinControl* parent = GetParent();
    const TAlign side = GetAlign();
    if (!parent || side == alNone || side == alClient) return nullptr;
    // The pane's edge touches the splitter's on the side it is aligned to.
    for (TControl* c : parent->Controls()) {
        if (c == this || !c->GetVisible() || c->GetAlign() != side) continue;
        const bool touches = (side == alLeft && c->GetLeft() + c->GetWidth() == GetLeft()) ||
                             (side == alRight && c->GetLeft() == GetLeft() + GetWidth()) ||
                             (side == alTop && c->GetTop() + c->GetHeight() == GetTop()) ||
                             (side == alBottom && c->GetTop() == GetTop() + GetHeight());
        if (touches) return c;
    }
    return nullptr;
}

// The splitter moves along with the pane, so its own coordinates shift under the pointer while the
// parent's stay put. At Left 100, an x of 2 gives 102.
int TSplitter::AlongInParent(int x, int y) const { return Horizontal() ? GetTop() + y : GetLeft() + x; }

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled()) return;
    pane_ = FindControl();
    if (!pane_) return;
    pane_->FreeNotification(this);
    startAlong_ = AlongInParent(x, y);
    startSize_ = Horizontal() ? pane_->GetHeight() : pane_->GetWidth();
    // What the controls aligned to either side leave of the parent: the
    // pane may take that much more, less MinSize for the rest.
    const TRect area = GetParent()->AdjustedClientRect();
    // The pane and the splitter count in this sum too. In an area 400 wide, a pane of 100 and a
    // splitter of 3 leave 297 free, so with MinSize 30 the pane may reach 367.
    int taken = 0;
    for (const TControl* c : GetParent()->Controls()) {
        if (!c->GetVisible()) continue;
        if (Horizontal() && (c->GetAlign() == alTop || c->GetAlign() == alBottom)) taken += c->GetHeight();
        if (!Horizontal() && (c->GetAlign() == alLeft || c->GetAlign() == alRight)) taken += c->GetWidth();
    }
    const int free = (Horizontal() ? area.Height() : area.Width()) - taken;
    // With less than MinSize free, the limit is the start size: the pane can shrink but not grow.
    maxSize_ = std::max(startSize_, startSize_ + free - minSize_);
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (pane_) Drag(AlongInParent(x, y));
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!pane_ || button != mbLeft) return;
    Drag(AlongInParent(x, y));
    pane_->RemoveFreeNotification(this);
    // Cleared before OnMoved, so that the handler finds no drag under way.
    pane_ = nullptr;
    if (OnMoved) OnMoved(this);
}

void TSplitter::Drag(int along) {
    const int delta = along - startAlong_;
    const bool grows = GetAlign() == alLeft || GetAlign() == alTop;  // moving away from the pane's side
    // std::clamp needs a lower limit no higher than the upper one, so a pane that starts below
    // MinSize has its start size as the lower limit. For a pane on the right, moving 10 to the
    // right turns 100 into 90.
    const int size = std::clamp(startSize_ + (grows ? delta : -delta), std::min(minSize_, startSize_), maxSize_);
    if (Horizontal()) pane_->SetHeight(size);
    else pane_->SetWidth(size);
    // The splitter and whatever fills the rest follow the pane.
    GetParent()->Realign();
}

void TSplitter::Paint() {
    Canvas().Brush().SetColor(GetColor());
    Canvas().FillRect(ClientRect());
}

namespace published {

void RegisterSplitter() {
    auto splitter = RegisterClass<TSplitter, TGraphicControl>("TSplitter");
    Align(splitter);
    Color(splitter);
    Constraints(splitter);
    splitter.Integer("MinSize", &TSplitter::GetMinSize, &TSplitter::SetMinSize, 30, "NaturalNumber", 1, 32767);
    ParentShowHint(splitter);
    ShowHint(splitter);
    Visible(splitter);
    splitter.Event("OnMoved", "TNotifyEvent", &TSplitter::OnMoved);
}

}  // namespace published
}  // namespace vcl
