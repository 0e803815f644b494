// Live capture into memory; see Recorder.h.
#include "platform/mci/engine/Recorder.h"

#include <gst/app/gstappsink.h>

#include <cstring>

#include "platform/mci/engine/AudioDevices.h"
#include "platform/mci/Waker.h"

namespace mci {

// GStreamer must be initialised before Start makes its first element.
Recorder::Recorder() { EnsureGstInit(); }

// OnSample is given a bare pointer to this object, so capture has to end before the members go.
Recorder::~Recorder() { Stop(); }

// Builds source, converter, resampler, caps filter and appsink, and returns once capture is under
// way. From then on OnSample fills captured_ on the capture thread, while Take and Failed are
// polled from the UI thread.
MCIERROR Recorder::Start(const ServiceSettings& settings, int rate, int channels) {
    ElementRef source = MakeCaptureSource(settings);
    if (!source) return MCIERR_WAVE_INPUTUNAVAILABLE;
    pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("record"))));
    ElementRef convert = MakeElement("audioconvert");
    ElementRef resample = MakeElement("audioresample");
    ElementRef filter = MakeElement("capsfilter");
    ElementRef sink = MakeElement("appsink");
    if (!convert || !resample || !filter || !sink) return MCIERR_CANNOT_LOAD_DRIVER;
    // Rate and channels are fixed here, so the converter and resampler turn whatever the device
    // delivers into what the caller asked for.
    CapsRef caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                     "interleaved", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels,
                                     nullptr));
    g_object_set(filter.get(), "caps", caps.get(), nullptr);
    g_object_set(sink.get(), "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Recorder::OnSample;
    // The sink copies the callback table, so the local may go; `this` is kept as it is and must
    // outlive the pipeline.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.get()), source.get(), convert.get(), resample.get(), filter.get(), sink.get(),
                     nullptr);
    // Elements can be linked only inside a common bin, so this follows the adding.
    if (!gst_element_link_many(source.get(), convert.get(), resample.get(), filter.get(), sink.get(), nullptr))
        return MCIERR_WAVE_INPUTUNAVAILABLE;
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    // Runs on whichever thread posts the message, so it only wakes the UI thread. GST_BUS_PASS
    // leaves the message queued for Failed to pop.
    gst_bus_set_sync_handler(
        bus_.get(), +[](GstBus*, GstMessage*, gpointer) {
            Waker::Wake();
            return GST_BUS_PASS;
        },
        nullptr, nullptr);
    // Only an outright failure counts: a live source reports no preroll, and other changes may
    // finish later.
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Stop();
        return MCIERR_WAVE_INPUTUNAVAILABLE;
    }
    return 0;
}

// Going to NULL ends the streaming thread first, so OnSample no longer runs when the references
// are dropped. A second call finds both empty and does nothing. Samples not yet taken stay in
// captured_ for a last Take.
void Recorder::Stop() {
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    bus_.reset();
    pipeline_.reset();
}

GstFlowReturn Recorder::OnSample(GstAppSink* sink, gpointer self) {
    SampleRef sample(gst_app_sink_pull_sample(sink));
    // There is no sample when the stream has ended or the sink is stopping.
    if (!sample) return GST_FLOW_OK;
    BufferMap map(gst_sample_get_buffer(sample.get()));
    if (map.ok()) {
        auto* r = static_cast<Recorder*>(self);
        std::lock_guard lock(r->lock_);
        const std::size_t at = r->captured_.size();
        // Whole 16-bit values only; the copy below is cut to the same length so that it cannot
        // overrun.
        r->captured_.resize(at + map.size() / 2);
        std::memcpy(r->captured_.data() + at, map.data(), (map.size() / 2) * 2);
    }
    // The lock is already released, so the woken thread can take the samples without waiting for
    // this one.
    Waker::Wake();
    return GST_FLOW_OK;
}

// Swaps rather than copies, so the capture thread is held up only for a moment; captured_ is left
// empty.
std::vector<std::int16_t> Recorder::Take() {
    std::vector<std::int16_t> out;
    std::lock_guard lock(lock_);
    out.swap(captured_);
    return out;
}

// Drains the queued errors and remembers that there was one, so the answer stays true on later
// calls, and after Stop has dropped the bus.
bool Recorder::Failed() {
    if (!bus_) return failed_;
    while (MessageRef msg{gst_bus_pop_filtered(bus_.get(), GST_MESSAGE_ERROR)}) {
        DebugLog("recording failed: " + ParseError(msg.get()).Text());
        failed_ = true;
    }
    return failed_;
}

}  // namespace mci
