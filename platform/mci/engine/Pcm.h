// Audio held in memory as 16-bit PCM: decoding a file into it and writing
// it out as a WAV file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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

// Decodes `path` (any audio GStreamer reads) piece by piece, at the
// file's own rate and channels: `format` is called once with the rate and
// channels before the first samples, `samples` with each run of
// interleaved 16-bit samples (whole frames) as it comes; either returning
// false stops the decode (the result is then 0). The decoder waits while
// `samples` works, so what is held at a time stays a few buffers however
// long the file is. It gives up with MCIERR_DEVICE_NOT_READY when nothing
// comes for `stall`, or when `timeout` (zero: none) has passed in all, and
// stops early (result 0) once `cancel` is set. MPEG audio with a LAME tag
// comes as the device plays it: past the encoder's and the decoder's
// delay and short of the padding.
struct AudioStreamSink {
    std::function<bool(int rate, int channels)> format;
    std::function<bool(const std::int16_t* samples, std::size_t frames)> samples;
};
MCIERROR DecodeAudioStream(const std::string& path, const AudioStreamSink& sink, std::chrono::milliseconds stall,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds::zero(),
                           const std::atomic<bool>* cancel = nullptr);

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

// The 44 bytes of a PCM WAV file's header for `dataBytes` of 16-bit audio.
std::string WavHeader16(int rate, int channels, std::uint64_t dataBytes);

}  // namespace mci
