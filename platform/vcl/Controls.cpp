// TControl, TWinControl, TCustomControl.
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Windows that belong to controls.
std::unordered_map<std::uint32_t, TWinControl*>& HandleMap() {
    // A function-local static is built on first use, so the map is ready whatever the order of
    // static initialisation. CreateWnd adds the entries, keyed by the handle's value, and
    // DestroyHandle erases them.
    static std::unordered_map<std::uint32_t, TWinControl*> map;
    return map;
}

// The key flags of a mouse message have no bit for Alt, so ssAlt is not reported from here;
// KeyboardShift is the one that asks for it.
TShiftState ShiftFromKeys(win::WPARAM keys) {
    TShiftState s;
    if (keys & win::MK_SHIFT) s.Include(ssShift);
    if (keys & win::MK_CONTROL) s.Include(ssCtrl);
    if (keys & win::MK_LBUTTON) s.Include(ssLeft);
    if (keys & win::MK_RBUTTON) s.Include(ssRight);
    if (keys & win::MK_MBUTTON) s.Include(ssMiddle);
    return s;
}

// Offers a dialog key to `c` and its descendants; true once one took it.
bool OfferDialogKey(TControl* c, win::WORD key) {
    // The control itself is asked before its children, and the first nonzero result ends the walk.
    // The loop runs over a copy of the child list, so a handler that adds or removes children does
    // not invalidate the iteration.
    if (c->Perform(CM_DIALOGKEY, key) != 0) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (TControl* child : std::vector<TControl*>(w->Controls()))
            if (OfferDialogKey(child, key)) return true;
    return false;
}

// The key whose accelerator was taken on its key-down: the character the
// same press produces (Alt and a letter make one too) is dropped, wherever
// the focus went meanwhile (a dialog that closed, a field the letter
// focused). Until that key goes up or another goes down.
win::WORD& AcceleratorKeyDown() {
    static win::WORD key = 0;
    return key;
}

bool IsCharOfAccelerator(win::WPARAM ch) {
    const win::WORD key = AcceleratorKeyDown();
    return key != 0 && ch < 0x80 && std::tolower(static_cast<int>(ch)) == std::tolower(key);
}

// Offers an accelerator key to the visible, enabled controls under `c`;
// true once one took it.
bool OfferDialogChar(TControl* c, win::WORD key) {
    if (!c->GetVisible() || !c->GetEnabled()) return false;
    if (c->Perform(CM_DIALOGCHAR, key) != 0) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (TControl* child : std::vector<TControl*>(w->Controls()))
            if (OfferDialogChar(child, key)) return true;
    return false;
}

// Controls mostly leave last first (a parent deletes its children from the
// end, an owner its components): the search starts there, so that taking
// the last one off costs nothing however many there are.
template <typename T>
void EraseFromEnd(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}

// Key messages carry no modifier flags the way mouse messages do, so the state is asked from the
// system.
TShiftState KeyboardShift() {
    TShiftState s;
    if (win::GetKeyState(win::VK_SHIFT)) s.Include(ssShift);
    if (win::GetKeyState(win::VK_CONTROL)) s.Include(ssCtrl);
    if (win::GetKeyState(win::VK_MENU)) s.Include(ssAlt);
    return s;
}

}  // namespace

// ---- TSizeConstraints --------------------------------------------------

void TSizeConstraints::Constrain(int& width, int& height) const {
    // A limit of 0 or less means no limit. The maximum is applied before the minimum, so the
    // minimum wins when the two conflict: with MaxWidth 100 and MinWidth 150, a width of 120
    // becomes 100 and then 150.
    if (MaxWidth > 0 && width > MaxWidth) width = MaxWidth;
    if (MinWidth > 0 && width < MinWidth) width = MinWidth;
    if (MaxHeight > 0 && height > MaxHeight) height = MaxHeight;
    if (MinHeight > 0 && height < MinHeight) height = MinHeight;
}

// ---- TControl ----------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// By now a windowed control is no longer a TWinControl to dynamic_cast, so RemoveControl would
// skip its window and tab list here. That is why ~TWinControl deals with both before this
// destructor runs.
TControl::~TControl() {
    Destroying();
    if (parent_) parent_->RemoveControl(this);
}

// RemoveControl clears parent_ and InsertControl sets it, so the field is not written here. A null
// parent just takes the control out of its old one.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (!parent_) return;
    if (countedLoading_) {
        countedLoading_ = false;
        --parent_->loadingChildren_;
    }
    // The children read from a file take their places for good, once, when
    // the last of them is loaded.
    if (parent_->loadingChildren_ == 0) {
        parent_->FixupTabList();
        for (TWinControl* w : parent_->tabList_) w->loadedTabOrder_ = -1;
    }
}

