// What the first frame of an MPEG audio file says of the whole stream: the
// frame count of its Xing, Info or VBRI header and the encoder's delay and
// padding in its LAME tag. With them the stream's exact length and the
// samples of real sound within its frames are known without decoding it:
// the engine decodes every frame whole, so the device plays from past the
// delay to short of the padding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace mci {

struct MpegAudioHeader {
    unsigned rate = 0;
    unsigned samplesPerFrame = 0;
    int layer = 0;
    std::uint64_t firstFrame = 0;  // offset of the header frame, past an ID3v2 tag
    std::uint64_t fileBytes = 0;
    std::int64_t frames = -1;      // audio frames the header counts; -1 none
    std::int64_t bytes = -1;       // bytes of the stream it counts, its own frame too; -1 none
    int delay = -1;                // LAME tag: samples the encoder put before the sound; -1 none
    int padding = -1;              // and after it, to fill the last frame

    // The decoder's own delay (the synthesis filter's) on top of the
    // encoder's, for layer III: what every decoder leaves out.
    static constexpr int kDecoderDelay = 529;

    // The header counts the frames of a file that holds them all; a file
    // cut short (a download stopped) holds fewer bytes than it counts.
    bool Whole() const { return frames > 0 && (bytes < 0 || firstFrame + static_cast<std::uint64_t>(bytes) <= fileBytes); }
    // Samples of the decoded stream before the first of its sound.
    std::int64_t SkipStart() const { return layer == 3 && delay >= 0 ? delay + kDecoderDelay : 0; }
    // Samples of sound in all the frames the header counts.
    std::int64_t Samples() const {
        if (frames <= 0) return -1;
        const std::int64_t all = frames * static_cast<std::int64_t>(samplesPerFrame);
        return layer == 3 && delay >= 0 ? std::max<std::int64_t>(0, all - delay - padding) : all;
    }
};

// Reads the first frame of the MPEG audio file at `path` (after an ID3v2
// tag); false when it does not start with one.
bool ReadMpegAudioHeader(const std::string& path, MpegAudioHeader& header);

}  // namespace mci
