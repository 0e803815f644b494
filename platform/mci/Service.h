// The media control service: the device table behind mciSendCommandA, the
// choice of driver for MCI_OPEN (by type name, or by the element's
// extension), the table of driver factories, the service's own settings and
// a command observer for tests. UI thread only, except where noted.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Driver.h"

namespace mci {

// Configuration of the service itself. The components never read it; an
// application sets it before opening devices.
struct ServiceSettings {
    enum class AudioOutput {
        Default,  // the system's sound output; the null output when none is reachable
        Null,     // a clocked null output: plays in real time, makes no sound
    };
    // What a playing device does when the system's sound output goes away
    // under it (its sound server ended or its device was unplugged).
    enum class AudioFallback {
        None,  // the device fails: a failure notice, and its transport
               // commands answer MCIERR_WAVE_OUTPUTUNAVAILABLE until reopened
        Null,  // a wave-audio device plays on from where it was on the null
               // output; the other devices fail as with None
    };
    enum class RecordingInput {
        Default,   // the system's capture device
        TestTone,  // a generated sine wave of testToneFrequency, standing in for a microphone
    };

    AudioOutput audioOutput = AudioOutput::Default;
    AudioFallback audioFallback = AudioFallback::None;
    RecordingInput recordingInput = RecordingInput::Default;
    double testToneFrequency = 440.0;  // Hz, for RecordingInput::TestTone
    bool debugLog = false;             // technical detail of failures to stderr

    // The disc in the CD drive: a cue sheet (with its WAVE or BINARY audio
    // files) stands in for a real disc when set; otherwise the drive's
    // device node is read. Either may be overridden by the open's element.
    std::string cdImage;
    std::string cdDevice = "/dev/cdrom";
    // The SoundFont that MIDI files are played with; empty for the system's
    // General MIDI default.
    std::string soundFont;
    // The most memory a video device keeps in decoded frames (at the
    // destination size) so that stepping back onto them needs no seek; it
    // keeps a second of frames at most. 0 keeps none.
    std::size_t frameRingBytes = 64u << 20;
    // How long a media server may leave a stream without an answer (to
    // connect, to a request, while it plays) before the device fails.
    std::chrono::milliseconds networkTimeout{10000};

    // A readable name of the recording input ("test tone 440 Hz").
    std::string RecordingInputName() const;
};

void SetServiceSettings(const ServiceSettings& settings);
ServiceSettings GetServiceSettings();

// Writes a line to stderr when the debug log is on. Any thread.
void DebugLog(const std::string& line);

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

// One row of auto-select's extension table.
struct MediaExtension {
    const char* extension;  // lower case, with the dot
    const char* type;       // device type name
};
// Every extension that auto-select knows (for open dialogs' filters too).
std::span<const MediaExtension> MediaExtensions();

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
// messages, frames). The service's hidden window calls it when woken;
// a driver waiting for MCI_WAIT calls it with direct = true.
void PumpDevices(bool direct);

}  // namespace mci