// Outer size minus client size is what the frame takes, and it is added to the wanted client size.
// With a width of 200 and a client width of 190, asking for 300 gives an outer width of 310.
void TControl::SetClientSize(int width, int height) {
    SetBounds(left_, top_, width + (width_ - ClientWidth()), height + (height_ - ClientHeight()));
}

// The handler can change the proposed size through the references as well as refuse it. Without a
// handler any size is accepted.
bool TControl::CanResize(int& newWidth, int& newHeight) {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
    return resize;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // What no window can be is clamped here already, so that the control's
    // own arithmetic on its bounds (its right and bottom edges) stays in range.
    left = win::ClampWindowPosition(left);
    top = win::ClampWindowPosition(top);
    width = win::ClampWindowSide(width);
    height = win::ClampWindowSide(height);
    const bool sizeChanging = width != width_ || height != height_;
    if (sizeChanging) {
        int w = width, h = height;
        if (!CanResize(w, h)) {
            // The size stays; a move alone still happens.
            w = width_;
            h = height_;
        }
        constraints_.Constrain(w, h);
        width = win::ClampWindowSide(w);
        height = win::ClampWindowSide(h);
    }
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    BoundsChanged(sized);
    if (parent_) parent_->ChildrenChanged(this);
}

// A new size can shift aligned siblings, so the parent lays out again before OnResize runs. If the
// parent is itself in the middle of a layout, its Realign returns at once.
void TControl::BoundsChanged(bool sizeChanged) {
    if (sizeChanged) {
        if (parent_) parent_->Realign();
        Resize();
    }
    Invalidate();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    VisibleChanging();
    visible_ = visible;
    if (parent_) {
        parent_->Realign();
        // A control without a window is part of its parent's painting: its
        // area there changes. A window's own showing or hiding exposes
        // what it must (the window system's rules).
        if (!dynamic_cast<TWinControl*>(this) && parent_->HandleAllocated()) {
            const win::RECT r = BoundsRect();
            win::InvalidateRect(parent_->GetHandle(), &r, 1);
        }
        parent_->ChildrenChanged(this);
    }
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (parent_) parent_->Realign();
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void TControl::SetShowHint(bool v) {
    parentShowHint_ = false;
    FollowShowHint(v);
}

void TControl::FollowShowHint(bool v) {
    showHint_ = v;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->Controls())
            if (c->parentShowHint_) c->FollowShowHint(v);
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    if (v && parent_) FollowShowHint(parent_->GetShowHint());
}

// The registration makes the menu report its deletion to Notification, which then clears the
// pointer. Without it popupMenu_ would dangle. News about an earlier menu changes nothing, as
// Notification compares with the current one.
void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// The capture belongs to a window, so a control without one answers false even while its parent
// holds the capture on its behalf.
bool TControl::GetMouseCapture() const {
    const TWinControl* w = dynamic_cast<const TWinControl*>(this);
    return w && w->HandleAllocated() && win::GetCapture() == w->handle_;
}

// A control without a window borrows its parent's. Capturing creates the window if need be, while
// releasing does nothing unless that window holds the capture, so another window's capture is left
// alone.
void TControl::SetMouseCapture(bool capture) {
    TWinControl* w = dynamic_cast<TWinControl*>(this);
    if (!w) w = parent_;
    if (!w) return;
    if (capture) {
        win::SetCapture(w->GetHandle());
    } else if (w->HandleAllocated() && win::GetCapture() == w->handle_) {
        win::ReleaseCapture();
    }
}

void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    if (!list.empty() && list.back() == this) return;
    std::erase(list, this);
    list.push_back(this);
    auto* w = dynamic_cast<TWinControl*>(this);
    if (w && w->handle_) win::SetWindowZOrder(w->handle_, true);
    else Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    if (!list.empty() && list.front() == this) return;
    std::erase(list, this);
    list.insert(list.begin(), this);
    auto* w = dynamic_cast<TWinControl*>(this);
    if (w && w->handle_) win::SetWindowZOrder(w->handle_, false);
    else Invalidate();
}

// A plain control has no surface of its own and is drawn on the parent's, so the parent is what
// gets invalidated.
void TControl::Invalidate() {
    if (parent_) parent_->Invalidate();
}

void TControl::Repaint() {
    if (parent_) parent_->Repaint();
}

// Sizes set while the form is being read or torn down do not reach the application, whose handler
// could otherwise touch components that are not ready or already gone.
void TControl::Resize() {
    if (HasState(csLoading) || HasState(csDestroying)) return;
    if (OnResize) OnResize(this);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

// False when there is no handler; Dispatch then passes the wheel message to DefaultHandler.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::Perform(TMessage& message) { Dispatch(message); }

// The message goes straight to Dispatch, with no window or queue involved, so this works for
// controls without a window too. The result is 0 unless a handler sets one.
win::LRESULT TControl::Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    Dispatch(m);
    return m.Result;
}

