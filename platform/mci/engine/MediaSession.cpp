// The playback pipeline of a media device.
#include "platform/mci/engine/MediaSession.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <unistd.h>

#include "platform/mci/engine/AudioDevices.h"
#include "platform/mci/engine/BusInbox.h"
#include "platform/mci/engine/Extent.h"
#include "platform/mci/engine/NetworkSource.h"
#include "platform/mci/engine/ProgramStreamTimes.h"
#include "platform/mci/engine/RiffSource.h"
#include "platform/mci/formats/HeldShare.h"
#include "platform/mci/formats/MpegAudioHeader.h"
#include "platform/mci/engine/TypeFind.h"
#include "platform/mci/Settings.h"
#include "platform/mci/Statistics.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// How late a video frame may come to the sink before it is dropped, at least.
constexpr gint64 kMinLateness = 20 * GST_MSECOND;

// The message that the first decoded frame is held at the video output.
constexpr const char* kFirstFrameHeld = "pellax-first-frame-held";

// playbin's flags: video and audio; no subtitles or visualisations, and
// not playbin's software volume: the volume element that playbin's sink
// bin makes for it outlives the pipeline (one element left per open in
// GStreamer 1.22). The sound output carries a volume of its own instead.
constexpr guint kPlayVideo = 0x1, kPlayAudio = 0x2, kPlayText = 0x4;

// Subtitle files that go with a video of the same name, as players find them.
constexpr const char* kSubtitleExtensions[] = {".srt", ".vtt", ".ass", ".ssa", ".sub"};

// The subtitle file beside `path` with its base name; empty when none.
std::string SiblingSubtitles(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path media(path);
    for (const char* ext : kSubtitleExtensions) {
        std::filesystem::path candidate = media;
        candidate.replace_extension(ext);
        if (candidate != media && std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

CapsRef VideoCaps(int width, int height) {
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr);
    if (width > 0 && height > 0)
        gst_caps_set_simple(caps, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    return CapsRef(caps);
}

}  // namespace

MCIERROR OpenErrorFor(const GError* error) {
    // GStreamer reports a damaged file and one that is no media at all with
    // errors that depend on which element noticed first (and a parser picked
    // by the extension may be the one); both come out as "cannot be played".
    if (error && error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return MCIERR_FILE_NOT_FOUND;
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
            return MCIERR_WAVE_OUTPUTUNAVAILABLE;  // the sound output, not the file
        default:
            break;
        }
    }
    return MCIERR_INVALID_FILE;
}

namespace {

// An opening pipeline that posts nothing for this long has stalled: a
// working one reports state changes, stream starts, tags or the preroll
// well within it, even for a file on a slow disk.
constexpr std::chrono::milliseconds kStallTimeout{1500};

// Descriptors a playback pipeline takes: the file, the bus's poll, the
// sound output, and a few that plugins open as they load.
constexpr int kDescriptorsNeeded = 16;

// How long the scan for the real start and end of a file may take.
constexpr std::chrono::seconds kScanBudget{5};

// Program streams up to this size are indexed before the open returns
// (a few tens of milliseconds from a warm cache); larger ones in the
// background, seeking by the demuxer's estimate until the index is there.
constexpr std::uint64_t kIndexAtOpenBytes = 64ull << 20;

}  // namespace

MediaSession::MediaSession() { EnsureGstInit(); }

MediaSession::~MediaSession() {
    ReleaseFirstFrame();
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    inbox_.Detach();
    stopIndexing_ = true;
    if (indexer_.joinable()) indexer_.join();
}

bool MediaSession::TakeIndexTimeline() {
    if (indexTimeline_) return true;
    if (!seeksByEstimate_ || !programTimes_ || !programTimes_->Ready()) return false;
    const auto index = programTimes_->Index();
    origin_ = programTimes_->ToStream(index->First());
    info_.duration = programTimes_->ToStream(index->End()) - origin_;
    endStop_ = origin_ + info_.duration;
    exactLength_ = true;
    indexTimeline_ = true;
    return true;
}

bool MediaSession::SeeksByEstimate() const { return seeksByEstimate_ && !(programTimes_ && programTimes_->Ready()); }

void MediaSession::IndexProgramStream(const std::string& path) {
    if (!programTimes_ || indexer_.joinable()) return;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return;
    IndexLimits limits;
    limits.cancel = &stopIndexing_;
    ProgramStreamTimes* times = programTimes_.get();
    if (size <= kIndexAtOpenBytes) {
        limits.budget = std::chrono::seconds(2);
        auto index = std::make_shared<const ProgramStreamIndex>(ReadProgramStreamIndex(path, limits));
        if (!index->Usable()) DebugLog("no index of the pictures of " + path + ": seeks are estimates");
        times->SetIndex(std::move(index));
        return;
    }
    DebugLog("indexing the pictures of " + path + " in the background");
    indexer_ = std::thread([times, path, limits] {
        times->SetIndex(std::make_shared<const ProgramStreamIndex>(ReadProgramStreamIndex(path, limits)));
    });
}

GstFlowReturn MediaSession::OnPreroll(GstAppSink* sink, gpointer self) {
    if (GstSample* s = gst_app_sink_pull_preroll(sink)) static_cast<MediaSession*>(self)->HandOver(s);
    return GST_FLOW_OK;
}

GstFlowReturn MediaSession::OnSample(GstAppSink* sink, gpointer self) {
    if (GstSample* s = gst_app_sink_pull_sample(sink)) static_cast<MediaSession*>(self)->HandOver(s);
    return GST_FLOW_OK;
}

void MediaSession::HandOver(GstSample* pulled) {
    // Streaming thread: read the frame's geometry and time, then leave it in
    // the slot (replacing one the UI thread has not taken: it is stale).
    // appsink hands out the one sample that it reuses for every frame, and
    // after a flush sets the caps on it again without a copy when it is
    // shared (GStreamer 1.22: a critical warning, and the caps stay old):
    // the frame keeps a sample of its own, of the same buffer, caps and
    // segment, and appsink's goes back to it at once.
    SampleRef reused(pulled);  // appsink's, released on return
    VideoFrame f;
    f.sample.reset(gst_sample_new(gst_sample_get_buffer(pulled), gst_sample_get_caps(pulled),
                                  gst_sample_get_segment(pulled), nullptr));
    GstSample* sample = f.sample.get();
    GstVideoInfo vi;
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!caps || !gst_video_info_from_caps(&vi, caps)) return;
    f.width = GST_VIDEO_INFO_WIDTH(&vi);
    f.height = GST_VIDEO_INFO_HEIGHT(&vi);
    f.stride = GST_VIDEO_INFO_PLANE_STRIDE(&vi, 0) / 4;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const guint64 t = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        if (t != GST_CLOCK_TIME_NONE) f.time = static_cast<std::int64_t>(t);
    }
    bool replaced = false;
    {
        std::lock_guard lock(frameLock_);
        replaced = static_cast<bool>(pendingFrame_.sample);
        pendingFrame_ = std::move(f);
    }
    // While playing, a frame the UI thread never took is a frame not shown;
    // paused, the slot's frame is only replaced by a seek's or a step's.
    if (replaced && playing_.load(std::memory_order_relaxed)) CountFrameDropped();
    Waker::Wake();
}

