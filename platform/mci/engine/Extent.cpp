// A scanning pipeline: uridecodebin into clockless fake sinks, a buffer
// probe on each sink pad. The probes run on the streaming threads and only
// update the atomics of the scan.
#include "platform/mci/engine/Extent.h"

#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/mci/engine/Gst.h"
#include "platform/mci/Settings.h"

namespace mci {

namespace {

// A scan of a long file starts this far before its estimated end.
constexpr std::int64_t kTail = 5 * GST_SECOND;

// Lives on the stack of ScanExtent and reaches the streaming threads as a raw pointer, so the
// pipeline must be in NULL before it goes. `pipeline` and `audioOnly` are set before the pipeline
// starts and only read afterwards; -1 in `first` or `end` means that no buffer has been counted.
struct Scan {
    GstElement* pipeline = nullptr;
    bool audioOnly = false;
    std::atomic<std::int64_t> first{-1};
    std::atomic<std::int64_t> end{-1};
    std::atomic<bool> counting{true};  // false while a seek to the tail flushes
};

// A failed exchange reloads `now`, so the test is repeated against what another stream's thread
// has just stored. A negative value counts as unset: from -1, times 40, 20 and 60 leave 40, 20 and
// 20.
void Lower(std::atomic<std::int64_t>& v, std::int64_t t) {
    std::int64_t now = v.load();
    while ((now < 0 || t < now) && !v.compare_exchange_weak(now, t)) {}
}

// Needs no case for unset, since -1 lies below every stream time.
void Raise(std::atomic<std::int64_t>& v, std::int64_t t) {
    std::int64_t now = v.load();
    while (t > now && !v.compare_exchange_weak(now, t)) {}
}

// Streaming thread.
GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* scan = static_cast<Scan*>(data);
    GstBuffer* buffer = nullptr;
    GstSegment segment;
    if (!TimedBuffer(pad, info, buffer, segment)) return GST_PAD_PROBE_OK;
    // Timestamps may run on the stream's own clock; the segment turns them into stream time, the
    // scale that seeks use. A buffer outside the segment gives no time and is not counted.
    const guint64 t = gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (t == GST_CLOCK_TIME_NONE) return GST_PAD_PROBE_OK;
    const auto start = static_cast<std::int64_t>(t);
    // Without a duration a buffer counts as ending where it starts.
    const std::int64_t duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
    if (scan->counting) {
        Lower(scan->first, start);
        Raise(scan->end, start + duration);
    }
    return GST_PAD_PROBE_OK;
}

// Streaming thread: a decoded stream found; it ends in a sink of its own.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* scan = static_cast<Scan*>(data);
    CapsRef caps(gst_pad_get_current_caps(pad));
    // The pad may have no fixed caps yet; what it could produce still tells audio from video.
    // `name` points into `caps`, which must outlive the comparisons below.
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    const char* name = caps && gst_caps_get_size(caps.get()) > 0
                           ? gst_structure_get_name(gst_caps_get_structure(caps.get(), 0))
                           : "";
    const bool audio = std::strncmp(name, "audio/", 6) == 0;
    const bool video = std::strncmp(name, "video/", 6) == 0;
    // Streams that are not measured get a sink too, so that their data is consumed instead of
    // being refused at an unlinked pad.
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) return;
    // Without clock sync the sink takes buffers as fast as they are decoded.
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(scan->pipeline), sink);
    // The pipeline is already changing state when a pad appears, so an element added now has to
    // catch up before it can accept data.
    gst_element_sync_state_with_parent(sink);
    PadRef sinkPad(gst_element_get_static_pad(sink, "sink"));
    if (gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK) return;
    if (audio || (video && !scan->audioOnly))
        gst_pad_add_probe(sinkPad.get(), GST_PAD_PROBE_TYPE_BUFFER, &OnBuffer, scan, nullptr);
}

// Waits for one of `types` from the pipeline itself; false on an error or
// when `deadline` passes.
bool WaitFor(GstBus* bus, GstElement* pipeline, GstMessageType type, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Taken afresh on each turn, so that messages from other elements cannot stretch the wait
        // past the deadline.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        // Errors are always in the mask, so a failed pipeline ends the wait at once instead of
        // using up the budget.
        MessageRef msg(gst_bus_timed_pop_filtered(
            bus, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count(),
            static_cast<GstMessageType>(type | GST_MESSAGE_ERROR)));
        if (!msg) return false;
        if (GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_ERROR) return false;
        if (type == GST_MESSAGE_EOS || GST_MESSAGE_SRC(msg.get()) == GST_OBJECT(pipeline)) return true;
    }
}

}  // namespace

bool NeedsExtentScan(const std::string& mediaType) {
    // Drops the caps' fields: "video/mpeg, systemstream=true" becomes "video/mpeg". Without a
    // comma the whole string is compared.
    const std::string_view name = std::string_view(mediaType).substr(0, mediaType.find(','));
    return name == "video/mpeg" || name == "video/mpegts" || name == "audio/mpeg" || name == "application/x-id3" ||
           name == "audio/x-ac3" || name == "audio/x-dts" || name == "video/x-h264" || name == "video/x-h265";
}

MediaExtent ScanExtent(const std::string& uri, bool audioOnly, std::int64_t estimate,
                       std::chrono::milliseconds budget) {
    MediaExtent found;
    if (!FileDescriptorsLeft(16)) return found;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    ElementRef pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("extent"))));
    ElementRef decode = MakeElement("uridecodebin");
    if (!decode) return found;
    Scan scan;
    scan.pipeline = pipeline.get();
    scan.audioOnly = audioOnly;
    g_object_set(decode.get(), "uri", uri.c_str(), nullptr);
    g_signal_connect(decode.get(), "pad-added", G_CALLBACK(&OnPadAdded), &scan);
    gst_bin_add(GST_BIN(pipeline.get()), decode.get());
    BusRef bus(gst_element_get_bus(pipeline.get()));

    if (gst_element_set_state(pipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        WaitFor(bus.get(), pipeline.get(), GST_MESSAGE_ASYNC_DONE, deadline)) {
        // The prerolled buffers are the first of every stream.
        found.first = scan.first;
        bool tail = false;
        if (estimate > 2 * kTail && found.first >= 0) {
            scan.counting = false;
            tail = gst_element_seek(pipeline.get(), 1.0, GST_FORMAT_TIME,
                                    static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT |
                                                              GST_SEEK_FLAG_SNAP_BEFORE),
                                    GST_SEEK_TYPE_SET, found.first + estimate - kTail, GST_SEEK_TYPE_NONE, -1);
            // The flush is over when the seek returns: what comes now is the tail.
            scan.end = -1;
            scan.counting = true;
            if (tail) WaitFor(bus.get(), pipeline.get(), GST_MESSAGE_ASYNC_DONE, deadline);
        }
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
        bool ended = WaitFor(bus.get(), pipeline.get(), GST_MESSAGE_EOS, deadline);
        if (ended && tail && scan.end < 0) {
            // The estimate lay past the last frame (a file cut short whose
            // header counts the whole): the scan runs from the start.
            gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
            scan.counting = false;
            const bool sought = gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
            scan.end = -1;
            scan.counting = true;
            ended = sought && WaitFor(bus.get(), pipeline.get(), GST_MESSAGE_ASYNC_DONE, deadline);
            gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
            ended = ended && WaitFor(bus.get(), pipeline.get(), GST_MESSAGE_EOS, deadline);
        }
        if (ended) found.end = scan.end;
        else DebugLog("the scan for the end of " + uri + " did not reach it");
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return found;
}

}  // namespace mci
