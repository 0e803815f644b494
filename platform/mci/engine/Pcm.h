// Audio held in memory as 16-bit PCM: decoding a file into it and writing
// it out as a WAV file.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/win/FileWriter.h"

namespace mci {

struct PcmAudio {
    int rate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved

    std::int64_t Frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    int BytesPerFrame() const { return 2 * channels; }
};

// Decodes the whole of `path` (any audio GStreamer reads) into `out`, at
// the file's own rate and channels; gives up after `timeout`. A WAVE file
// is read as it plays, through RiffSource.
MCIERROR DecodeAudioFile(const std::string& path, PcmAudio& out, std::chrono::milliseconds timeout);

// The most audio a WAV file holds: its sizes are 32-bit counts.
inline constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// Writes `audio` as a PCM WAV file through a win::FileWriter: a failure
// leaves no partial file and the old file, if any, untouched; only a
// regular file is replaced, and it keeps its mode. A new file has `mode`
// less the umask. `error`, when given, says why a write failed (TooLarge
// for more than kMaxWavDataBytes).
bool WriteWavFile(const std::string& path, const PcmAudio& audio, unsigned mode = 0666,
                  win::FileWriteError* error = nullptr);

}  // namespace mci