ElementRef MediaSession::MakeVideoOutput() {
    ElementRef bin(GST_ELEMENT(gst_object_ref_sink(gst_bin_new((std::string(kOwnElementPrefix) + "videoout").c_str()))));
    ElementRef convert = MakeElement("videoconvert");
    ElementRef scale = MakeElement("videoscale");
    capsfilter_ = MakeElement("capsfilter");
    appsink_ = MakeElement("appsink");
    if (!convert || !scale || !capsfilter_ || !appsink_) return ElementRef();
    g_object_set(scale.get(), "add-borders", FALSE, nullptr);
    g_object_set(capsfilter_.get(), "caps", VideoCaps(0, 0).get(), nullptr);
    // wait-on-eos off: an appsink that holds EOS back keeps it off the bus.
    // As a video sink does, it drops frames that come too late to be shown
    // (see ReadInfo) and sends QoS events upstream, so that the decoder
    // skips frames rather than fall behind.
    g_object_set(appsink_.get(), "max-buffers", 2u, "drop", TRUE, "sync", TRUE, "wait-on-eos", FALSE,
                 "enable-last-sample", FALSE, "qos", TRUE, "max-lateness", kMinLateness, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &MediaSession::OnPreroll;
    callbacks.new_sample = &MediaSession::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink_.get()), &callbacks, this, nullptr);

    // Scaled in the decoder's own format first, then converted at the
    // destination size: a 4K picture shown at 1080 is converted at a
    // quarter of the pixels, and its planar YUV is less to scale than BGRx.
    gst_bin_add_many(GST_BIN(bin.get()), scale.get(), convert.get(), capsfilter_.get(), appsink_.get(), nullptr);
    if (!gst_element_link_many(scale.get(), convert.get(), capsfilter_.get(), appsink_.get(), nullptr))
        return ElementRef();
    PadRef target(gst_element_get_static_pad(scale.get(), "sink"));
    gst_pad_add_probe(target.get(), GST_PAD_PROBE_TYPE_BUFFER, &MediaSession::OnVideoBuffer, this, nullptr);
    videoIn_ = std::move(scale);
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", target.get()));
    return bin;
}

ElementRef MediaSession::MakeAudioOutput(const ServiceSettings& settings) {
    ElementRef sink = MakeAudioSink(settings);
    volume_ = MakeElement("volume");
    // Another speed than normal keeps the pitch: scaletempo stretches the
    // sound by the segment's rate (and passes it through untouched at 1).
    ElementRef tempo = MakeElement("scaletempo");
    if (!sink || !volume_ || !tempo) return ElementRef();
    ElementRef bin(GST_ELEMENT(gst_object_ref_sink(gst_bin_new((std::string(kOwnElementPrefix) + "audioout").c_str()))));
    gst_bin_add_many(GST_BIN(bin.get()), tempo.get(), volume_.get(), sink.get(), nullptr);
    if (!gst_element_link_many(tempo.get(), volume_.get(), sink.get(), nullptr)) return ElementRef();
    PadRef target(gst_element_get_static_pad(tempo.get(), "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", target.get()));
    return bin;
}

