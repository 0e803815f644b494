// The service's settings and its debug log; see Settings.h.
#include "platform/mci/Settings.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace mci {

namespace {

// Keeps one process-wide copy of the settings behind a lock and hands out copies of it; the debug
// flag is mirrored in an atomic so that DebugLog needs no lock.
std::mutex gSettingsLock;
ServiceSettings gSettings;
std::atomic<bool> gDebugLog{false};

}  // namespace

std::string ServiceSettings::RecordingInputName() const {
    if (recordingInput == RecordingInput::TestTone) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "test tone %g Hz", testToneFrequency);
        return buf;
    }
    return "default capture device";
}

void SetServiceSettings(const ServiceSettings& settings) {
    std::lock_guard lock(gSettingsLock);
    gSettings = settings;
    // Set while the lock is held, so that after two concurrent calls the flag matches the settings
    // kept.
    gDebugLog = settings.debugLog;
}

ServiceSettings GetServiceSettings() {
    std::lock_guard lock(gSettingsLock);
    return gSettings;
}

void DebugLog(const std::string& line) {
    if (gDebugLog) std::fprintf(stderr, "mci: %s\n", line.c_str());
}

}  // namespace mci