// A click is a left press followed by a left release inside the control. The press sets clicked_,
// and the release reports MouseUp first and Click after it. The second press of a double click
// also sets clicked_, so DblClick and MouseDown are followed by another Click on release.
void TControl::HandleMouse(TMessage& m, TMouseButton button, bool down, bool dbl) {
    TShiftState shift = ShiftFromKeys(m.WParam);
    if (dbl) shift.Include(ssDouble);
    const int x = m.XPos(), y = m.YPos();
    if (down) {
        if (button == mbLeft && ControlStyle().Contains(csClickEvents)) clicked_ = true;
        if (dbl && button == mbLeft && ControlStyle().Contains(csDoubleClicks)) DblClick();
        MouseDown(button, shift, x, y);
    } else {
        const bool wasClicked = clicked_ && button == mbLeft;
        // Cleared before MouseUp runs, so a handler that sends more mouse messages does not meet a
        // stale press.
        if (button == mbLeft) clicked_ = false;
        MouseUp(button, shift, x, y);
        // The bounds are half open: in a control 75 wide, a release at x 74 clicks and one at x 75
        // does not. Dragging off the control before letting go thus cancels the click.
        if (wasClicked && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
    }
}

void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_LBUTTONDOWN: HandleMouse(m, mbLeft, true, false); break;
        case win::WM_LBUTTONDBLCLK: HandleMouse(m, mbLeft, true, true); break;
        case win::WM_LBUTTONUP: HandleMouse(m, mbLeft, false, false); break;
        case win::WM_RBUTTONDOWN: HandleMouse(m, mbRight, true, false); break;
        case win::WM_RBUTTONDBLCLK: HandleMouse(m, mbRight, true, true); break;
        case win::WM_RBUTTONUP:
            HandleMouse(m, mbRight, false, false);
            if (dynamic_cast<TWinControl*>(this)) {
                DefaultHandler(m);  // the window asks for the context menu
            } else if (parent_ && parent_->handle_) {
                // A control without a window asks for it itself.
                TPoint p{left_ + m.XPos(), top_ + m.YPos()};
                // Here p is in the parent's client coordinates (a control at left 10, clicked at
                // its x 5, gives 15), while WM_CONTEXTMENU carries screen coordinates.
                win::ClientToScreen(parent_->handle_, &p);
                Perform(win::WM_CONTEXTMENU, 0, win::MAKELPARAM(p.x, p.y));
            }
            break;
        case win::WM_CONTEXTMENU: WMContextMenu(m); break;
        case win::WM_MBUTTONDOWN: HandleMouse(m, mbMiddle, true, false); break;
        case win::WM_MBUTTONDBLCLK: HandleMouse(m, mbMiddle, true, true); break;
        case win::WM_MBUTTONUP: HandleMouse(m, mbMiddle, false, false); break;
        case win::WM_MOUSEMOVE: MouseMove(ShiftFromKeys(m.WParam), m.XPos(), m.YPos()); break;
        case win::WM_MOUSEWHEEL:
            // The low word of WParam holds the key flags and the high word the wheel distance,
            // hence the mask.
            if (DoMouseWheel(ShiftFromKeys(m.WParam & 0xFFFF), win::GET_WHEEL_DELTA_WPARAM(m.WParam),
                             TPoint{m.XPos(), m.YPos()}))
                m.Result = 1;
            else
                DefaultHandler(m);
            break;
        default: DefaultHandler(m); break;
    }
}

// Without a window there is no system default to call; TWinControl overrides this with
// DefWindowProc.
void TControl::DefaultHandler(TMessage& m) { m.Result = 0; }

// The request is offered to OnContextPopup, then to the control's own menu, and then passed up to
// the parent. The message keeps its screen coordinates on the way, so each level can work out its
// own local point.
void TControl::WMContextMenu(TMessage& m) {
    TPoint screen{m.XPos(), m.YPos()};
    // In the keyboard case local stays at -1, -1 while screen is replaced, so an OnContextPopup
    // handler can tell a key from a click.
    TPoint local = screen;
    const auto* self = dynamic_cast<const TWinControl*>(this);
    if (screen == TPoint{-1, -1}) {
        // From the keyboard: the menu opens at the control that has the
        // focus, a little inside its top-left corner.
        const win::HWND asking = win::HWND::FromWord(m.WParam);
        TPoint at{4, 4};
        win::ClientToScreen(asking, &at);
        screen = at;
    } else if (self && self->handle_) {
        win::ScreenToClient(self->handle_, &local);
    } else if (parent_ && parent_->handle_) {
        win::ScreenToClient(parent_->handle_, &local);
        // The parent's client point becomes relative to this control's corner.
        local.x -= left_;
        local.y -= top_;
    }
    bool handled = false;
    if (OnContextPopup) OnContextPopup(this, local, handled);
    // A handler that says it handled the request stops both the control's own menu and the passing
    // on to the parent.
    if (handled) {
        m.Result = 1;
        return;
    }
    if (popupMenu_) {
        // The control that was clicked, which may be a child without a menu.
        TControl* clicked = TWinControl::FromHandle(win::HWND::FromWord(m.WParam));
        // When WParam leads to no control, this one stands as the popup component.
        popupMenu_->SetPopupComponent(clicked ? clicked : this);
        popupMenu_->Popup(screen.x, screen.y);
        m.Result = 1;
        return;
    }
    if (dynamic_cast<TWinControl*>(this)) DefaultHandler(m);  // on to the parent window
    else if (parent_) parent_->Perform(m);
}

