// An audio-only GStreamer pipeline that a device builds for one source: a
// file that GStreamer decodes (with a hook that sees every element it
// makes, to give a synthesiser its SoundFont), a file of headerless CD
// samples, or the audio tracks of a CD drive. Open with a bounded preroll,
// accurate seeks with a stop, play, pause, position and bus events. All
// calls on the UI thread; the streaming threads only wake it (Waker).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "mplayer2/mci/Mci.h"
#include "platform/mci/Gst.h"

namespace mci {

class AudioPipeline {
public:
    struct Events {
        bool eos = false;
        bool error = false;
        std::string message;  // of the first error
    };
    // Called on a streaming thread for each element the decoder makes.
    using ElementSetup = std::function<void(GstElement*)>;

    AudioPipeline();
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    // 0, or the error that tells why the source cannot be played.
    MCIERROR OpenDecoded(const std::string& path, ElementSetup setup, std::chrono::milliseconds timeout);
    MCIERROR OpenRawCd(const std::string& path, bool bigEndian, std::chrono::milliseconds timeout);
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
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage*, gpointer);
    static void OnElementSetup(GstElement*, GstElement* element, gpointer self);
    MCIERROR Preroll(const std::string& what, std::chrono::milliseconds timeout);
    // Builds source ! convert ! resample ! sink into a new pipeline.
    MCIERROR Chain(ElementRef source, ElementRef parse);
    void Collect(GstMessage* message, Events& into);

    ElementRef pipeline_;
    BusRef bus_;
    ElementSetup setup_;
    Events kept_;  // errors seen while dropping a stale end of stream
};

}  // namespace mci
