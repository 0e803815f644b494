// Disc images that the CD tests make: three short tracks, either as one
// BINARY file of raw CD samples or as one WAVE file per track, with the
// cue sheet that describes them. Track 2 is a tone and tracks 1 and 3 are
// silent, and a stretch of tone before track 1 (its pregap, which is not
// part of the disc) must never be heard: what a play puts out shows
// whether it played the right part of the files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MediaFiles.h"

namespace cdtest {

// Track lengths in frames (1/75 s): 1 s, 1.2 s and 2.6 s, long enough for
// "two seconds into the last track".
inline constexpr long kTrackFrames[] = {75, 90, 195};
inline constexpr bool kTrackSounds[] = {false, true, false};
inline constexpr long kPregapFrames = 20;
inline constexpr int kTracks = 3;
inline constexpr long kSamplesPerFrame = 588;  // 44100 / 75

enum class Layout { OneBinary, WavePerTrack };

inline const char* LayoutName(Layout l) { return l == Layout::OneBinary ? "OneBinary" : "WavePerTrack"; }

// Stereo 16-bit samples, little-endian: `frames` CD frames of a 660 Hz tone
// or of silence.
inline void AppendAudio(std::string& bytes, long frames, bool tone) {
    for (long i = 0; i < frames * kSamplesPerFrame; ++i) {
        const auto s = tone ? static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 660.0 * i / 44100.0)))
                            : std::int16_t{0};
        const char b[4] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF),
                           static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
        bytes.append(b, 4);
    }
}

inline bool WriteFile(const std::string& path, const std::string& header, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << header << data;
    return static_cast<bool>(out);
}

inline std::string WavHeader(std::size_t dataBytes) {
    std::string h = "RIFF....WAVEfmt ";
    auto put = [&h](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(16, 4);
    put(1, 2);          // PCM
    put(2, 2);          // stereo
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    h += "data";
    put(static_cast<std::uint32_t>(dataBytes), 4);
    const std::uint32_t riff = static_cast<std::uint32_t>(h.size() - 8 + dataBytes);
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    return h;
}

inline std::string Msf(long frames) {
    char text[64];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

// Writes the image into `dir`; the path of its cue sheet, or "" on failure.
inline std::string WriteDiscImage(const support::TempDir& dir, Layout layout) {
    std::string cue = "REM made by the CD tests\nTITLE \"Silence, Tone, Silence\"\n";
    if (layout == Layout::OneBinary) {
        std::string data;
        AppendAudio(data, kPregapFrames, true);
        cue += "FILE \"test disc.bin\" BINARY\n";
        long at = kPregapFrames;
        for (int t = 0; t < kTracks; ++t) {
            AppendAudio(data, kTrackFrames[t], kTrackSounds[t]);
            cue += "  TRACK 0" + std::to_string(t + 1) + " AUDIO\n";
            if (t == 0) cue += "    INDEX 00 00:00:00\n";
            cue += "    INDEX 01 " + Msf(at) + "\n";
            at += kTrackFrames[t];
        }
        if (!WriteFile(dir.File("test disc.bin"), "", data)) return {};
    } else {
        for (int t = 0; t < kTracks; ++t) {
            std::string data;
            if (t == 0) AppendAudio(data, kPregapFrames, true);
            AppendAudio(data, kTrackFrames[t], kTrackSounds[t]);
            const std::string name = "track " + std::to_string(t + 1) + ".wav";
            if (!WriteFile(dir.File(name), WavHeader(data.size()), data)) return {};
            cue += "FILE \"" + name + "\" WAVE\n  TRACK 0" + std::to_string(t + 1) + " AUDIO\n";
            cue += t == 0 ? "    INDEX 00 00:00:00\n    INDEX 01 " + Msf(kPregapFrames) + "\n" : "    INDEX 01 00:00:00\n";
        }
    }
    const std::string cuePath = dir.File("test disc.cue");
    return WriteFile(cuePath, "", cue) ? cuePath : std::string();
}

}  // namespace cdtest
