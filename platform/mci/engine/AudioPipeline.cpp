// Audio-only playback pipelines; see AudioPipeline.h.
#include "platform/mci/engine/AudioPipeline.h"

#include <filesystem>

#include <unistd.h>

#include "platform/mci/engine/AudioDevices.h"
#include "platform/mci/engine/MediaSession.h"
#include "platform/mci/Settings.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// Tells a missing path from one that is there but cannot be played, such as a directory or a file
// without read permission. Links are followed.
MCIERROR CheckFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return MCIERR_FILE_NOT_FOUND;
    if (!std::filesystem::is_regular_file(status) || ::access(path.c_str(), R_OK) != 0) return MCIERR_INVALID_FILE;
    return 0;
}

}  // namespace

AudioPipeline::AudioPipeline() { EnsureGstInit(); }

// GStreamer wants an element back in the NULL state before its last reference goes; this also
// stops the streaming threads before the inbox lets go of the bus. pipeline_ is empty when a
// session does the playing.
AudioPipeline::~AudioPipeline() {
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    inbox_.Detach();
}

// Leaves the work to a MediaSession instead of building a pipeline here. Once session_ is set,
// Duration, Position, SeekSpan, Play, Pause and Drain all go through it.
MCIERROR AudioPipeline::OpenDecoded(const std::string& path, std::chrono::milliseconds timeout) {
    session_ = std::make_unique<MediaSession>();
    if (const MCIERROR err = session_->Open(path, MediaSession::Kind::Audio, timeout)) return err;
    return session_->GetInfo().hasAudio ? 0 : MCIERR_INVALID_FILE;
}

// The data has no header, so the parser must be told the layout: 44100 Hz, two channels, 16 bits,
// or 176400 bytes a second. Only the byte order varies.
MCIERROR AudioPipeline::OpenRawCd(const std::string& path, bool bigEndian, std::chrono::milliseconds timeout) {
    if (const MCIERROR err = CheckFile(path)) return err;
    ElementRef source = MakeElement("filesrc");
    ElementRef parse = MakeElement("rawaudioparse");
    if (!source || !parse) return MCIERR_CANNOT_LOAD_DRIVER;
    g_object_set(source.get(), "location", path.c_str(), nullptr);
    // With use-sink-caps off, the parser goes by the properties set here and not by incoming caps.
    g_object_set(parse.get(), "use-sink-caps", FALSE, "sample-rate", 44100, "num-channels", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(parse.get()), "format", "pcm");
    gst_util_set_object_arg(G_OBJECT(parse.get()), "pcm-format", bigEndian ? "s16be" : "s16le");
    std::vector<ElementRef> front;
    front.push_back(std::move(source));
    front.push_back(std::move(parse));
    if (const MCIERROR err = Chain(std::move(front))) return err;
    return Preroll(path, timeout);
}

// The elements are checked before their properties are set, since any of the plugins may not be
// installed. The indexes below depend on the order of the pushes: 0 is the file source, 2 the
// synthesizer.
MCIERROR AudioPipeline::OpenMidi(const std::string& path, const std::string& soundFont,
                                 std::chrono::milliseconds timeout) {
    if (const MCIERROR err = CheckFile(path)) return err;
    std::vector<ElementRef> front;
    front.push_back(MakeElement("filesrc"));
    front.push_back(MakeElement("midiparse"));
    front.push_back(MakeElement("fluiddec"));
    for (const ElementRef& e : front)
        if (!e) return MCIERR_CANNOT_LOAD_DRIVER;
    g_object_set(front[0].get(), "location", path.c_str(), nullptr);
    g_object_set(front[2].get(), "soundfont", soundFont.c_str(), nullptr);
    if (const MCIERROR err = Chain(std::move(front))) return err;
    return Preroll(path, timeout);
}

// The path names a device, so CheckFile is not used: it turns away whatever is not a regular file.
MCIERROR AudioPipeline::OpenDrive(const std::string& device, std::chrono::milliseconds timeout) {
    ElementRef source = MakeElement("cdparanoiasrc");
    if (!source) return MCIERR_CANNOT_LOAD_DRIVER;
    g_object_set(source.get(), "device", device.c_str(), nullptr);
    // All audio tracks as one stream, so that a play may run across tracks.
    gst_util_set_object_arg(G_OBJECT(source.get()), "mode", "continuous");
    std::vector<ElementRef> front;
    front.push_back(std::move(source));
    if (const MCIERROR err = Chain(std::move(front))) return err;
    const MCIERROR err = Preroll(device, timeout);
    // A drive that fails while reading has no disc we can play.
    return err == MCIERR_FILE_NOT_FOUND || err == MCIERR_INVALID_FILE ? MCIERR_DEVICE_NOT_READY : err;
}

// Adds the common tail to the given front and links everything in order. The converter and the
// resampler fit the front's format to what the sink accepts. Missing elements are caught in the
// loop, so callers may pass on what MakeElement returned.
MCIERROR AudioPipeline::Chain(std::vector<ElementRef> front) {
    pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    front.push_back(MakeElement("audioconvert"));
    front.push_back(MakeElement("audioresample"));
    front.push_back(MakeAudioSink(GetServiceSettings()));
    GstElement* previous = nullptr;
    for (const ElementRef& e : front) {
        if (!e || !gst_bin_add(GST_BIN(pipeline_.get()), e.get())) return MCIERR_CANNOT_LOAD_DRIVER;
        if (previous && !gst_element_link(previous, e.get())) return MCIERR_CANNOT_LOAD_DRIVER;
        previous = e.get();
    }
    return 0;
}

