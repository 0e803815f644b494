// Counters of what playback put out.
#include "platform/mci/Statistics.h"
#include "platform/mci/engine/AudioCount.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace mci {
namespace {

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

// About -60 dB of full scale.
constexpr double kQuiet = 0.001;

template <typename T>
std::uint64_t Loud(const guint8* data, std::size_t count, double scale) {
    std::uint64_t loud = 0;
    for (std::size_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, data + i * sizeof(T), sizeof(T));
        if (std::fabs(static_cast<double>(v) * scale) > kQuiet) ++loud;
    }
    return loud;
}

}  // namespace

PlaybackStatistics GetPlaybackStatistics() {
    const std::uint64_t size = lastDrawnSize.load();
    return PlaybackStatistics{framesDrawn.load(),  framesLate.load(),   framesDropped.load(),
                              framesScaled.load(), audioSamples.load(), nonSilentSamples.load(),
                              static_cast<std::uint64_t>(std::max<std::int64_t>(0, frameRingBytes.load())),
                              static_cast<std::uint64_t>(frameRingPeak.load()),
                              static_cast<int>(size >> 32), static_cast<int>(size & 0xffffffffu)};
}

void CountFrameRingBytes(std::int64_t bytes) {
    const std::int64_t now = frameRingBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = frameRingPeak.load(std::memory_order_relaxed);
    while (now > peak && !frameRingPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void CountFrameDrawn(int width, int height, bool scaled) {
    lastDrawnSize.store((static_cast<std::uint64_t>(std::max(0, width)) << 32) |
                            static_cast<std::uint32_t>(std::max(0, height)),
                        std::memory_order_relaxed);
    framesDrawn.fetch_add(1, std::memory_order_relaxed);
    if (scaled) framesScaled.fetch_add(1, std::memory_order_relaxed);
}

void CountFramesLate(std::uint64_t frames) { framesLate.fetch_add(frames, std::memory_order_relaxed); }

void CountFrameDropped() { framesDropped.fetch_add(1, std::memory_order_relaxed); }

void CountAudio(GstCaps* caps, GstBuffer* buffer) {
    GstAudioInfo info;
    if (!caps || !buffer || !gst_audio_info_from_caps(&info, caps)) return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const int width = GST_AUDIO_INFO_WIDTH(&info) / 8;
    const std::size_t count = width > 0 ? map.size / static_cast<std::size_t>(width) : 0;
    std::uint64_t loud = 0;
    switch (GST_AUDIO_INFO_FORMAT(&info)) {
        case GST_AUDIO_FORMAT_S16LE: loud = Loud<std::int16_t>(map.data, count, 1.0 / 32768.0); break;
        case GST_AUDIO_FORMAT_S32LE: loud = Loud<std::int32_t>(map.data, count, 1.0 / 2147483648.0); break;
        case GST_AUDIO_FORMAT_F32LE: loud = Loud<float>(map.data, count, 1.0); break;
        case GST_AUDIO_FORMAT_F64LE: loud = Loud<double>(map.data, count, 1.0); break;
        case GST_AUDIO_FORMAT_U8:
            for (std::size_t i = 0; i < count; ++i)
                if (std::abs(static_cast<int>(map.data[i]) - 128) > 0) ++loud;
            break;
        default: break;  // counted, not judged
    }
    gst_buffer_unmap(buffer, &map);
    audioSamples.fetch_add(count, std::memory_order_relaxed);
    nonSilentSamples.fetch_add(loud, std::memory_order_relaxed);
}

}  // namespace mci
