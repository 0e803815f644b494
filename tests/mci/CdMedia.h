// Disc images that the CD tests make: three short tracks, each a tone of
// its own, either as one BINARY file of raw CD samples or as one WAVE file
// per track, with the cue sheet that describes them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/MediaFiles.h"

namespace cdtest {

// Track lengths in frames (1/75 s): 1 s, 1.2 s and 2.6 s, long enough for
// "two seconds into the last track".
inline constexpr long kTrackFrames[] = {75, 90, 195};
inline constexpr int kTracks = 3;
inline constexpr long kSamplesPerFrame = 588;  // 44100 / 75

enum class Layout { OneBinary, WavePerTrack };

inline const char* LayoutName(Layout l) { return l == Layout::OneBinary ? "OneBinary" : "WavePerTrack"; }

// Writes the image into `dir`; the path of its cue sheet, or "" on failure.
inline std::string WriteDiscImage(const support::TempDir& dir, Layout layout) {
    const std::string cuePath = dir.File("test disc.cue");
    std::ofstream cue(cuePath);
    cue << "REM made by the CD tests\nTITLE \"Three Tones\"\n";
    if (layout == Layout::OneBinary) {
        std::ofstream bin(dir.File("test disc.bin"), std::ios::binary);
        cue << "FILE \"test disc.bin\" BINARY\n";
        long at = 0;
        for (int t = 0; t < kTracks; ++t) {
            const double hz = 330.0 * (t + 1);
            for (long i = 0; i < kTrackFrames[t] * kSamplesPerFrame; ++i) {
                const auto s = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0)));
                const char b[4] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF),
                                   static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
                bin.write(b, 4);
            }
            char index[64];
            std::snprintf(index, sizeof index, "%02ld:%02ld:%02ld", at / 4500, at / 75 % 60, at % 75);
            cue << "  TRACK 0" << t + 1 << " AUDIO\n    INDEX 01 " << index << "\n";
            at += kTrackFrames[t];
        }
        if (!bin) return {};
    } else {
        for (int t = 0; t < kTracks; ++t) {
            const std::string name = "track " + std::to_string(t + 1) + ".wav";
            if (!support::WriteToneWav(dir.File(name), kTrackFrames[t] * kSamplesPerFrame, 330.0 * (t + 1), 44100, 2))
                return {};
            cue << "FILE \"" << name << "\" WAVE\n  TRACK 0" << t + 1 << " AUDIO\n    INDEX 01 00:00:00\n";
        }
    }
    return cue ? cuePath : std::string();
}

}  // namespace cdtest
