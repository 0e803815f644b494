// TScrollBox: the range of the children, the bars, scrolling and the wheel.
#include "platform/vcl/ScrollBox.h"

#include <algorithm>

#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdClasses.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

constexpr int kWheelStep = 48;  // pixels a notch of the wheel scrolls
constexpr int kLineStep = 16;   // pixels an arrow of a bar scrolls

bool Scrolls(const TControl* c) { return c->GetAlign() == alNone; }

}  // namespace

TScrollBox::TScrollBox(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
    auto makeBar = [this](TScrollBarKind kind) {
        auto* bar = new TScrollBar(this);
        bar->SetKind(kind);
        bar->SetTabStop(false);
        bar->SetVisible(false);
        bar->SetSmallChange(kLineStep);
        bar->SetParent(this);
        bar->OnChange = TNotifyEvent::FromFunction([this](TObject*) { BarMoved(); });
        return bar;
    };
    horz_ = makeBar(sbHorizontal);
    vert_ = makeBar(sbVertical);
}

TScrollBox::~TScrollBox() {
    Destroying();
    // The bars go with the other children; nothing follows them any more.
    horz_ = vert_ = nullptr;
}

bool TScrollBox::IsScrollBar(const TControl* c) const { return c && (c == horz_ || c == vert_); }

void TScrollBox::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    UpdateBars();
    Realign();
    Invalidate();
}

TRect TScrollBox::InnerRect() const {
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) InflateRect(&r, -2, -2);
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    return r;
}

TRect TScrollBox::AdjustedClientRect() const {
    TRect r = InnerRect();
    if (vert_ && vert_->GetVisible()) r.Right = std::max(r.Left, r.Right - vert_->GetWidth());
    if (horz_ && horz_->GetVisible()) r.Bottom = std::max(r.Top, r.Bottom - horz_->GetHeight());
    return r;
}

TPoint TScrollBox::ContentSize() const {
    // In unscrolled coordinates the children start at the inner corner.
    const TRect inner = InnerRect();
    TPoint size{0, 0};
    for (const TControl* c : Controls()) {
        if (IsScrollBar(c) || !c->GetVisible() || !Scrolls(c)) continue;
        size.x = std::max(size.x, c->GetLeft() + c->GetWidth() + scrollX_ - inner.Left);
        size.y = std::max(size.y, c->GetTop() + c->GetHeight() + scrollY_ - inner.Top);
    }
    return size;
}

void TScrollBox::UpdateBars() {
    if (updating_ || !horz_ || !vert_ || HasState(csLoading) || HasState(csDestroying)) return;
    updating_ = true;
    const TRect inner = InnerRect();
    const TPoint content = ContentSize();
    const int across = win::GetSystemMetrics(win::SM_CXVSCROLL);
    // A bar takes room from the other direction, which may then need its
    // bar too.
    bool needH = false, needV = false;
    int viewW = inner.Width(), viewH = inner.Height();
    for (int pass = 0; pass < 2; ++pass) {
        needH = content.x > viewW;
        needV = content.y > viewH;
        viewW = std::max(0, inner.Width() - (needV ? across : 0));
        viewH = std::max(0, inner.Height() - (needH ? across : 0));
    }
    horz_->SetBounds(inner.Left, inner.Bottom - across, viewW, across);
    vert_->SetBounds(inner.Right - across, inner.Top, across, viewH);
    horz_->SetMin(0);
    horz_->SetMax(std::max(content.x - 1, 0));
    horz_->SetPageSize(std::max(viewW, 1));
    horz_->SetLargeChange(std::max(viewW - kLineStep, kLineStep));
    vert_->SetMin(0);
    vert_->SetMax(std::max(content.y - 1, 0));
    vert_->SetPageSize(std::max(viewH, 1));
    vert_->SetLargeChange(std::max(viewH - kLineStep, kLineStep));
    const bool barsChanged = horz_->GetVisible() != needH || vert_->GetVisible() != needV;
    horz_->SetVisible(needH);
    vert_->SetVisible(needV);
    updating_ = false;
    // What lies beyond the new range scrolls back into it.
    ScrollTo(scrollX_, scrollY_);
    updating_ = true;
    horz_->SetPosition(scrollX_);
    vert_->SetPosition(scrollY_);
    updating_ = false;
    if (barsChanged) {
        RaiseBars();
        Realign();
        Invalidate();
    }
}

void TScrollBox::RaiseBars() {
    if (!HandleAllocated()) return;
    // A window made later lies above: a bar whose window is not among the
    // top ones gets a new one.
    for (TScrollBar* bar : {horz_, vert_}) {
        if (!bar || !bar->GetVisible()) continue;
        const std::vector<win::HWND> kids = win::GetChildren(GetHandle());
        const auto at = std::find(kids.begin(), kids.end(), bar->HandleAllocated() ? bar->GetHandle() : win::HWND{});
        const std::size_t fromTop = at == kids.end() ? kids.size() : static_cast<std::size_t>(kids.end() - at);
        if (at != kids.end() && fromTop <= 2) continue;
        bar->DestroyHandle();
        bar->HandleNeeded();
    }
}