// Brings the pipeline to PAUSED and waits until it holds its first data, which shows that the
// source can be read and decoded. On failure the pipeline goes back to NULL, which releases the
// file or device.
MCIERROR AudioPipeline::Preroll(const std::string& what, std::chrono::milliseconds timeout) {
    BusRef bus(gst_element_get_bus(pipeline_.get()));
    inbox_.Attach(bus.get());
    attached_ = true;
    const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    // Wait for the preroll or the first error; a change that completed at
    // once has nothing to wait for.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // MCIERR_DEVICE_NOT_READY doubles as the mark for "still waiting". A state change that failed
    // at once enters the loop too, so that the error on the bus can give the exact reason.
    MCIERROR result = change == GST_STATE_CHANGE_SUCCESS ? 0 : MCIERR_DEVICE_NOT_READY;
    while (result != 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        // Waits only for the time left, so a stream of other messages cannot stretch the timeout:
        // with 5 seconds allowed and 2 gone, this waits 3 at most.
        MessageRef msg = inbox_.Pop(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
        if (!msg) break;
        if (GST_MESSAGE_TYPE(msg.get()) != GST_MESSAGE_ERROR && GST_MESSAGE_TYPE(msg.get()) != GST_MESSAGE_ASYNC_DONE)
            continue;
        if (GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_ERROR) {
            const ParsedError e = ParseError(msg.get());
            result = OpenErrorFor(e.error.get());
            DebugLog("cannot open " + what + ": " + e.Text());
            break;
        }
        // Only the pipeline's own message says that the whole of it has prerolled.
        if (GST_MESSAGE_SRC(msg.get()) == GST_OBJECT(pipeline_.get())) result = 0;
    }
    if (result == MCIERR_DEVICE_NOT_READY) DebugLog("no preroll in time: " + what);
    if (result != 0) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    return result;
}

// In nanoseconds, or -1 without a pipeline or when the query fails.
std::int64_t AudioPipeline::Duration() const {
    if (session_) return session_->GetInfo().duration;
    gint64 d = -1;
    if (pipeline_ && gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &d)) return d;
    return -1;
}

std::int64_t AudioPipeline::Position() const {
    if (session_) return session_->Position();
    gint64 p = -1;
    if (pipeline_ && gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &p)) return p;
    return -1;
}

// Pauses and moves to the stretch from start to stop, both in nanoseconds; playing it takes a
// separate Play. Messages of the stretch before are cleared out here, since an old end of stream
// would look like the end of the new one. Errors among them are kept for the next Drain.
bool AudioPipeline::SeekSpan(std::int64_t start, std::int64_t stop) {
    if (session_) {
        // The same, through the session's own bus.
        const bool ok = session_->Pause() && session_->Seek(start, stop);
        const MediaSession::Events stale = session_->Drain();
        // The first error's text stays, as later ones are often only its consequences.
        if (stale.error && !kept_.error) kept_.message = stale.message;
        kept_.error = kept_.error || stale.error;
        kept_.outputLost = kept_.outputLost || stale.outputLost;
        return ok;
    }
    if (!pipeline_ || !Pause()) return false;
    // The flush throws away what is already queued, and the accurate flag asks for the exact start
    // rather than a nearby point that is easier to reach.
    const bool ok = gst_element_seek(pipeline_.get(), 1.0, GST_FORMAT_TIME,
                                     static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                     GST_SEEK_TYPE_SET, start, GST_SEEK_TYPE_SET, stop) != 0;
    // The flush has stopped the old stretch, and a paused pipeline posts no
    // end of stream: every end on the bus now is the old stretch's.
    while (MessageRef msg = inbox_.Pop()) Collect(msg.get(), kept_);
    kept_.eos = false;
    return ok;
}

// Only an outright failure is false. A change that is still completing counts as success, and a
// later error arrives through Drain.
bool AudioPipeline::Play() {
    if (session_) return session_->Play();
    return pipeline_ && gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool AudioPipeline::Pause() {
    if (session_) return session_->Pause();
    return pipeline_ && gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

// Adds one bus message to the events. Flags are only ever set here, so one call after another can
// gather a whole batch.
void AudioPipeline::Collect(GstMessage* message, Events& into) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        into.eos = true;
        break;
    case GST_MESSAGE_ERROR: {
        const ParsedError e = ParseError(message);
        if (!into.error) into.message = e.Message();
        into.error = true;
        into.outputLost = into.outputLost || FromSoundOutput(message);
        DebugLog("playback error: " + e.Text());
        break;
    }
    default:
        break;
    }
}

// Starts from what SeekSpan kept and empties it, so that a kept error is reported once. Its text
// is preferred to that of a newer error.
AudioPipeline::Events AudioPipeline::Drain() {
    Events events = std::move(kept_);
    kept_ = Events();
    if (session_) {
        const MediaSession::Events ev = session_->Drain();
        if (ev.error && !events.error) events.message = ev.message;
        events.error = events.error || ev.error;
        events.eos = ev.eos;
        return events;
    }
    // Before Preroll the inbox has no bus to read from.
    if (!attached_) return events;
    while (MessageRef msg = inbox_.Pop()) Collect(msg.get(), events);
    return events;
}

}  // namespace mci
