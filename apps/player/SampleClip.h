// The sample medium the player makes on first use: a few seconds of colour
// bars with a tone, as an AVI with motion-JPEG video and PCM audio (both
// encoders ship with the base GStreamer plugins).
#pragma once

#include <string>

namespace player {

struct ClipFormat {
    int width = 320;
    int height = 240;
    int fps = 25;
    int seconds = 4;
    int toneHz = 440;
};

// Writes the clip to `path` (through a temporary file, so a half-written
// clip is never left behind) unless a clip is there already, or is put
// there by another process while this one writes. Returns an empty string
// on success, else the reason.
std::string WriteSampleClip(const std::string& path, const ClipFormat& format = {});

}  // namespace player
