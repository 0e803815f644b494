// See EngineLog.h.
#include "tests/support/EngineLog.h"

#include <glib.h>

namespace support {

namespace {

// Any thread: the engine's streaming threads warn too.
void CountCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer count) {
    ++*static_cast<std::atomic<int>*>(count);
    g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

EngineCriticals::EngineCriticals() {
    handler_ = g_log_set_handler("GStreamer", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                                 &CountCritical, &count_);
}

EngineCriticals::~EngineCriticals() { g_log_remove_handler("GStreamer", handler_); }

}  // namespace support
