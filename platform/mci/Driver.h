// The one interface that every media device driver sits behind. The service
// owns the device table: it checks the device id, handles sharing, and hands
// each command with its flags and record to the driver of that device.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/mciapi/Mci.h"

namespace mci {

class Notifier;

// What the service knows about a device at the moment it is opened.
struct OpenRequest {
    MCIDEVICEID deviceId = 0;
    std::string typeName;     // lower-case type name chosen by MCI_OPEN_TYPE or the extension; may be empty for an override
    std::string element;      // file name; empty when the open names none
    DWORD flags = 0;          // the MCI_OPEN flags as sent
    DWORD_PTR callback = 0;   // dwCallback of the open record
    const MCI_OPEN_PARMS* params = nullptr;  // the caller's record, for drivers that want more
};

class Driver {
public:
    virtual ~Driver() = default;

    // MCI_OPEN for this device. 0 keeps the device; an error code makes the
    // service drop the driver without handing out the id.
    virtual MCIERROR Open(const OpenRequest& request) = 0;

    // Every later command, MCI_CLOSE included. When MCI_CLOSE answers 0 the
    // service deletes the driver right after; otherwise the device stays.
    virtual MCIERROR Command(UINT command, DWORD flags, void* params) = 0;

    // Called by the service when waking from the engine's threads (see
    // Service.h); drivers without background work ignore it. `direct`
    // is true while a command with MCI_WAIT blocks the UI thread.
    virtual void Pump(bool direct) { (void)direct; }
};

// Given to a factory for each new device; the notifier lives as long as the
// device entry and outlives the driver.
struct DeviceContext {
    MCIDEVICEID deviceId = 0;
    Notifier& notifier;
};

using DriverFactory = std::function<std::unique_ptr<Driver>(DeviceContext& context)>;

// Helpers of the drivers' command handlers.

// True when `flags` holds nothing beyond `allowed`, MCI_NOTIFY and MCI_WAIT:
// a command that names flags it does not know is refused before it acts.
inline bool OnlyFlags(DWORD flags, DWORD allowed) { return (flags & ~(allowed | MCI_NOTIFY | MCI_WAIT)) == 0; }

// The callback window of a command's record (every record starts with
// dwCallback); 0 without a record.
inline DWORD_PTR CallbackOf(const void* params) {
    return params ? static_cast<const MCI_GENERIC_PARMS*>(params)->dwCallback : 0;
}

// Runs the engine (every device's pump) until `done` or `budget` passes;
// false on timeout. For commands with MCI_WAIT.
bool RunEngineUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget);

// MCI_GETDEVCAPS: checks the flags and the record, answers the item through
// `capability` (false for an item the device does not know) and notifies.
MCIERROR AnswerDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p, const std::function<bool(DWORD, DWORD&)>& capability,
                       const Notifier& notifier);

}  // namespace mci
