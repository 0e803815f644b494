// The audio side of the playback counters (Statistics.h), for the sound
// outputs that see the engine's buffers.
#pragma once

#include <gst/gst.h>

namespace mci {

// Counts the samples of a buffer of raw audio in the format of `caps`.
void CountAudio(GstCaps* caps, GstBuffer* buffer);

}  // namespace mci