bool MediaSession::UseNullOutput() {
    // A video pipeline built again around a new audio sink ends its stream
    // at once where it stood: a video device fails instead.
    if (!pipeline_ || info_.hasVideo) return false;
    double level = 1.0;
    bool mute = false;
    if (volume_) {
        level = gst_stream_volume_get_volume(GST_STREAM_VOLUME(volume_.get()), GST_STREAM_VOLUME_FORMAT_LINEAR);
        mute = gst_stream_volume_get_mute(GST_STREAM_VOLUME(volume_.get())) != FALSE;
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    // The lost output's errors, and what followed them upstream, are over.
    while (MessageRef stale = inbox_.Pop()) {
    }
    carried_ = Events{};
    ServiceSettings settings = GetServiceSettings();
    settings.audioOutput = ServiceSettings::AudioOutput::Null;
    ElementRef audio = MakeAudioOutput(settings);
    if (!audio) return false;
    SetVolume(level, mute);
    g_object_set(pipeline_.get(), "audio-sink", audio.get(), nullptr);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    GstState state, pending;
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(kStallTimeout).count();
    if (gst_element_get_state(pipeline_.get(), &state, &pending, wait) != GST_STATE_CHANGE_SUCCESS) return false;
    while (MessageRef preroll = inbox_.Pop()) {
        if (GST_MESSAGE_TYPE(preroll.get()) == GST_MESSAGE_ERROR) return false;
    }
    segmentStop_ = -1;
    return true;
}

void MediaSession::SetVolume(double level, bool mute) {
    if (!volume_) return;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(volume_.get()), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                 std::clamp(level, 0.0, 1.0));
    gst_stream_volume_set_mute(GST_STREAM_VOLUME(volume_.get()), mute ? TRUE : FALSE);
}


GstPadProbeReturn MediaSession::OnFirstFrame(GstPad*, GstPadProbeInfo*, gpointer self) {
    // Streaming thread: the first decoded frame stops here (until the probe
    // goes); the open waiting on the bus is told.
    auto* session = static_cast<MediaSession*>(self);
    if (!session->firstFrameTold_.exchange(true)) {
        GstElement* from = session->videoIn_.get();
        gst_element_post_message(from, gst_message_new_application(GST_OBJECT(from),
                                                                   gst_structure_new_empty(kFirstFrameHeld)));
    }
    return GST_PAD_PROBE_OK;
}

void MediaSession::ReleaseFirstFrame() {
    if (holdProbe_ == 0) return;
    PadRef pad(gst_element_get_static_pad(videoIn_.get(), "sink"));
    gst_pad_remove_probe(pad.get(), holdProbe_);
    holdProbe_ = 0;
}

MCIERROR MediaSession::Open(const std::string& path, Kind kind, std::chrono::milliseconds timeout,
                            bool holdFirstFrame) {
    network_ = IsNetworkLocation(path);
    std::string uri;
    riffLength_ = -1;
    if (network_) {
        // Passed on as given: the engine's sources parse it themselves.
        if (!gst_uri_is_valid(path.c_str())) return MCIERR_FILE_NOT_FOUND;
        uri = path;
    } else {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(status)) return MCIERR_FILE_NOT_FOUND;
        if (!std::filesystem::is_regular_file(status)) return MCIERR_INVALID_FILE;
        if (::access(path.c_str(), R_OK) != 0) return MCIERR_INVALID_FILE;
        // A WAVE file is read by our own source, from what its header says.
        WavHeader wav;
        uri = RiffUri(path, &wav);
        if (!uri.empty())
            riffLength_ = static_cast<std::int64_t>(
                gst_util_uint64_scale_int_round(wav.Frames(), GST_SECOND, static_cast<gint>(wav.rate)));
        if (uri.empty()) uri = FileUri(std::filesystem::absolute(path, ec).string());
        if (uri.empty()) return MCIERR_FILE_NOT_FOUND;
    }

    // Without descriptors to spare the engine's bus and threads fail in
    // ways that only show as warnings; refuse at once instead.
    if (!FileDescriptorsLeft(kDescriptorsNeeded)) {
        DebugLog("out of file descriptors: cannot open " + path);
        return MCIERR_OUT_OF_MEMORY;
    }
    // decodebin can lose a parser's first push to the pad it has not linked
    // yet (aiffparse, now and then): the parser stops, its error is
    // swallowed, and the pipeline falls silent. A new pipeline is tried once.
    for (int attempt = 0;; ++attempt) {
        bool stalled = false;
        const MCIERROR result = BuildAndPreroll(path, uri, kind, timeout, holdFirstFrame, stalled);
        if (result == 0) break;
        ReleaseFirstFrame();
        if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        inbox_.Detach();
        if (!stalled || attempt > 0) return result;
        DebugLog("trying " + path + " once more");
    }
    ReadInfo();
    if (!info_.hasAudio && !info_.hasVideo) {
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        return MCIERR_INVALID_FILE;
    }
    if (network_) {
        ReadNetworkTimeline();
        return 0;
    }
    const std::string type = FindContentType(path);
    // y4mdec's seeks land between frames and fail the stream.
    canSeek_ = type.rfind("application/x-yuv4mpeg", 0) != 0;
    seeksByEstimate_ = type.rfind("video/mpeg,", 0) == 0 && type.find("systemstream=(boolean)true") != std::string::npos;
    if (seeksByEstimate_ && info_.hasVideo) IndexProgramStream(path);
    FindTimeline(path, uri, type, kind);
    return 0;
}

