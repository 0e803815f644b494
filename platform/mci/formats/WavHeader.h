// The header of a WAVE file, RIFF or RF64: the format of its samples and
// where its data lies. RIFF sizes are unsigned 32-bit; RF64 gives 64-bit
// sizes in its "ds64" chunk. The waveaudio device plays every WAVE file
// from what this reader finds (RiffSource), never from the engine's own
// parser, so that an odd-sized chunk, a file cut short or one past 2 GiB
// has the length its data holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

struct WavHeader {
    // How the samples are coded; Other for a coding that the engine must
    // parse itself (MPEG audio, GSM and the like in a WAVE file).
    enum class Coding { Other, Pcm, Float, MuLaw, ALaw, ImaAdpcm, MsAdpcm };

    bool rf64 = false;
    Coding coding = Coding::Other;
    unsigned formatTag = 0;      // after WAVE_FORMAT_EXTENSIBLE, its subformat's
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bytesPerFrame = 0;  // the block alignment: a frame, or an ADPCM block
    unsigned bitsPerSample = 0;  // of the container
    unsigned validBits = 0;      // of the sample within it (extensible), else bitsPerSample
    unsigned samplesPerBlock = 0;  // ADPCM: sample frames in one block
    std::uint32_t channelMask = 0;  // extensible: the speakers, 0 when not given
    std::vector<unsigned char> extra;  // the format's bytes after its size field
    std::int64_t factFrames = -1;  // the "fact" chunk's (or ds64's) sample count; -1 none
    std::uint64_t dataOffset = 0;
    // What the header gives, cut to what the file holds; when the size is
    // unknown (0xFFFFFFFF in RIFF, as a program writing a stream leaves
    // it), all of the file from the data on.
    std::uint64_t dataBytes = 0;

    // Whole sample frames, or ADPCM blocks, in the data.
    std::uint64_t Blocks() const { return bytesPerFrame ? dataBytes / bytesPerFrame : 0; }
    // The sample frames that can be decoded from the data: whole frames of
    // PCM; the samples of ADPCM blocks, a last one cut short too, never
    // more than a "fact" chunk counts.
    std::uint64_t Frames() const;
    // The coding is one that RiffSource gives the engine as raw audio or
    // to a decoder of its own, with a timeline of exact samples.
    bool Playable() const { return coding != Coding::Other && Frames() > 0; }
};

// The header of the regular file at `path`; false when it is not a WAVE
// file with a format and a data chunk.
bool ReadWavHeader(const std::string& path, WavHeader& header);

}  // namespace mci
