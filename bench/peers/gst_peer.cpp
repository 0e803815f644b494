// The bare pipeline the benchmarks compare the player with: playbin with a
// clocked null audio output and a video output that converts and scales to
// W x H in BGRx into an appsink (scaled first, then converted), nothing else. No window system, no
// components: what the engine costs on its own. It asks playbin for what
// the player asks for (video and audio, no software volume), and its
// appsink is set up as the player's: two buffers at most, clocked, frames
// later than a frame period (20 ms at least) dropped and QoS sent upstream.
//
//   gst_peer play FILE W H         real-time playback to the end; prints "frames N", the
//                                  frames that reached the sink while playing, "late N",
//                                  the frames the sink or the decoder dropped for lateness,
//                                  and "end_late_ms", how much later than the clip's length
//                                  after the start of the play its end of stream came
//   gst_peer xplay FILE W H        the same play into ximagesink (on $DISPLAY) in place of the
//                                  appsink; "frames" are the frames the sink rendered
//   gst_peer open FILE W H N       N opens (after one warm-up): ms to the preroll
//   gst_peer seek FILE W H N FPS   N accurate seeks while paused: ms to the new frame
//   gst_peer step FILE W H N FPS [K]  N steps of K frames (default 1) while paused: ms to the new frame
//   gst_peer back FILE W H N FPS   N rounds: from a paused frame, an accurate seek to the frame
//                                  before ("back_ms"), and the same 40 frames on ("cold_back_ms",
//                                  where the player's cold Back is measured)
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// How late a frame may reach the sink before it is dropped, at least.
constexpr gint64 kMinLateness = 20 * GST_MSECOND;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Frames that reached the appsink, counted on the streaming thread; the
// main thread waits on the count.
struct Frames {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t count = 0;    // prerolls and samples: every frame handed over
    std::uint64_t played = 0;   // samples only: the preroll frame comes again as the first
    std::int64_t lastPts = -1;

    void Add(GstSample* sample, bool preroll) {
        GstBuffer* b = gst_sample_get_buffer(sample);
        std::lock_guard g(lock);
        ++count;
        if (!preroll) ++played;
        lastPts = b && GST_BUFFER_PTS_IS_VALID(b) ? static_cast<std::int64_t>(GST_BUFFER_PTS(b)) : -1;
        changed.notify_all();
    }
    bool WaitBeyond(std::uint64_t seen, std::chrono::milliseconds timeout) {
        std::unique_lock g(lock);
        return changed.wait_for(g, timeout, [&] { return count > seen; });
    }
    std::uint64_t Count() {
        std::lock_guard g(lock);
        return count;
    }
    std::uint64_t Played() {
        std::lock_guard g(lock);
        return played;
    }
};

GstFlowReturn OnPreroll(GstAppSink* sink, gpointer data) {
    if (GstSample* s = gst_app_sink_pull_preroll(sink)) {
        static_cast<Frames*>(data)->Add(s, true);
        gst_sample_unref(s);
    }
    return GST_FLOW_OK;
}

GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
    if (GstSample* s = gst_app_sink_pull_sample(sink)) {
        static_cast<Frames*>(data)->Add(s, false);
        gst_sample_unref(s);
    }
    return GST_FLOW_OK;
}

GstElement* Make(const char* factory) {
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (!e) {
        std::fprintf(stderr, "gst_peer: no element %s\n", factory);
        std::exit(1);
    }
    return e;
}

struct Pipeline {
    GstElement* playbin = nullptr;
    GstElement* appsink = nullptr;  // or the window's sink
    bool window = false;
    Frames frames;