MCIERROR MediaSession::BuildAndPreroll(const std::string& path, const std::string& uri, Kind kind,
                                       std::chrono::milliseconds timeout, bool holdFirstFrame, bool& stalled) {
    pipeline_ = MakeElement("playbin");
    if (!pipeline_) return MCIERR_CANNOT_LOAD_DRIVER;
    ElementRef audio = MakeAudioOutput(GetServiceSettings());
    ElementRef video = kind == Kind::Video ? MakeVideoOutput() : MakeElement("fakesink");
    if (!audio || !video) return MCIERR_CANNOT_LOAD_DRIVER;
    // Subtitles are drawn into the frames that reach the video output, so
    // every view of the picture has them.
    const guint flags = kPlayAudio | (kind == Kind::Video ? kPlayVideo | kPlayText : 0);
    g_object_set(pipeline_.get(), "uri", uri.c_str(), "flags", flags, "audio-sink", audio.get(), "video-sink",
                 video.get(), nullptr);
    if (kind == Kind::Video) {
        // The overlay's video must not wait for a subtitle to come: a
        // flushing seek, or a change of track, would wait for it in turn.
        g_signal_connect(pipeline_.get(), "deep-element-added",
                         G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer) {
                             GstElementFactory* factory = gst_element_get_factory(element);
                             if (factory && std::strcmp(GST_OBJECT_NAME(factory), "textoverlay") == 0)
                                 g_object_set(element, "wait-text", FALSE, nullptr);
                         }),
                         nullptr);
    }
    if (kind == Kind::Video && !network_) {
        const std::string subtitles = SiblingSubtitles(path);
        const std::string subtitleUri = subtitles.empty() ? std::string() : FileUri(subtitles);
        if (!subtitleUri.empty()) g_object_set(pipeline_.get(), "suburi", subtitleUri.c_str(), nullptr);
    }
    if (network_) ConfineNetworkPipeline(pipeline_.get(), GetServiceSettings().networkTimeout);
    if (kind == Kind::Video && !network_) {
        programTimes_ = std::make_unique<ProgramStreamTimes>();
        programTimes_->Watch(pipeline_.get());
    }
    BusRef bus(gst_element_get_bus(pipeline_.get()));
    inbox_.Attach(bus.get());
    // A second attempt holds its own first frame: the first attempt's
    // pipeline, and its probe, are gone.
    firstFrameTold_ = false;
    if (holdFirstFrame && kind == Kind::Video) {
        PadRef pad(gst_element_get_static_pad(videoIn_.get(), "sink"));
        holdProbe_ = gst_pad_add_probe(pad.get(), static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK |
                                                                                GST_PAD_PROBE_TYPE_BUFFER),
                                       &MediaSession::OnFirstFrame, this, nullptr);
    }

    const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_FAILURE) DebugLog("pipeline refused to pause: " + path);
    // A change that completed at once has nothing to wait for; else the
    // bus says how the preroll went: done (or the first frame held),
    // failed, or silent (stalled).
    const MCIERROR result = change == GST_STATE_CHANGE_SUCCESS ? 0 : WaitForPreroll(path, timeout, stalled);
    // Prerolled without a frame to hold (no video stream): nothing stays blocked.
    if (!firstFrameTold_) ReleaseFirstFrame();
    return result;
}

