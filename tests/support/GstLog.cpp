#include "tests/support/GstLog.h"

#include <glib.h>

#include <cstring>
#include <mutex>

namespace support {

namespace {

// One handler for the process, installed on first use and never removed:
// GLib calls a handler outside its own lock, so one removed while a
// streaming thread logs could run after its state was gone.
struct Caught {
    std::mutex lock;
    std::vector<std::string> messages;
};

void Catch(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    // Warnings count where they name one of the service's own elements
    // (their names begin with "pellax-"): a pad of ours that got its
    // events out of order. GStreamer's bins warn of their own pads too:
    // those are printed as before.
    if ((level & G_LOG_LEVEL_WARNING) && (!message || !std::strstr(message, "pellax-"))) {
        g_log_default_handler(domain, level, message, nullptr);
        return;
    }
    auto* caught = static_cast<Caught*>(data);
    std::lock_guard guard(caught->lock);
    caught->messages.emplace_back(message ? message : "");
}

Caught& Log() {
    static Caught* const caught = [] {
        auto* c = new Caught;  // outlives every thread that may log at exit
        g_log_set_handler("GStreamer", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), Catch,
                          c);
        return c;
    }();
    return *caught;
}

}  // namespace

GstCriticals::GstCriticals() {
    Caught& log = Log();
    std::lock_guard guard(log.lock);
    first_ = log.messages.size();
}

std::vector<std::string> GstCriticals::Messages() const {
    Caught& log = Log();
    std::lock_guard guard(log.lock);
    return {log.messages.begin() + static_cast<std::ptrdiff_t>(first_), log.messages.end()};
}

}  // namespace support
