// Running the message loop in tests until something has happened.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/win/Window.h"
#include "tests/support/Timing.h"

namespace support {

// Dispatches what the window system's queue holds.
inline void DispatchQueued() {
    win::MSG msg;
    while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
}

// Runs `pump` and sleeps for messages for `span` exactly (no slack: what
// a test lets happen in that time is part of what it checks).
inline void PumpFor(std::chrono::milliseconds span, const std::function<void()>& pump = DispatchQueued) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    for (;;) {
        pump();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        win::WaitMessage(std::min(left, std::chrono::milliseconds(20)));
    }
}

// Runs `pump` and sleeps for messages until `done`, at most `timeout`
// (widened by the time slack); false on timeout.
inline bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      const std::function<void()>& pump = DispatchQueued) {
    const auto deadline = std::chrono::steady_clock::now() + Slack(timeout);
    for (;;) {
        if (done()) return true;
        pump();
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        win::WaitMessage(std::min(left, std::chrono::milliseconds(20)));
    }
}

}  // namespace support
