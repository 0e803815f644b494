// One media file in a GStreamer playback pipeline: open with a bounded
// preroll, play, pause, accurate seeks, position and duration, end of
// stream and errors from the bus, and video frames in BGRx at the size the
// device asks for. All calls on the UI thread; the streaming threads only
// hand frames over and wake the UI thread (Waker).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mciapi/Mci.h"
#include "platform/mci/engine/BusInbox.h"
#include "platform/mci/engine/Gst.h"
#include "platform/mci/engine/ProgramStreamTimes.h"
#include "platform/mci/Settings.h"

typedef struct _GstAppSink GstAppSink;

namespace mci {

// A decoded video frame (BGRx) and the media time it shows.
struct VideoFrame {
    SampleRef sample;
    std::int64_t time = -1;  // stream time in ns
    int width = 0;
    int height = 0;
    int stride = 0;          // in pixels
};

class MediaSession {
public:
    enum class Kind { Audio, Video };

    struct Info {
        bool hasAudio = false;
        bool hasVideo = false;
        int width = 0, height = 0;     // natural picture size, square pixels
        int fpsN = 0, fpsD = 1;        // frame rate; 0/1 when the stream gives none
        int rate = 0, channels = 0;    // decoded audio
        int bytesPerFrame = 0;         // bytes of one sample frame (all channels)
        std::int64_t duration = -1;    // ns, the real length where it could be found; -1 when unknown
    };

    struct Events {
        bool eos = false;
        bool error = false;
        std::string message;           // of the first error
        bool outputLost = false;       // an error of the system's sound output
    };

    MediaSession();
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // Builds the pipeline for `path` and waits (at most `timeout`) until it
    // has prerolled. 0, or the error that describes why the file cannot be
    // played. With `holdFirstFrame` (video), the open is done as soon as the
    // first decoded frame is there and the stream's size is known: that
    // frame waits, unscaled, until ReleaseFirstFrame, so that a destination
    // size set meanwhile is the one the preroll is made at.
    MCIERROR Open(const std::string& path, Kind kind, std::chrono::milliseconds timeout,
                  bool holdFirstFrame = false);
    // Lets the held first frame on to the sink (the preroll completes in the
    // background); nothing when no frame is held.
    void ReleaseFirstFrame();
    bool HoldsFirstFrame() const { return holdProbe_ != 0; }

    const Info& GetInfo() const { return info_; }

    // Times are on the media's timeline: 0 at its first frame or sample,
    // whatever the container's first timestamp.

    // A flushing, frame-accurate seek; `stop` -1 plays to the end.
    bool Seek(std::int64_t start, std::int64_t stop);
    // The stop of the last seek, where the stream ends until the next one;
    // -1 the end of the media.
    std::int64_t SegmentStop() const { return segmentStop_; }
    // An MPEG program stream that the session has no index of (yet):
    // mpegpsdemux lands a seek by a byte estimate, and the time stamps it
    // gives the frames after it need not tell which frame is there. With
    // the index, seeks land on the frame and frames carry their own times.
    bool SeeksByEstimate() const;
    // Video, prerolled and paused: moves the picture `frames` frames on by
    // a step of the video sink, which decodes only those frames. The audio
    // stays where it was, so a seek must bring both together before the
    // pipeline plays again.
    bool StepVideo(int frames);
    bool Play();
    bool Pause();
    // No state change or seek is still under way.
    bool Settled() const;
    // A stream from a server that has no end to seek to (a live stream):
    // its length is unknown and it plays on until stopped.
    bool Live() const { return live_; }
    // While a network stream fills its buffer: how full it is (0 to 99);
    // -1 when it is not buffering. A play waits meanwhile.
    int BufferingPercent() const { return buffering_; }
    // Stream time in ns; -1 when the pipeline cannot say.
    std::int64_t Position() const;

    // Takes the bus messages that arrived since the last call. Frames that
    // the video sink or decoder dropped for lateness, as their QoS messages
    // tell, are counted in the playback statistics here.
    Events Drain();

    // The level of the sound (0 silent, 1 as decoded) and its mute, on the
    // pipeline's volume; kept by the caller for the next pipeline.
    void SetVolume(double level, bool mute);
    // The audio and subtitle streams, by index from 0.
    enum class Stream { Audio, Text };
    int StreamCount(Stream kind) const;
    // The stream that plays or shows; -1 for none (subtitles off).
    int CurrentStream(Stream kind) const;
    // Plays or shows stream `index`; -1 turns subtitles off.
    bool SelectStream(Stream kind, int index);
    // A string tag of a stream (GST_TAG_LANGUAGE_CODE, GST_TAG_TITLE).
    std::string StreamTag(Stream kind, int index, const char* tag) const;
    // Adds the subtitles of a file (empty: removes an added one). The
    // pipeline starts again from a preroll at its start.
    bool SetSubtitleFile(const std::string& path);

    // The speed of play (1 normal, the pitch kept), given to every seek.
    // Playing, the session seeks where it is to take it at once and
    // answers true; else it waits for the next seek.
    bool SetRate(double rate);

