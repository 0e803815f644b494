// The service's own settings and its debug log: what an application sets
// before it opens devices, and where the technical detail of a failure
// goes. Every part of the service reads them; they know nothing of devices.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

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

}  // namespace mci
