// The bus messages of a pipeline in a queue of our own; see BusInbox.h.
#include "platform/mci/engine/BusInbox.h"

#include "platform/mci/Waker.h"

namespace mci {

void BusInbox::Attach(GstBus* bus) {
    Detach();
    bus_.reset(GST_BUS(gst_object_ref(bus)));
    gst_bus_set_sync_handler(bus_.get(), &BusInbox::OnMessage, this, nullptr);
}

void BusInbox::Detach() {
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    bus_.reset();
    std::lock_guard lock(lock_);
    queue_.clear();
}

GstBusSyncReply BusInbox::OnMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* inbox = static_cast<BusInbox*>(self);
    {
        // A handler that drops the message owns it: the queue takes it over.
        std::lock_guard lock(inbox->lock_);
        inbox->queue_.emplace_back(message);
    }
    inbox->changed_.notify_all();
    Waker::Wake();
    return GST_BUS_DROP;
}

MessageRef BusInbox::Pop(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(lock_);
    if (queue_.empty() && timeout > std::chrono::nanoseconds::zero())
        changed_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
    if (queue_.empty()) return MessageRef();
    MessageRef message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

}  // namespace mci
