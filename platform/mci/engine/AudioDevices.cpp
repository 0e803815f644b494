// Choice of sound output and recording input.
#include "platform/mci/engine/AudioDevices.h"

#include <chrono>
#include <cstring>

#include "platform/mci/Statistics.h"
#include "platform/mci/engine/AudioCount.h"

namespace mci {

namespace {

// The system outputs tried, in this order.
constexpr const char* kSystemOutputs[] = {"pulsesink", "alsasink"};

// A real device element that reaches its device (READY opens it).
ElementRef Reachable(const char* factory) {
    ElementRef e = MakeElement(factory);
    if (!e) return e;
    const GstStateChangeReturn r = gst_element_set_state(e.get(), GST_STATE_READY);
    gst_element_set_state(e.get(), GST_STATE_NULL);
    if (r == GST_STATE_CHANGE_FAILURE) {
        DebugLog(std::string(factory) + " cannot reach its device");
        return ElementRef();
    }
    return e;
}

void OnNullOutputBuffer(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    CountAudio(caps, buffer);
    if (caps) gst_caps_unref(caps);
}

// Counts what reaches a system output's sink pad (Statistics.h), as the
// null output counts what it renders.
GstPadProbeReturn OnOutputData(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    const CapsRef caps(gst_pad_get_current_caps(pad));
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
        CountAudio(caps.get(), buffer);
    } else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
        for (guint i = 0, n = gst_buffer_list_length(list); i < n; ++i)
            CountAudio(caps.get(), gst_buffer_list_get(list, i));
    }
    return GST_PAD_PROBE_OK;
}

ElementRef Counted(ElementRef sink) {
    if (PadRef pad{gst_element_get_static_pad(sink.get(), "sink")}) {
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          &OnOutputData, nullptr, nullptr);
    }
    return sink;
}

// Plays in real time and counts what it receives (Statistics.h).
ElementRef NullOutput() {
    ElementRef sink = MakeElement("fakesink");
    if (sink) {
        g_object_set(sink.get(), "sync", TRUE, "async", TRUE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink.get(), "handoff", G_CALLBACK(OnNullOutputBuffer), nullptr);
    }
    return sink;
}

}  // namespace

ElementRef MakeAudioSink(const ServiceSettings& settings) {
    if (settings.audioOutput == ServiceSettings::AudioOutput::Default) {
        // Probing costs a connection attempt: a machine without sound is
        // remembered for a while, not for good, so that a sound server that
        // starts (or comes back after it ended) is used by a later open.
        using Clock = std::chrono::steady_clock;
        constexpr auto kForget = std::chrono::seconds(2);
        static Clock::time_point noDeviceSince{};
        static bool noDevice = false;
        if (!noDevice || Clock::now() - noDeviceSince > kForget) {
            for (const char* factory : kSystemOutputs)
                if (ElementRef e = Reachable(factory)) {
                    noDevice = false;
                    return Counted(std::move(e));
                }
            noDevice = true;
            noDeviceSince = Clock::now();
            DebugLog("no sound output reachable: using the null output");
        }
    }
    return NullOutput();
}

bool FromSoundOutput(GstMessage* error) {
    for (GstObject* o = GST_MESSAGE_SRC(error); o; o = GST_OBJECT_PARENT(o)) {
        if (!GST_IS_ELEMENT(o)) continue;
        GstElementFactory* f = gst_element_get_factory(GST_ELEMENT(o));
        const char* name = f ? GST_OBJECT_NAME(f) : nullptr;
        if (!name) continue;
        for (const char* output : kSystemOutputs)
            if (std::strcmp(name, output) == 0) return true;
    }
    return false;
}

ElementRef MakeCaptureSource(const ServiceSettings& settings) {
    if (settings.recordingInput == ServiceSettings::RecordingInput::TestTone) {
        ElementRef src = MakeElement("audiotestsrc");
        if (src) {
            g_object_set(src.get(), "is-live", TRUE, "wave", 0 /* sine */, "freq", settings.testToneFrequency,
                         "volume", 0.5, nullptr);
        }
        return src;
    }
    // A pulsesrc that cannot reach its server leaves the thread of its main
    // loop running for good (its open fails after the loop has started, and
    // only a later close would stop it), one more on every try. pulsesink
    // cleans up after the same failure: it asks whether a server answers.
    if (Reachable("pulsesink"))
        if (ElementRef e = Reachable("pulsesrc")) return e;
    if (ElementRef e = Reachable("alsasrc")) return e;
    return ElementRef();
}

}  // namespace mci