// ---- TWinControl -------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    brush_.SetColor(GetColor());
}

TWinControl::~TWinControl() {
    Destroying();
    // What is left of this object is no longer the control it was: its
    // window stops reaching it before the window goes. The children are
    // still whole and hear of their windows' end; then they are deleted
    // without windows, so their destruction sends nothing anywhere.
    if (handle_) {
        const win::HWND h = handle_;
        ForgetHandle();
        win::DestroyWindow(h);
    }
    // Children go with their parent; each leaves its owner's list itself.
    // The tab list is of no more use to anyone.
    tabList_.clear();
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        delete c;  // its destructor calls RemoveControl
    }
    // By the time TControl's destructor leaves the parent this is no
    // longer a windowed control: leave the parent's tab list now.
    if (TWinControl* p = GetParent()) EraseFromEnd(p->tabList_, this);
}

// Null for a window that belongs to no control, so callers must test the result.
TWinControl* TWinControl::FromHandle(win::HWND hwnd) {
    auto& map = HandleMap();
    auto it = map.find(hwnd.value);
    return it == map.end() ? nullptr : it->second;
}

// Asking for the handle creates the window. Code that must not cause that tests handle_ or
// HandleAllocated first.
win::HWND TWinControl::GetHandle() {
    if (!handle_) CreateWnd();
    return handle_;
}