void MediaSession::FindTimeline(const std::string& path, const std::string& uri, const std::string& type,
                                Kind kind) {
    // A WAVE file through our own source starts at 0 and lasts what its
    // data holds.
    if (riffLength_ >= 0) {
        info_.duration = riffLength_;
        endStop_ = riffLength_;
        exactLength_ = true;
        return;
    }
    // A program stream's index knows its pictures, the first and the last.
    if (TakeIndexTimeline()) return;
    std::int64_t estimate = info_.duration;
    if (info_.duration >= 0 && !NeedsExtentScan(type)) {
        // The container states its duration and starts at 0, unless the
        // file lacks part of what it declares: then the frames end before
        // that duration, about as far in as the bytes that are there.
        const double share = HeldShare(path);
        if (share >= 1.0) {
            endStop_ = info_.duration;
            return;
        }
        DebugLog(path + " holds " + std::to_string(share) + " of what it declares: its end is looked for");
        estimate = static_cast<std::int64_t>(static_cast<double>(info_.duration) * share);
    }
    // MPEG audio whose first frame counts the frames: its length is exact,
    // and with the encoder's delay and padding, the sound lies within the
    // decoded frames by as much (the engine decodes every frame whole).
    std::int64_t skip = 0;
    MpegAudioHeader mpeg;
    const std::string_view name = std::string_view(type).substr(0, type.find(','));
    if ((name == "audio/mpeg" || name == "application/x-id3") && ReadMpegAudioHeader(path, mpeg) && mpeg.frames > 0) {
        const auto ns = [&mpeg](std::int64_t samples) {
            return static_cast<std::int64_t>(
                gst_util_uint64_scale_int_round(static_cast<guint64>(samples), GST_SECOND, static_cast<gint>(mpeg.rate)));
        };
        skip = ns(mpeg.SkipStart());
        if (mpeg.Whole()) {
            origin_ = skip;
            info_.duration = ns(mpeg.Samples());
            endStop_ = origin_ + info_.duration;
            exactLength_ = true;
            return;
        }
        // Cut short: the end is where the frames stop. A seek stamps the
        // frames after it from the header's table of the whole stream, a
        // few frames off; from the start they are counted. MPEG audio
        // decodes at hundreds of times its speed: all of it is scanned.
        estimate = 0;
    }
    const MediaExtent extent = ScanExtent(uri, kind == Kind::Audio, estimate, kScanBudget);
    if (extent.first >= 0) origin_ = extent.first + skip;
    if (extent.first >= 0 && extent.end > origin_) {
        // Plays of these end at the stream's own end: mpegpsdemux ends a
        // segment with a stop of its own at once.
        info_.duration = extent.end - origin_;
        exactLength_ = true;
    } else {
        DebugLog("the length of " + path + " is the engine's estimate");
    }
}

MCIERROR MediaSession::WaitForPreroll(const std::string& path, std::chrono::milliseconds timeout, bool& stalled) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    auto lastHeard = Clock::now();
    // A server may take its time to answer; the source's own timeout ends
    // the wait with an error before this does.
    const std::chrono::milliseconds stall =
        network_ ? GetServiceSettings().networkTimeout + std::chrono::seconds(1) : kStallTimeout;
    const auto limit = network_ ? Clock::now() + std::max(timeout, stall) : deadline;
    for (;;) {
        const auto now = Clock::now();
        const auto until = std::min(limit, lastHeard + stall);
        if (now >= until) {
            if (now >= limit) {
                DebugLog("no preroll in time: " + path);
                return MCIERR_DEVICE_NOT_READY;
            }
            DebugLog("the pipeline stalled before its preroll: " + path);
            stalled = true;
            return MCIERR_INVALID_FILE;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
        MessageRef msg = inbox_.Pop(wait);
        if (!msg) continue;
        lastHeard = Clock::now();
        switch (GST_MESSAGE_TYPE(msg.get())) {
        case GST_MESSAGE_ERROR: {
            const ParsedError e = ParseError(msg.get());
            DebugLog("cannot open " + path + ": " + e.Text());
            return OpenErrorFor(e.error.get());
        }
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(msg.get()) == GST_OBJECT(pipeline_.get())) return 0;
            break;
        case GST_MESSAGE_APPLICATION: {
            // The first frame is held at the video output (see Open).
            const GstStructure* st = gst_message_get_structure(msg.get());
            if (st && gst_structure_has_name(st, kFirstFrameHeld)) return 0;
            break;
        }
        default:
            break;
        }
    }
}

void MediaSession::ReadInfo() {
    gint nAudio = 0, nVideo = 0;
    g_object_get(pipeline_.get(), "n-audio", &nAudio, "n-video", &nVideo, nullptr);
    info_.hasAudio = nAudio > 0;
    if (nAudio > 0) {
        GstPad* pad = nullptr;
        g_signal_emit_by_name(pipeline_.get(), "get-audio-pad", 0, &pad);
        PadRef audioPad(pad);
        CapsRef caps(audioPad ? gst_pad_get_current_caps(audioPad.get()) : nullptr);
        GstAudioInfo ai;
        if (caps && gst_audio_info_from_caps(&ai, caps.get())) {
            info_.rate = GST_AUDIO_INFO_RATE(&ai);
            info_.channels = GST_AUDIO_INFO_CHANNELS(&ai);
            info_.bytesPerFrame = GST_AUDIO_INFO_BPF(&ai);
        }
    }
    if (appsink_ && nVideo > 0) {
        // What reaches the appsink: decoded, square pixels, natural size.
        PadRef sinkPad(gst_element_get_static_pad(appsink_.get(), "sink"));
        CapsRef caps(gst_pad_get_current_caps(sinkPad.get()));
        GstVideoInfo vi;
        if (caps && gst_video_info_from_caps(&vi, caps.get())) {
            info_.hasVideo = true;
            info_.width = GST_VIDEO_INFO_WIDTH(&vi);
            info_.height = GST_VIDEO_INFO_HEIGHT(&vi);
            info_.fpsN = GST_VIDEO_INFO_FPS_N(&vi);
            info_.fpsD = GST_VIDEO_INFO_FPS_D(&vi) > 0 ? GST_VIDEO_INFO_FPS_D(&vi) : 1;
            // A frame later than one frame period is dropped, but never
            // one less late than the jitter of its way to the sink: below
            // that nearly every frame of a fast clip counts as late, the
            // decoder is told to skip them and hardly any is shown.
            if (info_.fpsN > 0) {
                const auto period = static_cast<gint64>(gst_util_uint64_scale_int(GST_SECOND, info_.fpsD, info_.fpsN));
                g_object_set(appsink_.get(), "max-lateness", std::max(period, kMinLateness), nullptr);
            }
        }
    }
    gint64 duration = -1;
    if (gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration)) info_.duration = duration;
}

