// The hint's timing, its window and the application's watch over the
// pointer.
#include "platform/vcl/Hints.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

namespace vcl {

// ---- THintTracker ------------------------------------------------------

THintTracker::TAction THintTracker::Move(const THintTarget* target, Clock::time_point now) {
    // Leaving for nowhere clears the target as well as the state, so coming back to the same
    // control counts as a new one and waits the full Pause, even after a press had silenced its
    // hint.
    if (!target) {
        const bool shown = state_ == State::Shown;
        state_ = State::Idle;
        target_ = {};
        return shown ? TAction::Hide : TAction::None;
    }
    // On an unchanged target only a wait is extended. A shown hint keeps the due_ set when it
    // appeared, so small moves don't prolong it, and Done stays Done, so a hint that timed out or
    // was cancelled doesn't return here.
    if (state_ != State::Idle && *target == target_) {
        // Resting means not moving: every move starts the wait again.
        if (state_ == State::Waiting) due_ = now + std::chrono::milliseconds(Pause);
        return TAction::None;
    }
    target_ = *target;
    if (state_ == State::Shown) {
        // From one hint to the next: it shows at once, for its own time.
        due_ = now + std::chrono::milliseconds(HidePause);
        return TAction::Show;
    }
    state_ = State::Waiting;
    due_ = now + std::chrono::milliseconds(Pause);
    return TAction::None;
}

// Done keeps target_, unlike Idle: Move compares against it to tell a further move on the same
// target from one to another.
THintTracker::TAction THintTracker::Cancel() {
    if (state_ == State::Idle) return TAction::None;
    const bool shown = state_ == State::Shown;
    state_ = State::Done;
    return shown ? TAction::Hide : TAction::None;
}

THintTracker::TAction THintTracker::Tick(Clock::time_point now) {
    // The hide time counts from this tick, not from the old due_. With Pause 500 and a rest from 0
    // ms, a tick arriving late at 530 shows the hint and makes it due to hide at 5530.
    if (state_ == State::Waiting && now >= due_) {
        state_ = State::Shown;
        due_ = now + std::chrono::milliseconds(HidePause);
        return TAction::Show;
    }
    if (state_ == State::Shown && now >= due_) {
        state_ = State::Done;
        return TAction::Hide;
    }
    return TAction::None;
}

std::optional<THintTracker::Clock::time_point> THintTracker::Deadline() const {
    if (state_ == State::Waiting || state_ == State::Shown) return due_;
    return std::nullopt;
}

// The control may be half destroyed, so its pointer is only compared, never followed.
THintTracker::TAction THintTracker::Forget(const TComponent* control) {
    if (state_ == State::Idle || target_.control != control) return TAction::None;
    return Move(nullptr, Clock::now());
}

// ---- THintWindow -------------------------------------------------------

namespace {
constexpr int kMarginX = 4;  // inside the frame, beside the text
constexpr int kMarginY = 2;
constexpr int kBelowPointer = 20;  // the pointer's own height
}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    SetEnabled(false);
    SetColor(clInfoBk);
    Canvas().Font().SetColor(clInfoText);
}

void THintWindow::AdjustCreateParams(win::CreateParams& params) {
    params.popup = true;
    params.enabled = false;
    params.text = "hint";
}

TRect THintWindow::CalcHintRect(const std::string& text) {
    // The 1 is the frame on each side: text 50 pixels wide gives 50 + 2 * (1 + 4) = 60. The height
    // comes from a fixed sample, so it doesn't vary with the text.
    const int w = Canvas().TextWidth(text) + 2 * (1 + kMarginX);
    const int h = std::max(Canvas().TextHeight("Wg"), 1) + 2 * (1 + kMarginY);
    return TRect{0, 0, w, h};
}

void THintWindow::ActivateHint(int x, int y, int avoidTop, const std::string& text) {
    const TRect size = CalcHintRect(text);
    const int w = size.Right, h = size.Bottom;
    const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenHeight = win::GetSystemMetrics(win::SM_CYSCREEN);
    // On a screen 600 high with the pointer at 590, y arrives as 610; a hint 19 high would end at
    // 629, so it goes above the pointer, at 590 - 19 = 571.
    if (screenHeight > 0 && y + h > screenHeight) y = avoidTop - h;
    if (screenWidth > 0) x = std::min(x, screenWidth - w);
    if (screenHeight > 0) y = std::min(y, screenHeight - h);
    // Clamping to 0 comes last, so a hint larger than the screen keeps its top-left corner visible
    // and is cut at the other end.
    x = std::max(x, 0);
    y = std::max(y, 0);
    const bool changed = text != text_;
    text_ = text;
    SetBounds(x, y, w, h);
    const win::HWND handle = GetHandle();
    if (changed) Invalidate();
    if (!active_) {
        active_ = true;
        win::ShowWindow(handle, 1);
    }
}

void THintWindow::ReleaseHint() {
    if (!active_) return;
    active_ = false;
    if (HandleAllocated()) win::ShowWindow(GetHandle(), 0);
}

void THintWindow::Dispatch(TMessage& m) {
    if (m.Msg == win::WM_TIMER) {
        if (OnTimer) OnTimer();
        return;
    }
    TCustomControl::Dispatch(m);
}

void THintWindow::Paint() {
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    c.Brush().SetColor(clInfoBk);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(r);
    c.Brush().SetColor(clInfoText);
    c.FrameRect(r);
    // TextOut fills the text's extent with a solid brush first, and the brush now has the text's
    // own colour, so it must be clear for the text to be readable.
    c.Brush().SetStyle(bsClear);
    c.TextOut(1 + kMarginX, 1 + kMarginY, text_);
}

// ---- THintController ---------------------------------------------------

