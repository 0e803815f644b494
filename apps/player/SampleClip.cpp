// Builds the sample clip with a GStreamer pipeline assembled element by
// element (no pipeline text, so the output path is only ever a property).
#include "apps/player/SampleClip.h"

#include <gst/gst.h>

#include <cstdio>
#include <memory>

#include "platform/win/FileWriter.h"

namespace player {
namespace {

// One deleter with an overload per type, because GStreamer releases messages and caps with calls
// of their own, while elements and buses are objects.
struct Unref {
    void operator()(GstElement* e) const { gst_object_unref(e); }
    void operator()(GstBus* b) const { gst_object_unref(b); }
    void operator()(GstMessage* m) const { gst_message_unref(m); }
    void operator()(GstCaps* c) const { gst_caps_unref(c); }
};
// A null Ref never calls the deleter, so the message may stay null after a timeout.
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

// Null when no installed plugin offers the factory. Until a bin takes the element in, the caller
// has to release it.
GstElement* Make(const char* factory) { return gst_element_factory_make(factory, nullptr); }

}  // namespace

// Two test sources, each limited to a fixed number of buffers, run through the AVI muxer into the
// writer's descriptor. The file is committed only after the pipeline has reported its end and been
// stopped. An empty result also covers a clip that another process put there first.
std::string WriteSampleClip(const std::string& path, const ClipFormat& format) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    // Written through a descriptor of a FileWriter's own new file: several
    // players making the sample at once each write their own, and the
    // first to finish puts it in place; the others find it made.
    win::FileWriter file;
    if (!file.Open(path, win::FileWriter::Options{0666, false}))
        return file.Error().kind == win::FileWriteError::Kind::Exists ? std::string()
                                                                     : "could not make the sample: " + file.Error().Text(path);
    // Declared after the writer and so destroyed before it: the writer outlives the sink that uses
    // its descriptor on each way out.
    Ref<GstElement> pipeline(gst_pipeline_new("sample"));
    GstElement* vsrc = Make("videotestsrc");
    GstElement* vcaps = Make("capsfilter");
    GstElement* jpeg = Make("jpegenc");
    GstElement* asrc = Make("audiotestsrc");
    GstElement* acaps = Make("capsfilter");
    GstElement* mux = Make("avimux");
    GstElement* sink = Make("fdsink");
    GstElement* all[] = {vsrc, vcaps, jpeg, asrc, acaps, mux, sink};
    for (GstElement* e : all) {
        // No bin owns the elements yet, so those that were made are released by hand and the null
        // ones skipped.
        if (!e) {
            for (GstElement* x : all)
                if (x) gst_object_unref(x);
            return "a GStreamer element for writing the sample is missing";
        }
    }
    // The frame count is what ends the video stream: 25 fps for 4 s gives 100 buffers.
    const int frames = format.fps * format.seconds;
    g_object_set(vsrc, "pattern", 0 /* colour bars */, "num-buffers", frames, nullptr);
    Ref<GstCaps> vc(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, format.width, "height", G_TYPE_INT,
                                        format.height, "framerate", GST_TYPE_FRACTION, format.fps, 1, nullptr));
    g_object_set(vcaps, "caps", vc.get(), nullptr);
    const int rate = 44100;
    const int samplesPerBuffer = 1024;
    // The buffer count is rounded up so the tone is no shorter than the picture: 4 s need 176400
    // samples, and (176400 + 1023) / 1024 gives 173 buffers, or 177152 samples.
    g_object_set(asrc, "freq", static_cast<double>(format.toneHz), "volume", 0.4, "samplesperbuffer",
                 samplesPerBuffer, "num-buffers", (format.seconds * rate + samplesPerBuffer - 1) / samplesPerBuffer,
                 nullptr);
    Ref<GstCaps> ac(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, rate,
                                        "channels", G_TYPE_INT, 2, nullptr));
    g_object_set(acaps, "caps", ac.get(), nullptr);
    g_object_set(sink, "fd", file.Descriptor(), nullptr);
    // The pipeline owns the elements from here on, so the later returns need no release of their
    // own.
    gst_bin_add_many(GST_BIN(pipeline.get()), vsrc, vcaps, jpeg, asrc, acaps, mux, sink, nullptr);
    if (!gst_element_link_many(vsrc, vcaps, jpeg, mux, nullptr) || !gst_element_link_many(asrc, acaps, mux, nullptr) ||
        !gst_element_link(mux, sink))
        return "could not link the sample pipeline";
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // Messages posted since the start wait in the bus's queue, so fetching it only now misses
    // none.
    Ref<GstBus> bus(gst_element_get_bus(pipeline.get()));
    Ref<GstMessage> msg(gst_bus_timed_pop_filtered(bus.get(), 60 * GST_SECOND,
                                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    std::string error;
    if (!msg) {
        error = "writing the sample timed out";
    } else if (GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_ERROR) {
        // The parsed error is a copy that belongs to the caller, hence the free below.
        GError* err = nullptr;
        gst_message_parse_error(msg.get(), &err, nullptr);
        error = std::string("writing the sample failed: ") + (err ? err->message : "unknown error");
        if (err) g_error_free(err);
    }
    // Stopped before the commit, so that no element is still writing when the file is put in
    // place.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!error.empty()) return error;  // the writer removes its file
    // Losing the race at this last step is a success too: a clip stands at the path, though
    // another process wrote it.
    if (file.Commit() || file.Error().kind == win::FileWriteError::Kind::Exists) return {};
    return "could not put the sample in place: " + file.Error().Text(path);
}

}  // namespace player