void TWinControl::CreateWnd() {
    if (handle_) return;
    TWinControl* p = GetParent();
    win::CreateParams params;
    if (p) {
        params.parent = p->GetHandle();
        // A parent that had no window made its children's with its own.
        if (handle_) return;
        params.visible = GetVisible();
    } else {
        params.visible = false;  // a parentless control is never on screen by itself
    }
    params.x = left_;
    params.y = top_;
    params.width = width_;
    params.height = height_;
    params.enabled = GetEnabled();
    params.className = ClassName();
    params.text = GetCaption();
    AdjustCreateParams(params);
    if (ControlStyle().Contains(csDoubleClicks)) params.classStyle |= win::CS_DBLCLKS;
    // Route messages to this control once the handle is known: the window
    // is adopted while it is being made (WM_CREATE comes before
    // CreateWindowEx returns), and a window the control has let go no
    // longer reaches it.
    params.proc = [this](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        if (!handle_ && creating_) {
            handle_ = h;
            HandleMap()[h.value] = this;
        }
        if (h != handle_) return win::DefWindowProc(h, msg, wp, lp);
        return WindowProc(msg, wp, lp);
    };
    creating_ = true;
    win::HWND h;
    try {
        h = win::CreateWindowEx(params);
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
    if (!h || !win::IsWindow(h)) {
        // A handler of the window's first messages may have destroyed it.
        if (h) ForgetHandle();
        throw EInvalidOperation("Cannot create a window for " + ClassName());
    }
    handle_ = h;
    HandleMap()[h.value] = this;
    CreateChildHandles();
    Realign();
}

void TWinControl::CreateChildHandles() {
    // A copy, since creating a window runs application code that may change the child list.
    std::vector<TControl*> kids = controls_;
    for (TControl* c : kids) {
        auto* w = dynamic_cast<TWinControl*>(c);
        // A child still being read is left out; its own Loaded creates the window once the
        // properties are complete.
        if (w && !w->handle_ && !w->HasState(csLoading)) w->CreateWnd();
    }
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    // WM_DESTROY reaches this control and then its windowed descendants,
    // each of which forgets its window as it handles it.
    const win::HWND h = handle_;
    win::DestroyWindow(h);
    if (handle_ == h) ForgetHandle();
}

void TWinControl::ForgetHandle() {
    if (!handle_) return;
    // The window keeps only the default handling from now on.
    win::SetWindowProc(handle_, nullptr);
    HandleMap().erase(handle_.value);
    handle_ = win::HWND{};
    mouseControl_ = nullptr;
}

win::LRESULT TWinControl::WindowProc(win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    if (msg == win::WM_CHAR && IsCharOfAccelerator(wp)) return 0;
    TMessage m{msg, wp, lp, 0};
    Application()->Guard(this, [&] {
        // Enter and exit follow the focus change itself, whatever the
        // focus handlers of a descendant do.
        if (msg == win::WM_KILLFOCUS) DoExit();
        Dispatch(m);
        if (msg == win::WM_SETFOCUS) {
            if (TForm* f = GetParentForm(this)) f->SetActiveControl(this);
            for (TWinControl* p = GetParent(); p && Focused(); p = p->GetParent()) p->ControlFocused(this);
            DoEnter();
        }
    });
    // The window is going (destroyed by anyone: the control, its parent,
    // the window system): the control is left without one and makes a new
    // window when it needs one again.
    if (msg == win::WM_DESTROY) ForgetHandle();
    return m.Result;
}

// Graphic controls have no window, so their mouse messages arrive at the parent. This picks the
// child meant, moves the coordinates to its corner and delivers the message. False means that this
// control should handle it itself.
bool TWinControl::RouteToGraphicControl(TMessage& m) {
    bool down = false, up = false;
    switch (m.Msg) {
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDOWN:
        case win::WM_RBUTTONDBLCLK:
        case win::WM_MBUTTONDOWN:
        case win::WM_MBUTTONDBLCLK: down = true; break;
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
        case win::WM_MBUTTONUP: up = true; break;
        case win::WM_MOUSEMOVE: break;
        default: return false;
    }
    const int x = m.XPos(), y = m.YPos();
    // From the first press to the last release the pressed child gets the mouse messages, even
    // when the pointer has left it. A child that is pressed and dragged out of therefore still
    // sees its release.
    TGraphicControl* target = mouseControl_;
    // A release without a recorded press began elsewhere, so no child is looked for and the window
    // gets it.
    if (!target && !up) {
        // The last child lies on top.
        for (auto it = controls_.rbegin(); it != controls_.rend() && !target; ++it) {
            auto* g = dynamic_cast<TGraphicControl*>(*it);
            if (g && g->GetVisible() && g->GetEnabled() && x >= g->left_ && y >= g->top_ &&
                x < g->left_ + g->width_ && y < g->top_ + g->height_)
                target = g;
        }
    }
    if (!target) return false;
    // A second button pressed during a drag does not change the target. The capture keeps moves
    // and releases coming when the pointer leaves the window.
    if (down && !mouseControl_) {
        mouseControl_ = target;
        win::SetCapture(GetHandle());
    }
    // A point 50, 30 in the parent becomes 10, 10 for a child at 40, 20.
    TMessage local{m.Msg, m.WParam, win::MAKELPARAM(x - target->left_, y - target->top_), 0};
    // On a release, WParam lists the buttons still down. Letting go of the left while the right is
    // held leaves MK_RBUTTON set, so the child keeps the mouse until that one is released too.
    const bool lastUp = up && (m.WParam & (win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON)) == 0;
    if (lastUp) {
        // Ended before the message is delivered, so a handler that opens a menu or takes the
        // capture itself does not have it released afterwards.
        mouseControl_ = nullptr;
        if (HandleAllocated() && win::GetCapture() == handle_) win::ReleaseCapture();
    }
    target->Perform(local);
    m.Result = local.Result;
    return true;
}

void TWinControl::Dispatch(TMessage& m) {
    // Comes first, or this control would react to presses meant for a graphic child lying on it.
    if (RouteToGraphicControl(m)) return;
    switch (m.Msg) {
        case win::WM_SIZE: WMSize(m); break;
        case win::WM_MOVE: WMMove(m); break;
        case win::WM_PAINT: WMPaint(m); break;
        case win::WM_KEYDOWN: WMKeyDown(m); break;
        case win::WM_KEYUP: WMKeyUp(m); break;
        case win::WM_GETDLGCODE: WMGetDlgCode(m); break;
        case win::WM_SETFOCUS:
        // WindowProc already runs enter and exit around this call, so nothing is left to do here.
        case win::WM_KILLFOCUS: m.Result = 0; break;
        default: TControl::Dispatch(m); break;
    }
}

void TWinControl::DefaultHandler(TMessage& m) {
    if (handle_) {
        m.Result = win::DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
    } else {
        m.Result = 0;
    }
}

void TWinControl::WMSize(TMessage& m) {
    // The window has its new size: bring the fields up to date, lay out
    // the children, and tell the application.
    win::RECT r;
    // The fields are read back from the window, so they hold the size it really got and not the
    // one that was asked for.
    if (handle_ && win::GetWindowRect(handle_, &r)) {
        left_ = r.left;
        top_ = r.top;
        width_ = r.Width();
        height_ = r.Height();
    }
    Realign();
    Resize();
    m.Result = 0;
}

void TWinControl::WMMove(TMessage& m) {
    // Moved from outside (the user dragged a top-level window): the
    // fields follow the window.
    win::RECT r;
    if (handle_ && win::GetWindowRect(handle_, &r)) {
        left_ = r.left;
        top_ = r.top;
    }
    m.Result = 0;
}

void TWinControl::WMPaint(TMessage& m) {
    win::PAINTSTRUCT ps;
    win::DC dc = win::BeginPaint(handle_, &ps);
    // The background goes first, as the graphic children are drawn over it.
    win::FillRect(dc, ClientRect(), ColorToRGB(brush_.GetColor()));
    PaintControls();
    win::EndPaint(handle_, &ps);
    m.Result = 0;
}

// Painting follows the list order, so later children cover earlier ones. RouteToGraphicControl
// searches from the end to match: the child seen on top is the one that gets the mouse.
void TWinControl::PaintControls() {
    for (TControl* c : std::vector<TControl*>(controls_)) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->GetVisible() || g->GetWidth() <= 0 || g->GetHeight() <= 0) continue;
        g->Paint();
    }
}

