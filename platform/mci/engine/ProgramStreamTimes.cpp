// Pictures of a program stream stamped from its index in the pipeline.
#include "platform/mci/engine/ProgramStreamTimes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/mci/Settings.h"

namespace mci {

namespace {

// The demuxer's conversion of the 90 kHz clock, as it rounds.
std::int64_t TicksToNs(std::int64_t ticks) { return static_cast<std::int64_t>(gst_util_uint64_scale(ticks, 100000, 9)); }
std::int64_t NsToTicks(std::int64_t ns) {
    return static_cast<std::int64_t>(gst_util_uint64_scale_round(static_cast<guint64>(ns), 9, 100000));
}

const char* FactoryName(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? GST_OBJECT_NAME(factory) : "";
}

// Bounds what is kept of pictures the parser has not handed on yet.
constexpr std::size_t kMaxPlaced = 4096;

// More pictures in a row that cannot be placed than a seek's landing
// before its entry point leaves: the index does not describe the stream.
constexpr int kMaxUnplacedInARow = 300;

}  // namespace

ProgramStreamTimes::~ProgramStreamTimes() {
    if (playbin_ && addedHandler_) g_signal_handler_disconnect(playbin_.get(), addedHandler_);
}

void ProgramStreamTimes::Watch(GstElement* playbin) {
    playbin_ = ElementRef(GST_ELEMENT(gst_object_ref(playbin)));
    addedHandler_ = g_signal_connect(playbin, "deep-element-added", G_CALLBACK(&ProgramStreamTimes::OnElementAdded), this);
}

void ProgramStreamTimes::SetIndex(std::shared_ptr<const ProgramStreamIndex> index) {
    std::lock_guard lock(lock_);
    index_ = index && index->Usable() ? std::move(index) : nullptr;
    if (index_ && firstSeen_ >= 0) {
        delta_ = firstSeen_ - index_->firstStamp;
        haveDelta_ = true;
    }
}

bool ProgramStreamTimes::Ready() const {
    std::lock_guard lock(lock_);
    return index_ && haveDelta_;
}

std::shared_ptr<const ProgramStreamIndex> ProgramStreamTimes::Index() const {
    std::lock_guard lock(lock_);
    return index_;
}

std::int64_t ProgramStreamTimes::ToStream(std::int64_t ticks) const {
    std::lock_guard lock(lock_);
    return TicksToNs(ticks + delta_);
}

std::int64_t ProgramStreamTimes::FromStream(std::int64_t ns) const {
    std::lock_guard lock(lock_);
    return NsToTicks(ns) - delta_;
}

void ProgramStreamTimes::OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    auto* times = static_cast<ProgramStreamTimes*>(self);
    const char* name = FactoryName(element);
    if (std::strcmp(name, "mpegpsdemux") == 0) {
        times->demuxSeen_ = true;
        g_signal_connect(element, "pad-added", G_CALLBACK(&ProgramStreamTimes::OnDemuxPad), self);
    } else if (std::strcmp(name, "mpegvideoparse") == 0 && times->demuxSeen_) {
        PadRef in(gst_element_get_static_pad(element, "sink"));
        PadRef out(gst_element_get_static_pad(element, "src"));
        if (!in || !out) return;
        {
            // A parser made again (the pipeline was stopped) starts on a stream of its own.
            std::lock_guard lock(times->lock_);
            times->scanner_.Reset();
            times->placed_.clear();
            times->next_ = times->stamped_ = -1;
        }
        gst_pad_add_probe(in.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &ProgramStreamTimes::OnParserInput, self, nullptr);
        gst_pad_add_probe(out.get(), GST_PAD_PROBE_TYPE_BUFFER, &ProgramStreamTimes::OnParserOutput, self, nullptr);
    }
}

void ProgramStreamTimes::OnDemuxPad(GstElement*, GstPad* pad, gpointer self) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &ProgramStreamTimes::OnDemuxEvent, self, nullptr);
}

