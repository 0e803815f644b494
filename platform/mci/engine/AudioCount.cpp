// Judging the sound outputs' buffers for the playback counters; see
// AudioCount.h.
#include "platform/mci/engine/AudioCount.h"

#include <gst/audio/audio.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/mci/Statistics.h"

namespace mci {
namespace {

// About -60 dB of full scale.
constexpr double kQuiet = 0.001;

// Counts the samples whose size, scaled to a full scale of 1.0, exceeds kQuiet. For 16-bit samples
// the threshold is 32.768, so 32 is quiet and 33 is loud. The copy through memcpy avoids reading a
// T from an unaligned address.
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

// Missing caps, caps that are not raw audio and a buffer that cannot be mapped count nothing.
void CountAudio(GstCaps* caps, GstBuffer* buffer) {
    GstAudioInfo info;
    if (!caps || !buffer || !gst_audio_info_from_caps(&info, caps)) return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const int width = GST_AUDIO_INFO_WIDTH(&info) / 8;
    // Samples of all channels, not frames: 4096 bytes of 16-bit stereo give 2048. A format without
    // a whole-byte width gives 0 rather than a division by zero.
    const std::size_t count = width > 0 ? map.size / static_cast<std::size_t>(width) : 0;
    std::uint64_t loud = 0;
    switch (GST_AUDIO_INFO_FORMAT(&info)) {
        case GST_AUDIO_FORMAT_S16LE: loud = Loud<std::int16_t>(map.data, count, 1.0 / 32768.0); break;
        case GST_AUDIO_FORMAT_S32LE: loud = Loud<std::int32_t>(map.data, count, 1.0 / 2147483648.0); break;
        case GST_AUDIO_FORMAT_F32LE: loud = Loud<float>(map.data, count, 1.0); break;
        case GST_AUDIO_FORMAT_F64LE: loud = Loud<double>(map.data, count, 1.0); break;
        // Unsigned samples rest at 128. One step away is already 1/128, about 0.008 and above
        // kQuiet, so everything but 128 is loud.
        case GST_AUDIO_FORMAT_U8:
            for (std::size_t i = 0; i < count; ++i)
                if (std::abs(static_cast<int>(map.data[i]) - 128) > 0) ++loud;
            break;
        default: break;  // counted, not judged
    }
    gst_buffer_unmap(buffer, &map);
    CountAudioSamples(count, loud);
}

}  // namespace mci
