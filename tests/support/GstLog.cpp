#include "tests/support/GstLog.h"

#include <glib.h>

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

void Catch(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* message, gpointer data) {
    auto* caught = static_cast<Caught*>(data);
    std::lock_guard guard(caught->lock);
    caught->messages.emplace_back(message ? message : "");
}

Caught& Log() {
    static Caught* const caught = [] {
        auto* c = new Caught;  // outlives every thread that may log at exit
        g_log_set_handler("GStreamer", G_LOG_LEVEL_CRITICAL, Catch, c);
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