    Pipeline(const std::string& path, int w, int h, bool inWindow = false) : window(inWindow) {
        playbin = Make("playbin");
        GstElement* bin = gst_bin_new("videoout");
        GstElement* convert = Make("videoconvert");
        GstElement* scale = Make("videoscale");
        GstElement* filter = Make("capsfilter");
        appsink = Make(window ? "ximagesink" : "appsink");
        g_object_set(scale, "add-borders", FALSE, nullptr);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, w,
                                            "height", G_TYPE_INT, h, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
                                            nullptr);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        if (window) {
            // ximagesink draws at the size it gets: the scaler makes it.
            g_object_set(appsink, "sync", TRUE, "qos", TRUE, "max-lateness", kMinLateness, "enable-last-sample", FALSE,
                         nullptr);
        } else {
            g_object_set(appsink, "max-buffers", 2u, "drop", TRUE, "sync", TRUE, "wait-on-eos", FALSE,
                         "enable-last-sample", FALSE, "qos", TRUE, "max-lateness", kMinLateness, nullptr);
            GstAppSinkCallbacks cb{};
            cb.new_preroll = &OnPreroll;
            cb.new_sample = &OnSample;
            gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &cb, &frames, nullptr);
        }
        // Scaled first, then converted at the destination size, as the player does.
        gst_bin_add_many(GST_BIN(bin), scale, convert, filter, appsink, nullptr);
        gst_element_link_many(scale, convert, filter, appsink, nullptr);
        GstPad* target = gst_element_get_static_pad(scale, "sink");
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
        gst_object_unref(target);

        GstElement* audio = Make("fakesink");
        g_object_set(audio, "sync", TRUE, nullptr);
        GError* err = nullptr;
        gchar* uri = gst_filename_to_uri(path.c_str(), &err);
        if (!uri) {
            std::fprintf(stderr, "gst_peer: %s\n", err ? err->message : "bad file name");
            std::exit(1);
        }
        // Video and audio, as the player asks for.
        g_object_set(playbin, "uri", uri, "flags", 0x1 | 0x2, "audio-sink", audio, "video-sink", bin, nullptr);
        g_free(uri);
    }
    ~Pipeline() {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }

    // Waits for the pipeline's ASYNC_DONE or an error.
    bool WaitAsyncDone() {
        GstBus* bus = gst_element_get_bus(playbin);
        bool ok = false;
        for (;;) {
            GstMessage* m = gst_bus_timed_pop_filtered(
                bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
            if (!m) break;
            const bool error = GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR;
            const bool mine = GST_MESSAGE_SRC(m) == GST_OBJECT(playbin);
            gst_message_unref(m);
            if (error) break;
            if (mine) {
                ok = true;
                break;
            }
        }
        gst_object_unref(bus);
        return ok;
    }

    bool Preroll() {
        const auto r = gst_element_set_state(playbin, GST_STATE_PAUSED);
        if (r == GST_STATE_CHANGE_FAILURE) return false;
        if (r != GST_STATE_CHANGE_SUCCESS && !WaitAsyncDone()) return false;
        // A frame later than a frame period is dropped, as the player does.
        GstPad* pad = gst_element_get_static_pad(appsink, "sink");
        GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        gint n = 0, d = 1;
        if (caps && gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &n, &d) && n > 0)
            g_object_set(appsink, "max-lateness",
                         std::max(kMinLateness, static_cast<gint64>(gst_util_uint64_scale_int(GST_SECOND, d, n))),
                         nullptr);
        if (caps) gst_caps_unref(caps);
        if (pad) gst_object_unref(pad);
        return true;
    }

    // Plays to the end of stream; `late` gets the frames that the sink and
    // the decoder dropped for lateness (their QoS messages' running counts).
    bool PlayToEnd(std::uint64_t& late) {
        if (gst_element_set_state(playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
        GstBus* bus = gst_element_get_bus(playbin);
        std::map<GstObject*, guint64> dropped;
        bool ok = false;
        for (;;) {
            GstMessage* m = gst_bus_timed_pop_filtered(
                bus, 120 * GST_SECOND,
                static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_QOS));
            if (!m) break;
            if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_QOS) {
                GstFormat format;
                guint64 processed = 0, count = 0;
                gst_message_parse_qos_stats(m, &format, &processed, &count);
                if (format == GST_FORMAT_BUFFERS && count != static_cast<guint64>(-1)) {
                    guint64& seen = dropped[GST_MESSAGE_SRC(m)];
                    seen = std::max(seen, count);
                }
                gst_message_unref(m);
                continue;
            }
            ok = GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
            gst_message_unref(m);
            break;
        }
        gst_object_unref(bus);
        late = 0;
        for (const auto& [source, count] : dropped) late += count;
        return ok;
    }

    // Frames the video sink rendered (its own count).
    std::uint64_t Rendered() const {
        GstStructure* stats = nullptr;
        g_object_get(appsink, "stats", &stats, nullptr);
        guint64 rendered = 0;
        if (stats) {
            gst_structure_get_uint64(stats, "rendered", &rendered);
            gst_structure_free(stats);
        }
        return rendered;
    }
};

