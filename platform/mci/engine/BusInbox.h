// The messages of a pipeline's bus, handed to the UI thread in a queue of
// our own. The bus's own queue cannot be used with a wake-up: its sync
// handler runs before the message is queued, so a UI thread woken from the
// handler may look before the message is there, and then sleeps on it (an
// end of stream seen only at the next, unrelated wake). Here the message is
// queued first and the wake comes after.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/mci/engine/Gst.h"

namespace mci {

class BusInbox {
public:
    BusInbox() = default;
    ~BusInbox() { Detach(); }
    BusInbox(const BusInbox&) = delete;
    BusInbox& operator=(const BusInbox&) = delete;

    // Takes every message of `bus` from now on (set the pipeline to NULL
    // before detaching).
    void Attach(GstBus* bus);
    void Detach();

    // UI thread: the oldest message, waiting at most `timeout` for one;
    // empty when none came.
    MessageRef Pop(std::chrono::nanoseconds timeout = std::chrono::nanoseconds::zero());

private:
    // Streaming thread (see Waker.h): queues the message, then wakes.
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer self);

    BusRef bus_;
    std::mutex lock_;             // guards queue_
    std::condition_variable changed_;
    std::deque<MessageRef> queue_;
};

}  // namespace mci