bool MediaSession::Seek(std::int64_t start, std::int64_t stop) {
    if (!pipeline_) return false;
    // An end of stream still queued from before this flushing seek belongs
    // to the old segment: it must not end the new one. Errors are kept for
    // the next Drain.
    Events before = TakeQueued();
    before.eos = false;
    Merge(carried_, before);
    // To the end is to the duration the container states, where it states
    // one: some parsers (auparse) take an open stop for a stop at 0.
    const std::int64_t end = stop >= 0 ? origin_ + stop : endStop_;
    if (canSeek_ && programTimes_ && programTimes_->Ready()) {
        // A program stream: to the pack where the group of pictures that
        // shows `start` begins, or a little before (mpegpsdemux lands a seek
        // to a clock reference on a pack that carries it, and the index
        // gives the last one before that pack's), with segments that start
        // at `start`.
        const auto index = programTimes_->Index();
        const std::int64_t at = origin_ + start;
        const int entry = index->EntryFor(programTimes_->FromStream(at));
        const std::int64_t from =
            entry <= 0 ? 0 : programTimes_->ToStream(index->pictures[static_cast<std::size_t>(entry)].entryScr);
        // The demuxer is given no stop: it ends a stream at once where its
        // time stamps pass a stop (or its estimate of the length), and video
        // is stamped far ahead of the packs it comes in. The segments stop
        // where the seek asked; the decoders end the streams there.
        programTimes_->SetSegment(at, stop >= 0 ? end : -1);
        if (!gst_element_seek(pipeline_.get(), rate_, GST_FORMAT_TIME,
                              static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                              std::min(from, at), GST_SEEK_TYPE_NONE, -1))
            return false;
        segmentStop_ = stop;
        return true;
    }
    if (canSeek_ && gst_element_seek(pipeline_.get(), rate_, GST_FORMAT_TIME,
                         static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                         origin_ + start, GST_SEEK_TYPE_SET, end)) {
        segmentStop_ = stop;
        return true;
    }
    if (start != 0 || stop >= 0) return false;
    // A stream that cannot seek still starts over from a new preroll.
    DebugLog("the stream cannot seek: it starts over instead");
    segmentStop_ = -1;
    GstState state = GST_STATE_PAUSED, pending;
    gst_element_get_state(pipeline_.get(), &state, &pending, 0);
    gst_element_set_state(pipeline_.get(), GST_STATE_READY);
    Events dropped = TakeQueued();
    dropped.eos = false;
    Merge(carried_, dropped);
    return gst_element_set_state(pipeline_.get(), state == GST_STATE_PLAYING ? GST_STATE_PLAYING : GST_STATE_PAUSED) !=
           GST_STATE_CHANGE_FAILURE;
}

void MediaSession::OnBuffering(int percent) {
    if (percent < 100) {
        if (buffering_ < 0 && playing_) gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
        buffering_ = percent;
        return;
    }
    const bool was = buffering_ >= 0;
    buffering_ = -1;
    if (was && playing_) gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

void MediaSession::ReadNetworkTimeline() {
    // A stream without a length, or one whose server cannot seek (no byte
    // ranges, a response that never ends), is live.
    gboolean seekable = FALSE;
    if (GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME)) {
        if (gst_element_query(pipeline_.get(), query)) gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
        gst_query_unref(query);
    }
    live_ = !seekable || info_.duration <= 0;
    canSeek_ = !live_;
    if (live_) {
        info_.duration = -1;
        DebugLog("a live stream: no length, no seeks");
    } else {
        endStop_ = info_.duration;
    }
}

int MediaSession::StreamCount(Stream kind) const {
    gint n = 0;
    if (pipeline_) g_object_get(pipeline_.get(), kind == Stream::Audio ? "n-audio" : "n-text", &n, nullptr);
    return n;
}

void MediaSession::ApplyPendingAudio() {
    if (pendingAudio_ < 0) return;
    g_object_set(pipeline_.get(), "current-audio", pendingAudio_, nullptr);
    pendingAudio_ = -1;
}

