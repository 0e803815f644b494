// Hints: the small window with a control's Hint that shows once the
// pointer has rested on the control for a while.
//
// THintTracker is the timing alone (what to show and when, from the
// pointer's moves, presses and keys and the clock), with no window, so
// that it can be driven by a test's own clock. THintWindow draws a hint:
// a top-level popup in the info colours with a 1-pixel frame, which never
// takes the focus, activation or input. THintController joins them for
// the application: it watches the messages the loop hands out, finds the
// control under the pointer and its hint, and shows and hides the window
// on a timer of its own.
//
// A control shows its hint when ShowHint is set (and the application's
// ShowHint); the text is its Hint or, when that is empty, the nearest
// parent's; a control being designed shows none. Before it shows, the
// control gets CM_HINTSHOW with a
// THintInfo: it may change the text and the area of itself that the hint
// stands for (one hint per button of a strip), or answer 1 to show none.
// A move to another area or control shows that one's hint at once while a
// hint is up; a press or a key hides it until the pointer goes elsewhere.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"

namespace win {
struct MSG;
}

namespace vcl {

// lParam: the THintInfo to fill in; the answer 1 shows no hint there.
inline constexpr win::UINT CM_HINTSHOW = CM_BASE + 3;

struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint CursorPos;      // the pointer, in the control's client coordinates
    TRect CursorRect;      // the area the hint stands for; the client area unless changed
    std::string HintStr;   // the text shown
};

// What the pointer rests on: a control, the area of it that one hint
// stands for and the text.
struct THintTarget {
    TControl* control = nullptr;
    TRect area;
    std::string text;
    friend bool operator==(const THintTarget&, const THintTarget&) = default;
};

class THintTracker {
public:
    using Clock = std::chrono::steady_clock;
    enum class TAction { None, Show, Hide };

    // How long the pointer rests before the hint shows, and how long the
    // hint stays (milliseconds).
    int Pause = 500;
    int HidePause = 5000;

    // The pointer is over `target` (null: over nothing with a hint). A
    // move within the same target while waiting starts the wait again.
    TAction Move(const THintTarget* target, Clock::time_point now);
    // A press or a key: the hint goes and stays away until the pointer
    // moves to another target.
    TAction Cancel();
    // The clock moved on: the wait or the hint's time may be over.
    TAction Tick(Clock::time_point now);
    // When Tick has something to do next, if ever.
    std::optional<Clock::time_point> Deadline() const;

    bool Shown() const { return state_ == State::Shown; }
    // The target of the hint shown or waited for.
    const THintTarget& Target() const { return target_; }
    // The control went away: nothing of it is shown or waited for.
    TAction Forget(const TComponent* control);

private:
    enum class State { Idle, Waiting, Shown, Done };
    State state_ = State::Idle;
    THintTarget target_;
    Clock::time_point due_{};
};

// The window a hint shows in. It is a parentless popup, created disabled:
// it takes no input and is never activated.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    std::string ClassName() const override { return "THintWindow"; }

    // The size the text needs, frame and margins included.
    TRect CalcHintRect(const std::string& text);
    // Shows the text with the window's top-left corner near (x, y) in
    // screen coordinates, moved to stay on the screen: above `avoidTop`
    // (the pointer's top) when it would not fit below.
    void ActivateHint(int x, int y, int avoidTop, const std::string& text);
    void ReleaseHint();
    bool Active() const { return active_; }
    const std::string& Text() const { return text_; }

    // The window's WM_TIMER: the controller's clock.
    std::function<void()> OnTimer;

protected:
    void AdjustCreateParams(win::CreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void Paint() override;

private:
    std::string text_;
    bool active_ = false;
};

class THintController : public TComponent {
public:
    explicit THintController(TComponent* owner);
    std::string ClassName() const override { return "THintController"; }

    // A message the loop is about to hand out.
    void Observe(const win::MSG& msg);
    // Hides the hint shown (until the pointer moves elsewhere).
    void CancelHint();
    // The hint's window (null before the first hint).
    THintWindow* Window() const { return window_; }
    THintTracker& Tracker() { return tracker_; }

    void Notification(TComponent* component, TOperation operation) override;

private:
    // The hint the pointer at (x, y) in `control`'s client coordinates
    // would show, if any.
    std::optional<THintTarget> HintAt(TControl* control, int x, int y) const;
    void Apply(THintTracker::TAction action);
    void Schedule();
    void Tick();
    void Watch(TControl* control);

    THintTracker tracker_;
    THintWindow* window_ = nullptr;  // owned (as its owner)
    TControl* watched_ = nullptr;    // whose removal the controller hears of
    TPoint pointer_;                 // the pointer's last place on the screen
};

}  // namespace vcl
