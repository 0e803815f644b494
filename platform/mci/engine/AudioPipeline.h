// An audio-only GStreamer pipeline that a device builds for one source: a
// file that GStreamer decodes (the engine's own media session), a file of
// headerless CD samples, a standard MIDI file rendered with a SoundFont, or
// the audio tracks of a CD drive. Open with a bounded preroll,
// accurate seeks with a stop, play, pause, position and bus events. All
// calls on the UI thread; the streaming threads only wake it (Waker).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/engine/BusInbox.h"
#include "platform/mci/engine/Gst.h"

namespace mci {

class MediaSession;

class AudioPipeline {
public:
    struct Events {
        bool eos = false;
        bool error = false;
        std::string message;  // of the first error
        bool outputLost = false;  // an error of the system's sound output
    };
    AudioPipeline();
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    // 0, or the error that tells why the source cannot be played.
    MCIERROR OpenDecoded(const std::string& path, std::chrono::milliseconds timeout);
    MCIERROR OpenRawCd(const std::string& path, bool bigEndian, std::chrono::milliseconds timeout);
    MCIERROR OpenMidi(const std::string& path, const std::string& soundFont, std::chrono::milliseconds timeout);
    MCIERROR OpenDrive(const std::string& device, std::chrono::milliseconds timeout);

    // Stream time in ns; -1 when unknown.
    std::int64_t Duration() const;
    std::int64_t Position() const;

    // Pauses, then moves to [start, stop) with a flushing, accurate seek.
    // An end of stream from before the seek is dropped, so the next end
    // that Drain reports is the end of this stretch.
    bool SeekSpan(std::int64_t start, std::int64_t stop);
    bool Play();
    bool Pause();

    // The bus messages that arrived since the last call.
    Events Drain();

private:
    MCIERROR Preroll(const std::string& what, std::chrono::milliseconds timeout);
    // Builds front... ! convert ! resample ! sink into a new pipeline.
    MCIERROR Chain(std::vector<ElementRef> front);
    void Collect(GstMessage* message, Events& into);

    std::unique_ptr<MediaSession> session_;  // a decoded file
    ElementRef pipeline_;                    // any other source
    BusInbox inbox_;              // the pipeline's bus messages
    bool attached_ = false;
    Events kept_;  // errors seen while dropping a stale end of stream
};

}  // namespace mci