int Usage() {
    std::fprintf(stderr, "usage: gst_peer play|xplay|open|seek|step|back FILE W H [N [FPS [K]]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (argc < 5) return Usage();
    const std::string mode = argv[1], file = argv[2];
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const int n = argc > 5 ? std::atoi(argv[5]) : 5;
    const int fps = argc > 6 ? std::atoi(argv[6]) : 30;
    const int stepFrames = argc > 7 ? std::atoi(argv[7]) : 1;
    if (w <= 0 || h <= 0 || n <= 0 || fps <= 0 || stepFrames <= 0) return Usage();

    if (mode == "play" || mode == "xplay") {
        Pipeline p(file, w, h, mode == "xplay");
        std::uint64_t late = 0;
        if (!p.Preroll()) return 1;
        gint64 duration = 0;
        gst_element_query_duration(p.playbin, GST_FORMAT_TIME, &duration);
        const auto t0 = Clock::now();
        if (!p.PlayToEnd(late)) {
            std::fprintf(stderr, "gst_peer: playback failed\n");
            return 1;
        }
        std::printf("frames %llu\n", static_cast<unsigned long long>(p.window ? p.Rendered() : p.frames.Played()));
        std::printf("late %llu\n", static_cast<unsigned long long>(late));
        std::printf("end_late_ms %.1f\n", MsSince(t0) - static_cast<double>(duration) / 1e6);
        return 0;
    }
    if (mode == "open") {
        // The first open in a process loads the plugins; it is not counted.
        for (int i = 0; i <= n; ++i) {
            const auto t0 = Clock::now();
            Pipeline p(file, w, h);
            if (!p.Preroll() || !p.frames.WaitBeyond(0, std::chrono::seconds(10))) {
                std::fprintf(stderr, "gst_peer: no preroll\n");
                return 1;
            }
            const double ms = MsSince(t0);
            if (i > 0) std::printf("open_ms %.3f\n", ms);
        }
        return 0;
    }
    if (mode == "seek" || mode == "step" || mode == "back") {
        Pipeline p(file, w, h);
        if (!p.Preroll()) return 1;
        gint64 duration = 0;
        gst_element_query_duration(p.playbin, GST_FORMAT_TIME, &duration);
        const gint64 frameNs = GST_SECOND / fps;
        const int frames = static_cast<int>(duration / frameNs);
        // Played a little, then paused: the state the player's rows start in.
        {
            const std::uint64_t seen = p.frames.Count();
            gst_element_set_state(p.playbin, GST_STATE_PLAYING);
            while (p.frames.Count() < seen + 5)
                if (!p.frames.WaitBeyond(p.frames.Count(), std::chrono::seconds(10))) return 1;
            if (gst_element_set_state(p.playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC && !p.WaitAsyncDone())
                return 1;
        }
        // One seek first, not counted: the first in a process is slower.
        {
            const std::uint64_t seen = p.frames.Count();
            gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                             static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                             GST_SEEK_TYPE_SET, frames / 2 * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
            if (!p.frames.WaitBeyond(seen, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
        }
        for (int i = 0; i < n; ++i) {
            // The middle of one of the harness's five frames, in turn.
            const int target = (frames / 7 + (i % 5) * (frames * 3 / 7)) % (frames - 2) + 1;
            // The harness's Backs start 31 frames in at least.
            const int frame = mode == "back" ? std::max(31, target) : target;
            const std::uint64_t seen = p.frames.Count();
            if (mode == "back") {
                // From a frame reached by a seek (not timed), an accurate
                // seek to the frame before it.
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, frame * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(seen, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                const std::uint64_t before = p.frames.Count();
                const auto t0 = Clock::now();
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, (frame - 1) * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(before, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                std::printf("back_ms %.3f\n", MsSince(t0));
                // Where the harness measures a cold Back.
                const int cold = frame + 41 < frames ? frame + 40 : std::max(1, frame - 70);
                std::uint64_t at = p.frames.Count();
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, cold * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(at, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                at = p.frames.Count();
                const auto t1 = Clock::now();
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, (cold - 1) * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(at, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                std::printf("cold_back_ms %.3f\n", MsSince(t1));
            } else if (mode == "seek") {
                const auto t0 = Clock::now();
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, frame * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(seen, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                std::printf("seek_ms %.3f\n", MsSince(t0));
            } else {
                // Step from a frame reached by a seek first (not timed).
                gst_element_seek(p.playbin, 1.0, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 GST_SEEK_TYPE_SET, frame * frameNs + frameNs / 2, GST_SEEK_TYPE_NONE, -1);
                if (!p.frames.WaitBeyond(seen, std::chrono::seconds(10)) || !p.WaitAsyncDone()) return 1;
                const std::uint64_t before = p.frames.Count();
                GstElement* vsink = nullptr;
                g_object_get(p.playbin, "video-sink", &vsink, nullptr);
                const auto t0 = Clock::now();
                gst_element_send_event(vsink, gst_event_new_step(GST_FORMAT_BUFFERS, static_cast<guint64>(stepFrames), 1.0, TRUE, FALSE));
                const bool got = p.frames.WaitBeyond(before, std::chrono::seconds(10));
                const double ms = MsSince(t0);
                gst_object_unref(vsink);
                if (!got) return 1;
                std::printf("step_ms %.3f\n", ms);
            }
        }
        return 0;
    }
    return Usage();
}
