// TTimer: fires OnTimer every Interval milliseconds while Enabled, from
// the message loop (a window-system timer on a hidden window of its own),
// so its handler runs on the user-interface thread between other messages.
#pragma once

#include "platform/vcl/Component.h"
#include "platform/vcl/Event.h"
#include "platform/vcl/Forward.h"
#include "platform/win/Types.h"

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }

    // Default true. A timer runs while enabled with a non-zero interval;
    // it does not run while loading or designing.
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Milliseconds between events, default 1000; 0 stops the timer.
    // Setting it starts the interval afresh.
    unsigned GetInterval() const { return interval_; }
    void SetInterval(unsigned interval);

    void Loaded() override;

    // Whether the window-system timer is set now.
    bool Running() const { return running_; }

    TNotifyEvent OnTimer;

protected:
    // Fires OnTimer.
    virtual void Timer();

private:
    void Dispatch(TMessage& m);
    void WMTimer(TMessage& m);
    // Sets or kills the window-system timer after any change.
    void UpdateTimer();

    win::HWND window_;  // created when the timer first runs
    bool enabled_ = true;
    unsigned interval_ = 1000;
    bool running_ = false;
};

}  // namespace vcl
