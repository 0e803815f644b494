// Completion notices of one device: keeps the pending notifying command and
// ends it exactly once with MM_MCINOTIFY (successful, superseded, aborted or
// failure), the device id in lParam. UI thread only.
#pragma once

#include <optional>

#include "platform/mciapi/Mci.h"

namespace mci {

class Notifier {
public:
    explicit Notifier(MCIDEVICEID device) : device_(device) {}
    ~Notifier();

    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    MCIDEVICEID Device() const { return device_; }
    bool HasPending() const { return pending_.has_value(); }
    DWORD_PTR PendingCallback() const { return pending_ ? *pending_ : 0; }

    // A command that runs on after it returned (play, record, a seek without
    // MCI_WAIT). Any pending command ends as superseded. The command becomes
    // pending only when `flags` holds MCI_NOTIFY.
    void Begin(DWORD flags, DWORD_PTR callback);

    // A command that finished before returning: posts successful at once
    // when `flags` holds MCI_NOTIFY. Leaves the pending command alone.
    void Immediate(DWORD flags, DWORD_PTR callback) const;

    // Ends the pending command, if any, with `code`.
    void End(win::WPARAM code);
    void Complete() { End(MCI_NOTIFY_SUCCESSFUL); }
    void Abort() { End(MCI_NOTIFY_ABORTED); }
    void Supersede() { End(MCI_NOTIFY_SUPERSEDED); }
    void Fail() { End(MCI_NOTIFY_FAILURE); }

    // Posts one MM_MCINOTIFY; false when the window is gone or null.
    static bool Post(DWORD_PTR callback, win::WPARAM code, MCIDEVICEID device);

private:
    MCIDEVICEID device_;
    std::optional<DWORD_PTR> pending_;  // callback window of the pending command
};

}  // namespace mci
