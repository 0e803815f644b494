// What the service has put out since the process started: video frames
// drawn into windows, and the audio samples that reached the sound output,
// the system's or the null one (of them, those that were not silent).
// Programs print them to show that playback really happened where nobody
// can watch or listen.
#pragma once

#include <cstdint>

namespace mci {

struct PlaybackStatistics {
    std::uint64_t framesDrawn = 0;      // distinct frames drawn (repaints not counted)
    std::uint64_t framesLate = 0;       // video frames dropped for lateness (by the sink or the decoder)
    std::uint64_t framesDropped = 0;    // frames decoded in time that a newer one replaced before they were drawn
    std::uint64_t framesScaled = 0;     // of the frames drawn, those not made at their destination size
    std::uint64_t audioSamples = 0;     // samples (of all channels) that reached the sound output
    std::uint64_t nonSilentSamples = 0; // of them, those above a quiet threshold
    std::uint64_t frameRingBytes = 0;   // bytes of decoded frames the video devices keep for stepping, now
    std::uint64_t frameRingPeak = 0;    // the most they kept at once
    int lastDrawnWidth = 0;             // the destination rectangle of the last frame drawn
    int lastDrawnHeight = 0;
};

// Any thread.
PlaybackStatistics GetPlaybackStatistics();

// Called by the drivers and the engine (the sound outputs judge their
// buffers in engine/AudioCount.h and count them here).
// `width` x `height`: the destination rectangle the frame was drawn into;
// `scaled`: the frame had to be scaled to it.
void CountFrameDrawn(int width, int height, bool scaled);
void CountFramesLate(std::uint64_t frames);
void CountFrameDropped();
// Samples that reached a sound output, and of them those not silent.
void CountAudioSamples(std::uint64_t samples, std::uint64_t nonSilent);
// Frames kept for stepping grew (or, negative, shrank) by `bytes`.
void CountFrameRingBytes(std::int64_t bytes);

}  // namespace mci