int MediaSession::CurrentStream(Stream kind) const {
    if (!pipeline_ || StreamCount(kind) == 0) return -1;
    if (kind == Stream::Audio && pendingAudio_ >= 0) return pendingAudio_;
    if (kind == Stream::Text && (!subtitlesShown_ || !appsink_)) return -1;
    gint current = -1;
    g_object_get(pipeline_.get(), kind == Stream::Audio ? "current-audio" : "current-text", &current, nullptr);
    return std::max(current, kind == Stream::Audio ? 0 : -1);
}

bool MediaSession::SelectStream(Stream kind, int index) {
    if (!pipeline_) return false;
    if (kind == Stream::Audio) {
        if (index < 0 || index >= StreamCount(kind)) return false;
        // Standing still, the switch waits for the play: a flushing seek
        // right after a switch of the paused selector can deadlock the
        // engine (GStreamer 1.22, with a subtitle stream beside it).
        pendingAudio_ = index;
        if (playing_.load(std::memory_order_relaxed)) ApplyPendingAudio();
        return true;
    }
    if (!appsink_ || index < -1 || index >= StreamCount(kind)) return false;
    // Off is the overlay kept silent: a change of playbin's flags would
    // rebuild its sinks, which deadlocks with the seek that redraws.
    subtitlesShown_ = index >= 0;
    if (ElementRef overlay = SubtitleOverlay()) g_object_set(overlay.get(), "silent", !subtitlesShown_, nullptr);
    if (index >= 0) g_object_set(pipeline_.get(), "current-text", index, nullptr);
    return true;
}

ElementRef MediaSession::SubtitleOverlay() const {
    // playbin makes it inside its sink bin when the media has subtitles.
    ElementRef found;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline_.get()));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done && !found) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(element);
            if (factory && std::strcmp(GST_OBJECT_NAME(factory), "subtitleoverlay") == 0)
                found = ElementRef(GST_ELEMENT(gst_object_ref(element)));
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            break;
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

std::string MediaSession::StreamTag(Stream kind, int index, const char* tag) const {
    if (!pipeline_ || index < 0 || index >= StreamCount(kind)) return {};
    GstTagList* tags = nullptr;
    g_signal_emit_by_name(pipeline_.get(), kind == Stream::Audio ? "get-audio-tags" : "get-text-tags", index, &tags);
    if (!tags) return {};
    gchar* value = nullptr;
    std::string out;
    if (gst_tag_list_get_string(tags, tag, &value) && value) out = value;
    g_free(value);
    gst_tag_list_unref(tags);
    return out;
}

bool MediaSession::SetSubtitleFile(const std::string& path) {
    if (!pipeline_ || !appsink_ || network_) return false;
    std::string uri;
    if (!path.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        uri = FileUri(std::filesystem::absolute(path, ec).string());
        if (uri.empty()) return false;
    }
    // playbin takes a new subtitle file only from a stop.
    ReleaseFirstFrame();
    if (programTimes_) programTimes_->SetSegment(-1, -1);
    playing_ = false;
    gst_element_set_state(pipeline_.get(), GST_STATE_READY);
    g_object_set(pipeline_.get(), "suburi", uri.empty() ? nullptr : uri.c_str(), nullptr);
    subtitlesShown_ = true;
    Events dropped = TakeQueued();
    dropped.eos = false;
    Merge(carried_, dropped);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    GstState state, pending;
    gst_element_get_state(pipeline_.get(), &state, &pending, 5 * GST_SECOND);
    segmentStop_ = -1;
    return state == GST_STATE_PAUSED;
}

bool MediaSession::SetRate(double rate) {
    if (rate <= 0 || rate == rate_) return false;
    rate_ = rate;
    if (!pipeline_ || !playing_.load(std::memory_order_relaxed)) return false;
    const std::int64_t at = Position();
    return at >= 0 && Seek(at, segmentStop_);
}

bool MediaSession::StepVideo(int frames) {
    if (!pipeline_ || !appsink_ || frames <= 0) return false;
    // The sink takes the event itself: it drops the frame it holds, lets
    // `frames - 1` more pass unshown and prerolls on the next one.
    return gst_element_send_event(appsink_.get(), gst_event_new_step(GST_FORMAT_BUFFERS, static_cast<guint64>(frames),
                                                                     1.0, TRUE, FALSE)) != 0;
}

bool MediaSession::Play() {
    if (!pipeline_) return false;
    playing_ = true;
    if (buffering_ >= 0) return true;  // it goes on when the buffer is full
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        ApplyPendingAudio();
        return true;
    }
    playing_ = false;
    return false;
}

bool MediaSession::Pause() {
    if (!pipeline_) return false;
    playing_ = false;
    return gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool MediaSession::Settled() const {
    if (!pipeline_) return true;
    GstState current, pending;
    return gst_element_get_state(pipeline_.get(), &current, &pending, 0) != GST_STATE_CHANGE_ASYNC;
}

std::int64_t MediaSession::Position() const {
    gint64 pos = -1;
    if (pipeline_ && gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &pos))
        return std::max<std::int64_t>(0, pos - origin_);
    return -1;
}