namespace {
constexpr win::UINT_PTR kTimer = 1;

bool IsPress(win::UINT msg) {
    switch (msg) {
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
        case win::WM_MBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK:
        case win::WM_MBUTTONDBLCLK:
        case win::WM_MOUSEWHEEL:
        case win::WM_KEYDOWN: return true;
        default: return false;
    }
}
}  // namespace

THintController::THintController(TComponent* owner) : TComponent(owner) {
    window_ = new THintWindow(this);
    window_->OnTimer = [this] { Tick(); };
}

std::optional<THintTarget> THintController::HintAt(TControl* control, int x, int y) const {
    // A graphic child under the pointer is what it rests on.
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        const auto& children = w->Controls();
        // Searched from the last child back, so the later of two overlapping children wins.
        // Children that are TWinControls are passed over.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            TControl* c = *it;
            if (dynamic_cast<TWinControl*>(c) || !c->GetVisible() || !PtInRect(c->BoundsRect(), TPoint{x, y}))
                continue;
            // From here x and y are relative to the child: a pointer at 42 over a child whose Left
            // is 30 becomes 12. The search must stop now, since the remaining children's bounds
            // are in the parent's coordinates.
            x -= c->GetLeft();
            y -= c->GetTop();
            control = c;
            break;
        }
    }
    // A component on a designer's form is being built, not used.
    if (!control->GetShowHint() || control->HasState(csDesigning)) return std::nullopt;
    THintInfo info;
    info.HintControl = control;
    info.CursorPos = TPoint{x, y};
    info.CursorRect = control->ClientRect();
    for (const TControl* c = control; c && info.HintStr.empty(); c = c->GetParent()) info.HintStr = c->GetHint();
    // The control is asked even when no text was found, so its handler can supply one; a handler
    // that empties the text suppresses the hint just as the answer 1 does.
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info)) != 0 || info.HintStr.empty())
        return std::nullopt;
    return THintTarget{control, info.CursorRect, info.HintStr};
}

void THintController::Observe(const win::MSG& msg) {
    if (!window_) return;
    // The hint window's own messages must not count as pointer moves or presses. HandleAllocated
    // is tested first so that the comparison doesn't create the window.
    if (window_->HandleAllocated() && msg.hwnd == window_->GetHandle()) return;
    if (msg.message == win::WM_MOUSEMOVE) {
        TWinControl* w = TWinControl::FromHandle(msg.hwnd);
        // Dragging with a button down shows nothing.
        if (!w || (msg.wParam & (win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON))) {
            // A drag over a control leaves the tracker in Done, so that target stays silent after
            // the button is released; over a window that is no control the tracker is reset.
            Apply(w ? tracker_.Cancel() : tracker_.Move(nullptr, THintTracker::Clock::now()));
            return;
        }
        const int x = win::GET_X_LPARAM(msg.lParam), y = win::GET_Y_LPARAM(msg.lParam);
        win::POINT screen{x, y};
        win::ClientToScreen(msg.hwnd, &screen);
        pointer_ = TPoint{screen.x, screen.y};
        const std::optional<THintTarget> target = Application()->GetShowHint() ? HintAt(w, x, y) : std::nullopt;
        // The tracker keeps a bare pointer to the control, so its removal must be watched before
        // Move stores it.
        Watch(target ? target->control : nullptr);
        Apply(tracker_.Move(target ? &*target : nullptr, THintTracker::Clock::now()));
    } else if (msg.message == win::WM_MOUSELEAVE) {
        Apply(tracker_.Move(nullptr, THintTracker::Clock::now()));
    } else if (IsPress(msg.message)) {
        Apply(tracker_.Cancel());
    }
}

void THintController::CancelHint() {
    if (window_) Apply(tracker_.Cancel());
}

void THintController::Tick() { Apply(tracker_.Tick(THintTracker::Clock::now())); }

// Callers make sure window_ is not null. Schedule runs even for None, because a move that restarts
// the wait returns None yet changes the deadline.
void THintController::Apply(THintTracker::TAction action) {
    switch (action) {
        case THintTracker::TAction::Show:
            window_->ActivateHint(pointer_.x, pointer_.y + kBelowPointer, pointer_.y, tracker_.Target().text);
            break;
        case THintTracker::TAction::Hide: window_->ReleaseHint(); break;
        case THintTracker::TAction::None: break;
    }
    Schedule();
}

void THintController::Schedule() {
    const std::optional<THintTracker::Clock::time_point> due = tracker_.Deadline();
    // The window is made for the first hint waited for, not before.
    if (!due) {
        if (window_->HandleAllocated()) win::KillTimer(window_->GetHandle(), kTimer);
        return;
    }
    const win::HWND h = window_->GetHandle();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*due - THintTracker::Clock::now()).count();
    // The cast drops fractions, so 1 is added to keep the timer from firing just before due_:
    // 499.6 ms left becomes 499, then 500. An overdue deadline gives 10 ms. A wait cut to 60000 ms
    // ends in a tick that does nothing but schedule the rest.
    win::SetTimer(h, kTimer, static_cast<win::UINT>(std::clamp<long long>(left + 1, 10, 60000)));
}

void THintController::Watch(TControl* control) {
    if (control == watched_) return;
    if (watched_) watched_->RemoveFreeNotification(this);
    watched_ = control;
    if (watched_) watched_->FreeNotification(this);
}

void THintController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // With the pointer cleared, Observe and CancelHint do nothing from then on.
    if (component == window_) {
        window_ = nullptr;
        return;
    }
    if (component == watched_) {
        // Cleared first, so a later Watch doesn't call RemoveFreeNotification on a control that is
        // gone.
        watched_ = nullptr;
        if (window_) Apply(tracker_.Forget(component));
    }
}

}  // namespace vcl
