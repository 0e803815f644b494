// The header of a WAVE file, RIFF or RF64: the format of its PCM and where
// its data lies. RIFF sizes are unsigned 32-bit; RF64 gives 64-bit sizes in
// its "ds64" chunk. Read by the waveaudio device to know a file's length
// where the decoder's own reading stops short (at 2^31 bytes).
#pragma once

#include <cstdint>
#include <string>

namespace mci {

struct WavHeader {
    bool rf64 = false;
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bytesPerFrame = 0;  // the block alignment
    std::uint64_t dataOffset = 0;
    // What the header gives, cut to what the file holds; when the size is
    // unknown (0xFFFFFFFF in RIFF, as a program writing a stream leaves
    // it), all of the file from the data on.
    std::uint64_t dataBytes = 0;

    std::uint64_t Frames() const { return bytesPerFrame ? dataBytes / bytesPerFrame : 0; }
};

// The header of the regular file at `path`; false when it is not a WAVE
// file with a format and a data chunk.
bool ReadWavHeader(const std::string& path, WavHeader& header);

}  // namespace mci
