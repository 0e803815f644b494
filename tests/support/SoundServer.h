// Sound devices of a test's own. SoundServer is a real sound server with a
// null sink: a system output as a desktop has one, that plays in real
// time and makes no sound. NoSoundDevices describes a machine with neither
// an output nor an input, whatever the machine running the test has.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/MediaFiles.h"

namespace support {

// A PulseAudio daemon of its own (no system one, no session bus), its
// files in a private folder, ended with the object.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Whether the server answers its clients.
    bool Running() const { return running_; }
    // The value of PULSE_SERVER that reaches it.
    std::string Address() const { return "unix:" + dir_.File("native"); }
    // What the server logged so far: its streams and clients among it.
    std::string Log() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Records what `server`'s output plays into a WAV file (mono, 16 bits at
// `rate`) until the object goes or Stop.
class OutputRecording {
public:
    OutputRecording(const SoundServer& server, const std::string& file, int rate);
    ~OutputRecording() { Stop(); }
    OutputRecording(const OutputRecording&) = delete;
    OutputRecording& operator=(const OutputRecording&) = delete;
    bool Started() const { return pid_ > 0; }
    void Stop();

private:
    pid_t pid_ = -1;
};

// The frequency of the tone in `wav`, from the zero crossings of its loud
// middle (the silence before and after left out); 0 when nothing loud came.
double LoudToneFrequency(const WavData& wav);

// The environment of a process that finds no sound device: no sound server
// to reach, and ALSA's default device a card that does not exist. Writes
// the ALSA configuration into `home`, which becomes the process's HOME
// (ALSA reads it when the process first opens a device: set it before).
std::vector<std::pair<std::string, std::string>> NoSoundDevices(const TempDir& home);

// Sets variables of this process's environment for its lifetime, then
// puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        bool was = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace support
