// The media control service: the device table behind mciSendCommandA, the
// choice of driver for MCI_OPEN (by type name, or by the element's
// extension), the table of driver factories and a command observer for
// tests. Its settings and debug log (Settings.h) and the extension table
// (MediaTable.h) come with it. UI thread only, except where noted.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Driver.h"
#include "platform/mci/MediaTable.h"
#include "platform/mci/Settings.h"

namespace mci {

// RAII handle of an installed factory: removing it restores what was there.
class FactoryGuard {
public:
    FactoryGuard() = default;
    FactoryGuard(FactoryGuard&& other) noexcept;
    FactoryGuard& operator=(FactoryGuard&& other) noexcept;
    ~FactoryGuard();

    void Release();  // uninstall now

private:
    friend FactoryGuard InstallDriver(const std::string&, DriverFactory);
    friend FactoryGuard InstallDriverOverride(DriverFactory);
    explicit FactoryGuard(std::uint64_t token) : token_(token) {}
    std::uint64_t token_ = 0;
};

// Installs the factory for a device type name (matched without regard to
// case). The newest installation of a name wins until its guard goes.
[[nodiscard]] FactoryGuard InstallDriver(const std::string& typeName, DriverFactory factory);

// Installs a factory that takes every MCI_OPEN, whatever its type or element
// (the scripted test device). The newest override wins until its guard goes.
[[nodiscard]] FactoryGuard InstallDriverOverride(DriverFactory factory);

// The type name that auto-select gives an element, from its extension
// (".wav" -> "waveaudio"); empty when the extension is unknown.
std::string DeviceTypeForElement(const std::string& element);

// The type name that auto-select gives a file: by its extension, else by
// what it holds (a MIDI or cue-sheet header, else GStreamer's type
// finding); empty when neither names a device.
std::string DeviceTypeForFile(const std::string& path);

// Every call of mciSendCommandA, after it has run. `reachedDriver` is false
// for calls answered by the service alone (device 0 or an unknown id, a
// refused open, a close of one share of a shared device).
struct CommandEvent {
    MCIDEVICEID device = 0;
    UINT command = 0;
    DWORD flags = 0;
    const void* params = nullptr;
    MCIERROR result = 0;
    bool reachedDriver = false;
};
using CommandObserver = std::function<void(const CommandEvent&)>;
// Replaces the observer (empty to remove); returns the previous one.
CommandObserver SetCommandObserver(CommandObserver observer);

// Ids of the open devices, lowest first (diagnostics and tests).
std::vector<MCIDEVICEID> OpenDevices();

// Lets every open device take what the engine's threads handed over (bus
// messages, frames). The service installs it in the waker, through which
// the hidden window calls it when woken and a driver waiting for MCI_WAIT
// calls it with direct = true.
void PumpDevices(bool direct);

}  // namespace mci
