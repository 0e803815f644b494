// A hook for whoever has events of its own to wait on (a screen presenter
// with its display connection): the message loop then sleeps in the
// waiter instead of on its own condition variable, so that it wakes for
// screen input and for posted messages alike.
#pragma once

#include <chrono>

namespace win {

class MessageWaiter {
public:
    virtual ~MessageWaiter() = default;
    // UI thread. Sleeps until Wake is called, an event of the waiter's own
    // arrives, or `timeout` passes (zero: only look), and handles its own
    // events (input goes into the window system). The loop checks the
    // queue again after every return, so returning early is harmless.
    virtual void Wait(std::chrono::milliseconds timeout) = 0;
    // Any thread: makes a Wait in progress, or the next one, return soon.
    // Called for every post and wake-up of the message loop.
    virtual void Wake() = 0;
};

// Installs the waiter (null: the loop's own sleep again). UI thread; once
// it returns, no other thread is still inside the previous waiter's Wake.
void SetMessageWaiter(MessageWaiter* waiter);

}  // namespace win