// Zero claims no keys: WMKeyDown then uses Tab and the arrows for navigation and offers Return and
// Escape as dialog keys.
void TWinControl::WMGetDlgCode(TMessage& m) { m.Result = 0; }

// Answers 1 when the key was used here (a shortcut, a menu, the focus
// moved, a dialog key, a handler that took it): the window system then
// drops the characters the key typed.
void TWinControl::WMKeyDown(TMessage& m) {
    win::WORD key = static_cast<win::WORD>(m.WParam);
    AcceleratorKeyDown() = 0;
    // A shortcut of the form's menu runs wherever the focus is (Alt and a
    // letter open the bar's menu of that letter).
    if (TForm* f = GetParentForm(this); f && f->IsShortCut(key, KeyboardShift())) {
        if (KeyboardShift().Contains(ssAlt)) AcceleratorKeyDown() = key;
        m.Result = 1;
        return;
    }
    // The context menu key and Shift+F10 ask for the menu at the control
    // (the point -1, -1 says it came from the keyboard).
    if (key == win::VK_APPS || (key == win::VK_F10 && KeyboardShift().Contains(ssShift))) {
        win::SendMessage(handle_, win::WM_CONTEXTMENU, handle_.ToWord(), win::MAKELPARAM(-1, -1));
        m.Result = 1;
        return;
    }
    TForm* previewer = GetParentForm(this);
    if (previewer && !previewer->GetKeyPreview()) previewer = nullptr;
    if (previewer) {
        previewer->PreviewKeyDown(key, KeyboardShift());
        if (key == 0) {
            m.Result = 1;
            return;
        }
    }
    // A caption's accelerator: Alt and the letter anywhere; the letter
    // alone in a modal form, when the focused control takes no characters.
    if (TForm* f = GetParentForm(this); f && key < 0x80 && std::isalnum(key)) {
        const TShiftState shift = KeyboardShift();
        const bool accel = shift == TShiftState{ssAlt} ||
                           (shift.Empty() && f->GetModal() &&
                            (win::SendMessage(handle_, win::WM_GETDLGCODE, key, 0) & win::DLGC_WANTCHARS) == 0);
        if (accel && OfferDialogChar(f, key)) {
            AcceleratorKeyDown() = key;
            m.Result = 0;
            return;
        }
    }
    // The form navigates with tab and arrows unless the control claims them.
    const bool arrow = key == win::VK_LEFT || key == win::VK_RIGHT || key == win::VK_UP || key == win::VK_DOWN;
    if (key == win::VK_TAB || arrow) {
        const win::LRESULT code = win::SendMessage(handle_, win::WM_GETDLGCODE, key, 0);
        const bool wanted = (code & win::DLGC_WANTALLKEYS) != 0 ||
                            (key == win::VK_TAB ? (code & win::DLGC_WANTTAB) != 0 : (code & win::DLGC_WANTARROWS) != 0);
        if (!wanted) {
            if (TForm* f = GetParentForm(this)) {
                const bool forward = key == win::VK_TAB ? !win::GetKeyState(win::VK_SHIFT)
                                                        : (key == win::VK_RIGHT || key == win::VK_DOWN);
                f->SelectNext(this, forward);
            }
            m.Result = 1;
            return;
        }
    }
    if (key == win::VK_RETURN || key == win::VK_ESCAPE) {
        const win::LRESULT code = win::SendMessage(handle_, win::WM_GETDLGCODE, key, 0);
        TForm* f = GetParentForm(this);
        if ((code & win::DLGC_WANTALLKEYS) == 0 && f && OfferDialogKey(f, key)) {
            m.Result = 1;
            return;
        }
    }
    // The form that previewed its own key has had it.
    if (previewer != this) KeyDown(key, KeyboardShift());
    // A key a handler took (set to 0) types no character.
    m.Result = key == 0 ? 1 : 0;
}

void TWinControl::WMKeyUp(TMessage& m) {
    win::WORD key = static_cast<win::WORD>(m.WParam);
    if (key == AcceleratorKeyDown()) AcceleratorKeyDown() = 0;
    KeyUp(key, KeyboardShift());
    m.Result = 0;
}

