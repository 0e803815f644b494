// The run of kept frames; see FrameRing.h.
#include "platform/mci/engine/FrameRing.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/mci/Statistics.h"

namespace mci {

// Goes through Clear so that the bytes still held are also taken off the shared statistics.
FrameRing::~FrameRing() { Clear(); }

// Kept frames all have one size, so any of them gives the new capacity. The lowest numbers go
// first; a capacity of 0 empties the run.
void FrameRing::SetBounds(std::int64_t frames, std::size_t bytes) {
    maxFrames_ = std::max<std::int64_t>(0, frames);
    maxBytes_ = bytes;
    if (frames_.empty()) return;
    const VideoFrame& any = frames_.begin()->second;
    const std::int64_t capacity = CapacityFor(any.width, any.height, any.stride);
    while (static_cast<std::int64_t>(frames_.size()) > capacity) Erase(frames_.begin());
}

// Stride is in pixels, at 4 bytes each: stride 656 and height 480 make 1,259,520 bytes.
std::size_t FrameRing::FrameBytes(const VideoFrame& frame) {
    return static_cast<std::size_t>(std::max(frame.stride, frame.width)) * 4 * static_cast<std::size_t>(frame.height);
}

std::int64_t FrameRing::CapacityFor(int width, int height, int stride) const {
    VideoFrame shape;
    shape.width = width;
    shape.height = height;
    shape.stride = stride;
    const std::size_t each = FrameBytes(shape);
    if (each == 0) return 0;
    // The tighter bound wins: 100 frames and 10,000,000 bytes at 640 x 480 (1,228,800 bytes each)
    // allow 8.
    return std::min<std::int64_t>(maxFrames_, static_cast<std::int64_t>(maxBytes_ / each));
}

void FrameRing::Keep(std::int64_t number, const VideoFrame& frame) {
    if (number < 0 || !frame.sample) return;
    if (!frames_.empty()) {
        const VideoFrame& any = frames_.begin()->second;
        const bool sameSize = any.width == frame.width && any.height == frame.height && any.stride == frame.stride;
        // With 10 to 19 kept, 9 and 20 join the run, while 21 starts a new one.
        if (!sameSize || number < First() - 1 || number > Last() + 1) Clear();
    }
    const std::int64_t capacity = CapacityFor(frame.width, frame.height, frame.stride);
    if (capacity <= 0) return;
    // The old copy goes first, so its bytes are deducted and it takes up no room.
    if (auto it = frames_.find(number); it != frames_.end()) Erase(it);
    // Room first, so that the bytes kept never pass the cap; the run keeps
    // the frames nearest the new one.
    while (static_cast<std::int64_t>(frames_.size()) >= capacity) {
        // In a full run of 10 to 19, a new 20 pushes out 10 and a new 9 pushes out 19, so the run
        // stays unbroken.
        if (number - First() >= Last() - number) Erase(frames_.begin());
        else Erase(std::prev(frames_.end()));
    }
    VideoFrame kept;
    // Takes a further reference; the pixels are shared, not copied.
    kept.sample = SampleRef(gst_sample_ref(frame.sample.get()));
    kept.time = frame.time;
    kept.width = frame.width;
    kept.height = frame.height;
    kept.stride = frame.stride;
    const std::size_t size = FrameBytes(kept);
    frames_.emplace(number, std::move(kept));
    bytes_ += size;
    CountFrameRingBytes(static_cast<std::int64_t>(size));
}

// The pointer leads into the map and lasts only until Keep, SetBounds or Clear removes that frame.
const VideoFrame* FrameRing::Find(std::int64_t number) const {
    const auto it = frames_.find(number);
    return it == frames_.end() ? nullptr : &it->second;
}

void FrameRing::Clear() {
    while (!frames_.empty()) Erase(frames_.begin());
}

void FrameRing::Erase(std::map<std::int64_t, VideoFrame>::iterator it) {
    // Read before the erase, which invalidates `it`.
    const std::size_t size = FrameBytes(it->second);
    frames_.erase(it);
    bytes_ -= size;
    CountFrameRingBytes(-static_cast<std::int64_t>(size));
}

}  // namespace mci