void TScrollBox::ScrollTo(int x, int y) {
    if (updating_) return;
    const TPoint content = ContentSize();
    const TRect view = AdjustedClientRect();
    x = std::clamp(x, 0, std::max(0, content.x - view.Width()));
    y = std::clamp(y, 0, std::max(0, content.y - view.Height()));
    const int dx = x - scrollX_, dy = y - scrollY_;
    if (dx == 0 && dy == 0) return;
    updating_ = true;
    scrollX_ = x;
    scrollY_ = y;
    for (TControl* c : std::vector<TControl*>(Controls())) {
        if (IsScrollBar(c) || !Scrolls(c)) continue;
        c->SetBounds(c->GetLeft() - dx, c->GetTop() - dy, c->GetWidth(), c->GetHeight());
    }
    if (horz_) horz_->SetPosition(scrollX_);
    if (vert_) vert_->SetPosition(scrollY_);
    updating_ = false;
    Invalidate();
}

void TScrollBox::BarMoved() {
    if (updating_) return;
    ScrollTo(horz_->GetPosition(), vert_->GetPosition());
}

void TScrollBox::ScrollInView(TControl* control) {
    if (!control || control->GetParent() != this || IsScrollBar(control)) return;
    const TRect view = AdjustedClientRect();
    int x = scrollX_, y = scrollY_;
    // Past the far edge first, so that the near edge wins when it does not fit.
    const int right = control->GetLeft() + control->GetWidth(), bottom = control->GetTop() + control->GetHeight();
    if (right > view.Right) x += right - view.Right;
    if (bottom > view.Bottom) y += bottom - view.Bottom;
    const int leftAfter = control->GetLeft() - (x - scrollX_), topAfter = control->GetTop() - (y - scrollY_);
    if (leftAfter < view.Left) x -= view.Left - leftAfter;
    if (topAfter < view.Top) y -= view.Top - topAfter;
    ScrollTo(x, y);
}

bool TScrollBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    const int step = -wheelDelta * kWheelStep / win::WHEEL_DELTA;
    const bool sideways = shift.Contains(ssShift) || !vert_->GetVisible();
    if (sideways && horz_->GetVisible()) {
        ScrollTo(scrollX_ + step, scrollY_);
        return true;
    }
    if (!sideways && vert_->GetVisible()) {
        ScrollTo(scrollX_, scrollY_ + step);
        return true;
    }
    return false;  // nothing to scroll: the parent may
}

void TScrollBox::ChildrenChanged(TControl* child) {
    TCustomControl::ChildrenChanged(child);
    if (updating_ || IsScrollBar(child)) return;
    UpdateBars();
    // A child made after the bars lies above them until they are raised.
    RaiseBars();
}

void TScrollBox::ControlFocused(TWinControl* control) {
    TCustomControl::ControlFocused(control);
    TControl* child = control;
    while (child && child->GetParent() != this) child = child->GetParent();
    if (child) ScrollInView(child);
}

void TScrollBox::Resize() {
    UpdateBars();
    TCustomControl::Resize();
}

void TScrollBox::CreateWnd() {
    TCustomControl::CreateWnd();
    RaiseBars();
}

void TScrollBox::Loaded() {
    TCustomControl::Loaded();
    UpdateBars();
}

void TScrollBox::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(GetColor());
    c.FillRect(r);
    if (borderStyle_ == bsSingle) {
        Frame3D(c, r, clBtnShadow, clBtnHighlight);
        Frame3D(c, r, cl3DDkShadow, cl3DLight);
    }
    // The corner between the two bars.
    if (horz_->GetVisible() && vert_->GetVisible()) {
        const TRect inner = InnerRect();
        c.Brush().SetColor(clBtnFace);
        c.FillRect(TRect{vert_->GetLeft(), horz_->GetTop(), inner.Right, inner.Bottom});
    }
}

namespace published {

void RegisterScrollBox() {
    auto box = RegisterClass<TScrollBox, TCustomControl>("TScrollBox");
    Align(box);
    Anchors(box);
    box.Enum<TBorderStyle>("BorderStyle", BorderStyleInfo, &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle,
                           bsSingle);
    Color(box);
    Constraints(box);
    Enabled(box);
    ParentShowHint(box);
    PopupMenu(box);
    ShowHint(box);
    TabOrder(box);
    TabStop(box);
    Visible(box);
    box.Event("OnCanResize", "TCanResizeEvent", &TControl::OnCanResize)
        .Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnContextPopup", "TContextPopupEvent", &TControl::OnContextPopup)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick)
        .Event("OnEnter", "TNotifyEvent", &TWinControl::OnEnter)
        .Event("OnExit", "TNotifyEvent", &TWinControl::OnExit)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseMove", "TMouseMoveEvent", &TControl::OnMouseMove)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp)
        .Event("OnMouseWheel", "TMouseWheelEvent", &TControl::OnMouseWheel)
        .Event("OnResize", "TNotifyEvent", &TControl::OnResize);
}

}  // namespace published
}  // namespace vcl
