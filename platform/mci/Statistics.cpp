// Counters of what playback put out.
#include "platform/mci/Statistics.h"

#include <algorithm>
#include <atomic>

namespace mci {
namespace {

// Gathers playback counters in process-wide atomics, so the counting functions take no lock.
// GetPlaybackStatistics loads them one after another, so a reading taken during playback can mix
// moments: a frame may already count as drawn but not yet as scaled.
std::atomic<std::uint64_t> framesDrawn{0};
std::atomic<std::uint64_t> framesLate{0};
std::atomic<std::uint64_t> framesDropped{0};
std::atomic<std::uint64_t> framesScaled{0};
std::atomic<std::uint64_t> audioSamples{0};
std::atomic<std::uint64_t> nonSilentSamples{0};
std::atomic<std::int64_t> frameRingBytes{0};
std::atomic<std::int64_t> frameRingPeak{0};
// Width in the high half, height in the low: one load reads both.
std::atomic<std::uint64_t> lastDrawnSize{0};

}  // namespace

PlaybackStatistics GetPlaybackStatistics() {
    const std::uint64_t size = lastDrawnSize.load();
    // The values are matched to the fields by position, so their order must follow the struct. A
    // negative ring count reads as 0 instead of wrapping to a huge unsigned number.
    return PlaybackStatistics{framesDrawn.load(),  framesLate.load(),   framesDropped.load(),
                              framesScaled.load(), audioSamples.load(), nonSilentSamples.load(),
                              static_cast<std::uint64_t>(std::max<std::int64_t>(0, frameRingBytes.load())),
                              static_cast<std::uint64_t>(frameRingPeak.load()),
                              static_cast<int>(size >> 32), static_cast<int>(size & 0xffffffffu)};
}

void CountFrameRingBytes(std::int64_t bytes) {
    const std::int64_t now = frameRingBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = frameRingPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`. With peak 100 and now 150, another thread storing 200
    // first makes the exchange fail, and the loop ends with 200 kept.
    while (now > peak && !frameRingPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void CountFrameDrawn(int width, int height, bool scaled) {
    // One store keeps a reader from pairing one frame's width with another's height.
    lastDrawnSize.store((static_cast<std::uint64_t>(std::max(0, width)) << 32) |
                            static_cast<std::uint32_t>(std::max(0, height)),
                        std::memory_order_relaxed);
    framesDrawn.fetch_add(1, std::memory_order_relaxed);
    if (scaled) framesScaled.fetch_add(1, std::memory_order_relaxed);
}

void CountFramesLate(std::uint64_t frames) { framesLate.fetch_add(frames, std::memory_order_relaxed); }

void CountFrameDropped() { framesDropped.fetch_add(1, std::memory_order_relaxed); }

void CountAudioSamples(std::uint64_t samples, std::uint64_t nonSilent) {
    audioSamples.fetch_add(samples, std::memory_order_relaxed);
    nonSilentSamples.fetch_add(nonSilent, std::memory_order_relaxed);
}

}  // namespace mci