GstPadProbeReturn ProgramStreamTimes::OnDemuxEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* times = static_cast<ProgramStreamTimes*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const std::int64_t start = times->segmentStart_.load();
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT || start < 0) return GST_PAD_PROBE_OK;
    const GstSegment* given = nullptr;
    gst_event_parse_segment(event, &given);
    if (!given || given->format != GST_FORMAT_TIME || given->rate < 0) return GST_PAD_PROBE_OK;
    // The demuxer starts the segment where it landed, before the entry
    // point the seek aimed at, and stops it at its own estimate of the
    // stream's end: the segment is the one the seek asked for, and what
    // comes before its start is clipped downstream.
    const std::int64_t stop = times->segmentStop_.load();
    GstSegment segment;
    gst_segment_copy_into(given, &segment);
    const auto start64 = static_cast<guint64>(start);
    if (segment.start < start64) {
        segment.time += start64 - segment.start;
        segment.start = start64;
    }
    segment.position = segment.start;
    segment.stop = stop >= 0 ? std::max(static_cast<guint64>(stop), segment.start) : GST_CLOCK_TIME_NONE;
    GstEvent* replaced = gst_event_new_segment(&segment);
    gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replaced;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn ProgramStreamTimes::OnParserInput(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* times = static_cast<ProgramStreamTimes*>(self);
    std::lock_guard lock(times->lock_);
    if (info->type & (GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM)) {
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_FLUSH_STOP || type == GST_EVENT_STREAM_START) {
            // The parser counts its input's bytes from here again.
            times->scanner_.Reset();
            times->placed_.clear();
            times->next_ = times->stamped_ = -1;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    const std::int64_t pts = GST_BUFFER_PTS_IS_VALID(buffer) ? NsToTicks(static_cast<std::int64_t>(GST_BUFFER_PTS(buffer))) : -1;
    const ProgramStreamIndex* index = times->index_.get();
    if (pts >= 0 && times->firstSeen_ < 0) {
        // The open reads from the file's start: its first stamp.
        times->firstSeen_ = pts;
        if (index) {
            times->delta_ = pts - index->firstStamp;
            times->haveDelta_ = true;
        }
    }
    if (pts >= 0 && index && times->haveDelta_) {
        const int named = index->FindStamped(pts - times->delta_);
        if (named >= 0) {
            times->stamped_ = named;
            times->stampedAt_ = times->scanner_.Fed() + index->pictures[static_cast<std::size_t>(named)].stampOffset;
        }
    }
    times->scanner_.Feed(map.data, map.size, pts, times->found_);
    gst_buffer_unmap(buffer, &map);
    for (const PictureScanner::Picture& p : times->found_) {
        if (p.secondField) continue;
        int picture = -1;
        if (index && times->haveDelta_) {
            // A picture a stamp names is known; the ones after it are the
            // next in decode order.
            if (times->stamped_ >= 0 && p.esOffset == times->stampedAt_) {
                picture = times->stamped_;
                times->stamped_ = -1;
            } else if (times->next_ >= 0 && times->next_ < static_cast<int>(index->pictures.size())) {
                picture = times->next_;
            }
            times->next_ = picture >= 0 ? picture + 1 : -1;
        }
        times->placed_.push_back({p.esOffset, picture});
        if (times->placed_.size() > kMaxPlaced) times->placed_.pop_front();
    }
    times->found_.clear();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn ProgramStreamTimes::OnParserOutput(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* times = static_cast<ProgramStreamTimes*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    std::lock_guard lock(times->lock_);
    const ProgramStreamIndex* index = times->index_.get();
    if (!buffer || !index || !times->haveDelta_) return GST_PAD_PROBE_OK;
    // The parser's output offsets count its input's bytes since the flush,
    // as the scanner's do: the picture is the one whose header lies in it.
    const std::uint64_t begin = GST_BUFFER_OFFSET(buffer);
    const std::uint64_t end = begin + gst_buffer_get_size(buffer);
    int picture = -1;
    if (begin != GST_BUFFER_OFFSET_NONE) {
        auto& placed = times->placed_;
        while (!placed.empty() && placed.front().esOffset < begin) placed.pop_front();
        if (!placed.empty() && placed.front().esOffset < end) {
            picture = placed.front().picture;
            placed.pop_front();
        }
    }
    if (picture < 0) {
        if (++times->unplacedInARow_ > kMaxUnplacedInARow) {
            DebugLog("the pictures of the program stream are not as its index says: it is not used");
            times->index_.reset();
            times->haveDelta_ = false;
            return GST_PAD_PROBE_OK;
        }
        // A piece of a picture from before the landing, or one from before
        // the first stamped packet: not what the seek asked for.
        return GST_PAD_PROBE_DROP;
    }
    times->unplacedInARow_ = 0;
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const std::int64_t pts = index->pictures[static_cast<std::size_t>(picture)].pts + times->delta_;
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(TicksToNs(pts));
    // Decode times in step with the presentation times: the k-th picture
    // decoded is decoded a picture before the k-th picture shown.
    const std::int64_t dts = index->display[static_cast<std::size_t>(picture)] + times->delta_ - std::llround(index->Period());
    GST_BUFFER_DTS(buffer) = dts >= 0 ? static_cast<GstClockTime>(TicksToNs(dts)) : GST_CLOCK_TIME_NONE;
    const auto period = static_cast<GstClockTime>(TicksToNs(std::llround(index->Period())));
    GST_BUFFER_DURATION(buffer) = period;

    return GST_PAD_PROBE_OK;
}

}  // namespace mci
