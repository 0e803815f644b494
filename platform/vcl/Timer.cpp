// TTimer on a window-system timer.
#include "platform/vcl/Timer.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdClasses.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Drives a component's periodic event from a window-system timer on an invisible window. Changes
// to the enabled flag or the interval, and the end of loading, all lead to UpdateTimer, which
// decides from the current state whether the timer is set or killed. Ticks come back as WM_TIMER
// through the window procedure, Dispatch and WMTimer to Timer, which calls OnTimer. The window is
// made on the first start and reused by later starts while it still exists.
constexpr win::UINT_PTR kTimerId = 1;

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    Destroying();
    // The window's end (WM_DESTROY) no longer reaches what is left of the timer.
    if (window_) {
        const win::HWND h = window_;
        window_ = win::HWND{};
        win::SetWindowProc(h, nullptr);
        win::DestroyWindow(h);
    }
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
    if (interval == interval_) return;
    interval_ = interval;
    UpdateTimer();
}

// While csLoading is set, UpdateTimer refuses to run, so values assigned then are only recorded;
// this call acts on them.
void TTimer::Loaded() {
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    const bool run = enabled_ && interval_ > 0 && !HasState(csLoading) && !HasState(csDesigning) &&
                     !HasState(csDestroying);
    if (!run) {
        if (running_ && window_) win::KillTimer(window_, kTimerId);
        running_ = false;
        return;
    }
    if (!window_ || !win::IsWindow(window_)) {
        win::CreateParams cp;
        cp.visible = false;
        cp.className = "TTimer";
        cp.proc = [this](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            TMessage m{msg, wp, lp, 0};
            // A message that arrives before window_ is assigned, or after the destructor has
            // cleared it, gets default processing and never reaches Dispatch.
            if (h == window_) Application()->Guard(this, [&] { Dispatch(m); });
            else m.Result = win::DefWindowProc(h, msg, wp, lp);
            return m.Result;
        };
        window_ = win::CreateWindowEx(cp);
        if (!window_) throw EInvalidOperation("Cannot create the window of a timer");
    }
    // Setting a timer with the same window and id replaces the running one, so a changed interval
    // needs no KillTimer first.
    running_ = win::SetTimer(window_, kTimerId, interval_) != 0;
    if (!running_) throw EInvalidOperation("Cannot start a timer");
}

void TTimer::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_TIMER: WMTimer(m); break;
        default: m.Result = win::DefWindowProc(window_, m.Msg, m.WParam, m.LParam); break;
    }
}

void TTimer::WMTimer(TMessage& m) {
    m.Result = 0;
    // A WM_TIMER already queued when the timer was killed can still arrive; running_ is false by
    // then and the tick is dropped.
    if (m.WParam != kTimerId || !running_) return;
    Timer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

namespace published {

void RegisterTimer() {
    RegisterClass<TTimer, TComponent>("TTimer")
        .Boolean("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled, true)
        .Integer("Interval", &TTimer::GetInterval, &TTimer::SetInterval, 1000, "Cardinal", 0, 0xFFFFFFFFll)
        .Event("OnTimer", "TNotifyEvent", &TTimer::OnTimer);
}

}  // namespace published
}  // namespace vcl