void TWinControl::KeyDown(win::WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(win::WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::InsertControl(TControl* c) {
    if (!c || c->parent_ == this) return;
    c->parent_ = this;
    controls_.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
    if (c->HasState(csLoading)) {
        c->countedLoading_ = true;
        ++loadingChildren_;
    }
    c->SetParentShowHint(c->GetParentShowHint());
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (w->handle_) {
            win::SetParent(w->handle_, GetHandle());
            win::MoveWindow(w->handle_, w->left_, w->top_, w->width_, w->height_);
            win::ShowWindow(w->handle_, w->GetVisible());
        } else if (handle_ && !w->HasState(csLoading)) {
            w->CreateWnd();
        }
    }
    Realign();
    c->Invalidate();
    ChildrenChanged(c);
}

void TWinControl::RemoveControl(TControl* c) {
    if (!c || c->parent_ != this) return;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (w->handle_) {
            if (HasState(csDestroying) || w->HasState(csDestroying)) {
                w->DestroyHandle();
            } else {
                // Keep the window: it leaves for a hidden top-level place
                // until it gets a new parent.
                win::ShowWindow(w->handle_, 0);
                win::SetParent(w->handle_, win::HWND{});
            }
        }
    }
    EraseFromEnd(controls_, c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) EraseFromEnd(tabList_, w);
    if (c->countedLoading_) {
        c->countedLoading_ = false;
        --loadingChildren_;
    }
    if (mouseControl_ == c) mouseControl_ = nullptr;
    c->parent_ = nullptr;
    if (!HasState(csDestroying)) {
        Realign();
        Invalidate();
        ChildrenChanged(c);
    }
}