    // The system's sound output went away under the session: the pipeline
    // is built again around the null output, at the old level, and waits
    // prerolled (its position lost: the caller seeks). False when that
    // fails too, and for video, which does not go on that way.
    bool UseNullOutput();

    // Video: the size frames are scaled to (by GStreamer, never by us).
    void SetVideoSize(int width, int height);
    // The newest frame handed over since the last call; false when none.
    bool TakeFrame(VideoFrame& frame);

private:
    // The bus messages queued now, without what earlier seeks carried over.
    Events TakeQueued();
    static void Merge(Events& into, const Events& more);
    static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self);
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);
    void HandOver(GstSample* pulled);
    void CountLate(GstMessage* qos);
    static GstPadProbeReturn OnFirstFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnVideoBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    // Puts the size last asked for on the video output's caps filter, if
    // it changed. Runs where nothing flows below the scaler: on the
    // streaming thread as a frame reaches it, or while the first frame is
    // held there.
    void ApplyVideoSize();
    ElementRef MakeVideoOutput();
    ElementRef MakeAudioOutput(const ServiceSettings& settings);
    void ReadInfo();
    // Makes the pipeline and waits for its preroll; `stalled` when the
    // engine fell silent on the way.
    MCIERROR BuildAndPreroll(const std::string& path, const std::string& uri, Kind kind,
                             std::chrono::milliseconds timeout, bool holdFirstFrame, bool& stalled);
    // Waits on the bus for the preroll of an opening pipeline.
    MCIERROR WaitForPreroll(const std::string& path, std::chrono::milliseconds timeout, bool& stalled);
    // Switches to the audio stream chosen while standing still.
    void ApplyPendingAudio();
    // The element that draws subtitles over the picture; empty when none.
    ElementRef SubtitleOverlay() const;
    // A network stream's buffer filled to `percent`: the play waits below 100.
    void OnBuffering(int percent);
    // After the preroll of a network stream: whether it can seek and has a length.
    void ReadNetworkTimeline();
    // Finds where the media starts and ends, where the engine's duration is
    // only an estimate or the container's clock does not start at 0.
    void FindTimeline(const std::string& path, const std::string& uri, const std::string& type, Kind kind);
    // Reads the index of a program stream: at once when the file is small
    // enough, else on a thread of its own.
    void IndexProgramStream(const std::string& path);
    // Takes a program stream's first picture and length from its index,
    // once it is there; false while it is not.
    bool TakeIndexTimeline();

    ElementRef pipeline_;
    // A WAVE file played through RiffSource: its length in ns, from its
    // header and data; -1 for every other file.
    std::int64_t riffLength_ = -1;
    BusInbox inbox_;              // the pipeline's bus messages
    ElementRef appsink_;          // video only
    ElementRef capsfilter_;       // video only
    ElementRef volume_;           // the level and mute of the sound output
    Info info_;
    int videoWidth_ = 0, videoHeight_ = 0;  // 0: natural size (the UI thread's)
    std::mutex sizeLock_;                    // guards wantedWidth_ and wantedHeight_
    int wantedWidth_ = 0, wantedHeight_ = 0;
    std::atomic<bool> sizeChanged_{false};   // the caps filter is yet to take the wanted size

    ElementRef videoIn_;       // the video output's first element, whose sink pad holds the first frame
    gulong holdProbe_ = 0;     // the blocking probe there, 0 when none
    std::atomic<bool> firstFrameTold_{false};  // the probe has posted that it holds a frame
    std::atomic<bool> playing_{false};  // frames replaced in the slot are counted as dropped
    std::map<const void*, std::uint64_t> lateSeen_;  // by QoS message source: its dropped count so far
    mutable std::mutex frameLock_;  // guards pendingFrame_
    VideoFrame pendingFrame_;
    Events carried_;              // errors taken off the bus by a seek, for the next Drain
    std::int64_t origin_ = 0;     // stream time of the first frame or sample
    std::int64_t endStop_ = -1;   // stream time of the end, where it is known
    bool exactLength_ = false;    // info_.duration was measured, not estimated
    bool canSeek_ = true;         // false: only a start over goes back to 0
    bool seeksByEstimate_ = false;  // an MPEG program stream, see SeeksByEstimate
    // A program stream's pictures: their times in the pipeline, and the
    // thread that reads their index where the open does not wait for it.
    std::unique_ptr<ProgramStreamTimes> programTimes_;
    std::thread indexer_;
    std::atomic<bool> stopIndexing_{false};
    bool indexTimeline_ = false;  // the timeline is the index's
    std::int64_t segmentStop_ = -1;  // see SegmentStop
    double rate_ = 1.0;           // see SetRate
    bool network_ = false;        // the media comes from a server
    bool subtitlesShown_ = true;  // video: subtitle streams are drawn over the picture
    int pendingAudio_ = -1;       // the audio stream to switch to when the play starts; -1 none
    bool live_ = false;           // see Live
    int buffering_ = -1;          // see BufferingPercent
};

// Maps a GStreamer error of an opening pipeline to the error code answered.
MCIERROR OpenErrorFor(const GError* error);

}  // namespace mci
