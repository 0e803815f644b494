// The decoded frames of the stretch a video device shows, as they were
// handed to the window (converted, at the destination size), kept by frame
// number so that a step onto one of them shows it again without the
// pipeline. The frames kept are one unbroken run: a frame that does not
// join the run (after a seek elsewhere) or has another size (after a
// resize) starts a new one. The run is bounded by a count of frames and a
// cap in bytes; past either, the frames farthest from the newest go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/mci/engine/MediaSession.h"

namespace mci {

class FrameRing {
public:
    FrameRing() = default;
    ~FrameRing();
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    // At most `frames` frames and `bytes` bytes (frames of the kept size).
    void SetBounds(std::int64_t frames, std::size_t bytes);
    // How many frames of `width` x `height` (stride in pixels) the bounds allow.
    std::int64_t CapacityFor(int width, int height, int stride) const;

    // Keeps `frame` (sharing its sample) as frame number `number`.
    void Keep(std::int64_t number, const VideoFrame& frame);
    // The kept frame `number`, null when there is none.
    const VideoFrame* Find(std::int64_t number) const;
    void Clear();

    bool Empty() const { return frames_.empty(); }
    std::int64_t First() const { return frames_.empty() ? -1 : frames_.begin()->first; }
    std::int64_t Last() const { return frames_.empty() ? -1 : frames_.rbegin()->first; }
    std::size_t Count() const { return frames_.size(); }
    std::size_t Bytes() const { return bytes_; }
    // Bytes of one kept frame's pixels.
    static std::size_t FrameBytes(const VideoFrame& frame);

private:
    void Erase(std::map<std::int64_t, VideoFrame>::iterator it);

    std::map<std::int64_t, VideoFrame> frames_;
    std::int64_t maxFrames_ = 0;
    std::size_t maxBytes_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace mci