int TWinControl::GetTabOrder() const {
    // While the form is being read, the stored number counts and not the provisional place in the
    // list. Without a stored number or a parent the answer is -1.
    if (loadedTabOrder_ >= 0) return loadedTabOrder_;
    TWinControl* p = GetParent();
    if (!p) return -1;
    auto it = std::find(p->tabList_.begin(), p->tabList_.end(), this);
    return it == p->tabList_.end() ? -1 : static_cast<int>(it - p->tabList_.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (order < 0) return;
    if (HasState(csLoading)) {
        // Siblings read later may not exist yet: the place is settled
        // when the control is loaded.
        loadedTabOrder_ = order;
        return;
    }
    TWinControl* p = GetParent();
    if (!p) return;
    auto& list = p->tabList_;
    // Taken out first, so the order counts places among the others. In A, B, C, moving A to 2
    // leaves B, C and gives B, C, A; an order past the end puts the control last.
    std::erase(list, this);
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(order), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::FixupTabList() {
    // Every child read from a file keeps the place it was given; the others
    // keep theirs in between.
    std::vector<std::pair<int, TWinControl*>> keyed;
    keyed.reserve(tabList_.size());
    for (std::size_t i = 0; i < tabList_.size(); ++i) {
        TWinControl* w = tabList_[i];
        keyed.emplace_back(w->loadedTabOrder_ >= 0 ? w->loadedTabOrder_ : static_cast<int>(i), w);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) tabList_[i] = keyed[i].second;
}

void TWinControl::SetColor(TColor color) {
    // WMPaint fills with this brush, so it has to follow the colour.
    brush_.SetColor(color);
    TControl::SetColor(color);
}

bool TWinControl::Focused() const { return handle_ && win::GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to rule out the focus, so the whole parent chain
    // is checked.
    for (const TControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    win::SetFocus(GetHandle());
}

void TWinControl::Realign() {
    // While loading, children come one by one and each would align them
    // all again: Loaded aligns once.
    if (aligning_ || HasState(csLoading)) return;
    aligning_ = true;
    try {
        AlignControls();
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

// Each pass places the children of one alignment and takes their room from what is left of the
// area. In 400 by 300, a top child 40 high, a bottom one 20 high and a left one 100 wide leave the
// client child 300 by 240 at 100, 40.
void TWinControl::AlignControls() {
    TRect area = AdjustedClientRect();
    auto place = [&](TAlign which) {
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (c->GetAlign() != which || !c->GetVisible()) continue;
            switch (which) {
                case alTop:
                    c->SetBounds(area.Left, area.Top, area.Width(), c->GetHeight());
                    // The height is read again after SetBounds, because limits or OnCanResize may
                    // have changed it.
                    area.Top += c->GetHeight();
                    break;
                case alBottom:
                    c->SetBounds(area.Left, area.Bottom - c->GetHeight(), area.Width(), c->GetHeight());
                    area.Bottom -= c->GetHeight();
                    break;
                case alLeft:
                    c->SetBounds(area.Left, area.Top, c->GetWidth(), area.Height());
                    area.Left += c->GetWidth();
                    break;
                case alRight:
                    c->SetBounds(area.Right - c->GetWidth(), area.Top, c->GetWidth(), area.Height());
                    area.Right -= c->GetWidth();
                    break;
                case alClient:
                    // The area is not reduced here, so several client children all get the same
                    // rectangle. Siblings larger than the parent can make the remainder negative,
                    // hence the floor at 0.
                    c->SetBounds(area.Left, area.Top, std::max(area.Width(), 0), std::max(area.Height(), 0));
                    break;
                case alNone: break;
            }
        }
    };
    // The order of the passes shapes the layout: top and bottom take the full width, left and
    // right share the height between them, and client gets the rest.
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
}

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

void TWinControl::BoundsChanged(bool sizeChanged) {
    if (handle_) {
        // The window's WM_SIZE brings the fields back, lays the children
        // out and fires OnResize.
        const int l = left_, t = top_, w = width_, h = height_;
        // The window system paints the window whole where it is now and
        // what lay under its old place.
        win::MoveWindow(handle_, l, t, w, h);
        return;
    }
    if (sizeChanged) Realign();
    TControl::BoundsChanged(sizeChanged);
}

void TWinControl::SetParent(TWinControl* parent) { TControl::SetParent(parent); }

void TWinControl::SetVisible(bool visible) {
    if (visible == GetVisible()) return;
    TControl::SetVisible(visible);
    // A control without a parent may be hidden from here but not shown.
    if (handle_ && (GetParent() || !visible)) win::ShowWindow(handle_, visible);
}

void TWinControl::SetEnabled(bool enabled) {
    if (enabled == GetEnabled()) return;
    TControl::SetEnabled(enabled);
    if (handle_) win::EnableWindow(handle_, enabled);
}

void TWinControl::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    if (handle_) win::SetWindowText(handle_, caption);
}

// Nothing to do without a window, and none is created for it: a new window is painted anyway.
void TWinControl::Invalidate() {
    if (handle_) win::InvalidateRect(handle_, nullptr, 1);
}

void TWinControl::Repaint() {
    if (handle_) {
        win::InvalidateRect(handle_, nullptr, 1);
        // Paints at once instead of waiting for the next paint message.
        win::UpdateWindow(handle_);
    }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    if (TWinControl* p = GetParent(); p && p->handle_ && !handle_) CreateWnd();
    Realign();
}

// ---- TGraphicControl ---------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
    // The parent's window, moved to the control's corner and clipped to it.
    canvas_.SetSource([this]() -> win::DC {
        TWinControl* p = GetParent();
        if (!p || !p->HandleAllocated()) return win::DC{};
        const win::DC dc = win::GetDC(p->GetHandle()).Clipped(BoundsRect());
        if (!dc.Valid()) return dc;
        const win::POINT o = dc.Origin();
        return dc.WithOrigin(win::POINT{o.x + left_, o.y + top_});
    });
}

void TGraphicControl::Invalidate() {
    TWinControl* p = GetParent();
    // Does not create the parent's window just to mark part of it for painting.
    if (!p || !p->HandleAllocated()) return;
    const win::RECT r = BoundsRect();
    win::InvalidateRect(p->GetHandle(), &r, 1);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    // The base invalidates the new place; the old one is remembered here so that the parent
    // repaints what the control uncovers.
    const win::RECT before = BoundsRect();
    TControl::SetBounds(left, top, width, height);
    if (win::RECT(BoundsRect()) == before) return;
    if (TWinControl* p = GetParent(); p && p->HandleAllocated()) win::InvalidateRect(p->GetHandle(), &before, 1);
}

void TGraphicControl::Repaint() {
    Invalidate();
    if (TWinControl* p = GetParent(); p && p->HandleAllocated()) win::UpdateWindow(p->GetHandle());
}

// ---- TCustomControl ----------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    // An invalid DC while there is no window, so that drawing does not create one.
    canvas_.SetSource([this]() -> win::DC { return HandleAllocated() ? win::GetDC(GetHandle()) : win::DC{}; });
}

void TCustomControl::Dispatch(TMessage& m) {
    // Taken before the base sees it, so painting goes through Paint and the canvas and not through
    // the plain brush fill.
    if (m.Msg == win::WM_PAINT) {
        WMPaint(m);
        return;
    }
    TWinControl::Dispatch(m);
}

void TCustomControl::WMPaint(TMessage& m) {
    win::PAINTSTRUCT ps;
    // The area to paint starts as the control's background, so that a
    // Paint that leaves pixels alone leaves them in a known colour, never
    // what was there before.
    const win::DC dc = win::BeginPaint(GetHandle(), &ps);
    win::FillRect(dc, ClientRect(), ColorToRGB(Brush().GetColor()));
    Paint();
    PaintControls();
    win::EndPaint(GetHandle(), &ps);
    m.Result = 0;
}

void TCustomControl::Paint() {
    canvas_.Brush().SetColor(GetColor());
    canvas_.FillRect(ClientRect());
}

}  // namespace vcl
