// The times of an MPEG program stream's pictures in a playback pipeline,
// from the stream's own index rather than from the engine's parser.
//
// mpegvideoparse stamps a picture with the time stamp of the PES packet its
// picture header starts in, where the stamp belongs to the first picture
// whose headers start there; ffmpeg packs several pictures to a packet, so
// from the first picture that straddles two packets on, pictures come a
// frame early. And mpegpsdemux starts a seek's segment where its byte
// estimate lands, not at the time asked for.
//
// This watches the pipeline's program stream demuxer and video parser:
// it reads the picture headers in the PES payloads that reach the parser
// (PictureScanner, as the index was read), knows a picture by the stamp of
// the PES it is the first of (and where in that packet its header lies,
// from the index) and the pictures after it by counting on, and
// gives each picture the parser hands on its time from the index. Pictures
// it cannot place after a seek (before the first stamped packet) are
// dropped: they are from before the entry point that the seek aimed at.
// Where pictures cannot be placed at all (a stream that is not as its
// index says), the index is given up and the parser's stamps stand.
// The segments of every stream of the demuxer start where the seek asked,
// so that what comes before it is decoded but not shown or heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/mci/engine/Gst.h"
#include "platform/mci/formats/ProgramStreamIndex.h"

namespace mci {

class ProgramStreamTimes {
public:
    ProgramStreamTimes() = default;
    ~ProgramStreamTimes();
    ProgramStreamTimes(const ProgramStreamTimes&) = delete;
    ProgramStreamTimes& operator=(const ProgramStreamTimes&) = delete;

    // Watches the elements that `playbin` makes from now on.
    void Watch(GstElement* playbin);
    // The index, when it has been read (any thread).
    void SetIndex(std::shared_ptr<const ProgramStreamIndex> index);
    // The index is there and the pipeline's clock for it is known: the
    // pictures that reach the decoder are stamped from it.
    bool Ready() const;
    std::shared_ptr<const ProgramStreamIndex> Index() const;
    // Between the index's 90 kHz clock and the pipeline's stream time (ns);
    // only when Ready.
    std::int64_t ToStream(std::int64_t ticks) const;
    std::int64_t FromStream(std::int64_t ns) const;
    // The segments of the next seek start at `start` and stop at `stop`
    // (stream time, -1 the end of the stream); a start of -1 leaves them
    // where the demuxer puts them.
    void SetSegment(std::int64_t start, std::int64_t stop) {
        segmentStop_.store(stop);
        segmentStart_.store(start);
    }

private:
    static void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self);
    static void OnDemuxPad(GstElement*, GstPad* pad, gpointer self);
    static GstPadProbeReturn OnDemuxEvent(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnParserInput(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnParserOutput(GstPad*, GstPadProbeInfo* info, gpointer self);

    ElementRef playbin_;
    gulong addedHandler_ = 0;
    std::atomic<bool> demuxSeen_{false};
    std::atomic<std::int64_t> segmentStart_{-1};
    std::atomic<std::int64_t> segmentStop_{-1};

    mutable std::mutex lock_;  // guards what follows; taken on the streaming thread per buffer
    std::shared_ptr<const ProgramStreamIndex> index_;
    // The pipeline's clock minus the file's, in ticks: from the first
    // stamped picture after the open, which is the file's first.
    std::int64_t firstSeen_ = -1;  // that picture's stamp as it came, ticks; -1 not yet
    bool haveDelta_ = false;
    std::int64_t delta_ = 0;
    // The parser's input since the last flush.
    PictureScanner scanner_;
    std::vector<PictureScanner::Picture> found_;
    int next_ = -1;  // index of the picture after the last placed one; -1 lost
    // The picture a stamped PES names, and where its header will be.
    int stamped_ = -1;
    std::uint64_t stampedAt_ = 0;
    struct Placed {
        std::uint64_t esOffset;  // of its picture start code, since the flush
        int picture;             // in the index, -1 unknown
    };
    std::deque<Placed> placed_;
    int unplacedInARow_ = 0;  // pictures handed on that could not be placed, since the last placed one
};

}  // namespace mci