void MediaSession::Merge(Events& into, const Events& more) {
    into.eos = into.eos || more.eos;
    into.outputLost = into.outputLost || more.outputLost;
    if (more.error && !into.error) {
        into.error = true;
        into.message = more.message;
    }
}

MediaSession::Events MediaSession::Drain() {
    // An index read in the background replaces the scan's timeline.
    if (seeksByEstimate_ && !indexTimeline_ && TakeIndexTimeline())
        DebugLog("the index of the program stream's pictures is read: seeks are exact");
    Events events = TakeQueued();
    Merge(carried_, events);
    events = carried_;
    carried_ = Events{};
    return events;
}

MediaSession::Events MediaSession::TakeQueued() {
    Events events;
    while (MessageRef msg = inbox_.Pop()) {
        GstMessage* raw = msg.get();
        switch (GST_MESSAGE_TYPE(raw)) {
        case GST_MESSAGE_EOS:
            events.eos = true;
            break;
        case GST_MESSAGE_ERROR: {
            const ParsedError e = ParseError(raw);
            if (!events.error) events.message = e.Message();
            events.error = true;
            events.outputLost = events.outputLost || FromSoundOutput(raw);
            DebugLog("playback error: " + e.Text());
            break;
        }
        case GST_MESSAGE_QOS:
            CountLate(raw);
            break;
        case GST_MESSAGE_BUFFERING: {
            gint percent = 100;
            gst_message_parse_buffering(raw, &percent);
            OnBuffering(percent);
            break;
        }
        case GST_MESSAGE_DURATION_CHANGED: {
            // The engine learnt better than it knew at the open; a length
            // found by the scan is exact already.
            gint64 duration = -1;
            if (!exactLength_ && !live_ && gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration) &&
                duration > 0) {
                info_.duration = duration;
                if (endStop_ >= 0) endStop_ = origin_ + duration;
            }
            break;
        }
        default:
            break;
        }
    }
    return events;
}

void MediaSession::CountLate(GstMessage* qos) {
    // The video sink and the video decoder each post one per frame they
    // drop, with their running count (which a flush starts again).
    GstObject* source = GST_MESSAGE_SRC(qos);
    if (!source || (source != GST_OBJECT(appsink_.get()) && !GST_IS_VIDEO_DECODER(source))) return;
    GstFormat format = GST_FORMAT_UNDEFINED;
    guint64 processed = 0, dropped = 0;
    gst_message_parse_qos_stats(qos, &format, &processed, &dropped);
    if (format != GST_FORMAT_BUFFERS || dropped == static_cast<guint64>(-1)) return;
    std::uint64_t& seen = lateSeen_[source];
    const std::uint64_t more = dropped >= seen ? dropped - seen : dropped;
    seen = dropped;
    if (more > 0) CountFramesLate(more);
}

void MediaSession::SetVideoSize(int width, int height) {
    if (!capsfilter_ || (width == videoWidth_ && height == videoHeight_)) return;
    videoWidth_ = width;
    videoHeight_ = height;
    {
        std::lock_guard lock(sizeLock_);
        wantedWidth_ = width;
        wantedHeight_ = height;
    }
    sizeChanged_.store(true);
    // The caps filter's caps change only where no negotiation is under
    // way below the scaler: changed while a frame is on its way down
    // (the one let on after a first resize, say), a caps event made for
    // the old caps meets the new ones and the stream stops, not
    // negotiated. With the first frame held at the scaler, or the
    // pipeline paused and settled, nothing moves there, and they change
    // now; else the next frame to reach the scaler changes them on its
    // own thread (a seek, a step or a play makes one).
    if (holdProbe_ != 0 || (!playing_.load() && Settled())) ApplyVideoSize();
}

GstPadProbeReturn MediaSession::OnVideoBuffer(GstPad*, GstPadProbeInfo*, gpointer self) {
    auto* session = static_cast<MediaSession*>(self);
    if (session->sizeChanged_.load(std::memory_order_relaxed)) session->ApplyVideoSize();
    return GST_PAD_PROBE_OK;
}

void MediaSession::ApplyVideoSize() {
    if (!sizeChanged_.exchange(false)) return;
    int width = 0, height = 0;
    {
        std::lock_guard lock(sizeLock_);
        width = wantedWidth_;
        height = wantedHeight_;
    }
    g_object_set(capsfilter_.get(), "caps", VideoCaps(width, height).get(), nullptr);
}

bool MediaSession::TakeFrame(VideoFrame& frame) {
    std::lock_guard lock(frameLock_);
    if (!pendingFrame_.sample) return false;
    frame = std::move(pendingFrame_);
    pendingFrame_ = VideoFrame();
    if (frame.time >= 0) frame.time = std::max<std::int64_t>(0, frame.time - origin_);
    return true;
}

}  // namespace mci
