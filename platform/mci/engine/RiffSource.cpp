// The WAVE source element; see RiffSource.h. A GstBaseSrc in TIME format:
// the base class runs the streaming thread, which calls Create and, with
// the stream lock held, DoSeek; both touch only the element's own fields.
#include "platform/mci/engine/RiffSource.h"

#include <gst/audio/audio.h>
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/mci/engine/Gst.h"

namespace mci {

namespace {

constexpr const char* kScheme = "pellax-riff";

// Sample frames of PCM in one buffer: about 46 ms at 44.1 kHz.
constexpr std::uint64_t kFramesPerBuffer = 2048;

struct RiffSrc {
    GstBaseSrc parent;
    gchar* location;   // the file's name
    WavHeader* header;  // from start to stop
    GstCaps* caps;
    int fd;
    std::uint64_t unit;  // the next frame, or ADPCM block, to read
};

struct RiffSrcClass {
    GstBaseSrcClass parent_class;
};

GType RiffSrcType();
RiffSrc* Self(gpointer p) { return reinterpret_cast<RiffSrc*>(p); }
GstBaseSrcClass* ParentClass();

bool IsAdpcm(const WavHeader& h) {
    return h.coding == WavHeader::Coding::ImaAdpcm || h.coding == WavHeader::Coding::MsAdpcm;
}

// Sample frames in one unit the source reads: a frame, or an ADPCM block.
std::uint64_t FramesPerUnit(const WavHeader& h) { return IsAdpcm(h) ? h.samplesPerBlock : 1; }

// Where sample frame `frame` starts, to the nearest ns (as the device
// counts it, so that a frame's time turns back into the same frame).
GstClockTime FrameTime(const WavHeader& h, std::uint64_t frame) {
    return gst_util_uint64_scale_int_round(frame, GST_SECOND, static_cast<gint>(h.rate));
}

// The frame that is playing at `t`.
std::uint64_t FrameAt(const WavHeader& h, GstClockTime t) {
    std::uint64_t frame = gst_util_uint64_scale_int(t, static_cast<gint>(h.rate), GST_SECOND);
    if (FrameTime(h, frame + 1) <= t) ++frame;
    return frame;
}

// The speakers of a WAVE channel mask, in the engine's terms. The first
// eleven speaker bits are in the engine's own order; a mask that names
// others or does not count the channels takes the engine's usual layout.
std::uint64_t ChannelMask(const WavHeader& h) {
    static constexpr GstAudioChannelPosition kSpeakers[] = {
        GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,           GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,         GST_AUDIO_CHANNEL_POSITION_LFE1,
        GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,            GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
        GST_AUDIO_CHANNEL_POSITION_REAR_CENTER,          GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT,
        GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT,
    };
    constexpr std::uint32_t kKnown = (1u << std::size(kSpeakers)) - 1;
    if (h.channelMask != 0 && (h.channelMask & ~kKnown) == 0 &&
        static_cast<unsigned>(std::popcount(h.channelMask)) == h.channels) {
        std::uint64_t mask = 0;
        for (unsigned bit = 0; bit < std::size(kSpeakers); ++bit)
            if (h.channelMask & (1u << bit)) mask |= std::uint64_t(1) << kSpeakers[bit];
        return mask;
    }
    return h.channels <= 2 ? 0 : gst_audio_channel_get_fallback_mask(static_cast<gint>(h.channels));
}

GstCaps* CapsOf(const WavHeader& h) {
    const gint rate = static_cast<gint>(h.rate), channels = static_cast<gint>(h.channels);
    switch (h.coding) {
    case WavHeader::Coding::Pcm:
    case WavHeader::Coding::Float: {
        GstAudioFormat format = GST_AUDIO_FORMAT_UNKNOWN;
        if (h.coding == WavHeader::Coding::Float) format = h.bitsPerSample == 64 ? GST_AUDIO_FORMAT_F64LE : GST_AUDIO_FORMAT_F32LE;
        else if (h.bitsPerSample == 8) format = GST_AUDIO_FORMAT_U8;  // 8-bit WAVE samples are unsigned
        else if (h.bitsPerSample == 16) format = GST_AUDIO_FORMAT_S16LE;
        else if (h.bitsPerSample == 24) format = GST_AUDIO_FORMAT_S24LE;
        else format = GST_AUDIO_FORMAT_S32LE;  // fewer valid bits sit at the top of the container
        GstAudioChannelPosition positions[64];
        const std::uint64_t mask = ChannelMask(h);
        if (channels > 64) return nullptr;
        if (mask != 0) gst_audio_channel_positions_from_mask(channels, mask, positions);
        else if (channels > 2) std::fill_n(positions, channels, GST_AUDIO_CHANNEL_POSITION_NONE);
        GstAudioInfo info;
        gst_audio_info_set_format(&info, format, rate, channels, mask != 0 || channels > 2 ? positions : nullptr);
        return gst_audio_info_to_caps(&info);
    }
    case WavHeader::Coding::MuLaw:
        return gst_caps_new_simple("audio/x-mulaw", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels, nullptr);
    case WavHeader::Coding::ALaw:
        return gst_caps_new_simple("audio/x-alaw", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels, nullptr);
    case WavHeader::Coding::ImaAdpcm:
    case WavHeader::Coding::MsAdpcm: {
        // As the engine's own parser gives them: the decoders read the
        // samples per block (and MS ADPCM its coefficients) from the
        // format's extension.
        GstCaps* caps = gst_caps_new_simple(
            "audio/x-adpcm", "layout", G_TYPE_STRING, h.coding == WavHeader::Coding::ImaAdpcm ? "dvi" : "microsoft",
            "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels, "block_align", G_TYPE_INT,
            static_cast<gint>(h.bytesPerFrame), nullptr);
        if (!h.extra.empty()) {
            GstBuffer* data = gst_buffer_new_memdup(h.extra.data(), h.extra.size());
            gst_caps_set_simple(caps, "codec_data", GST_TYPE_BUFFER, data, nullptr);
            gst_buffer_unref(data);
        }
        return caps;
    }
    case WavHeader::Coding::Other:
        break;
    }
    return nullptr;
}

gboolean Start(GstBaseSrc* base) {
    RiffSrc* self = Self(base);
    const std::string path = self->location ? self->location : "";
    self->fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (self->fd < 0) {
        if (errno == ENOENT || path.empty())
            GST_ELEMENT_ERROR(base, RESOURCE, NOT_FOUND, (nullptr), ("no file %s", path.c_str()));
        else
            GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, (nullptr), ("cannot open %s", path.c_str()));
        return FALSE;
    }
    auto* header = new WavHeader;
    GstCaps* caps = nullptr;
    if (!ReadWavHeader(path, *header) || !header->Playable() || !(caps = CapsOf(*header))) {
        delete header;
        ::close(self->fd);
        self->fd = -1;
        GST_ELEMENT_ERROR(base, STREAM, WRONG_TYPE, (nullptr), ("%s is no WAVE file the source reads", path.c_str()));
        return FALSE;
    }
    // Queries and caps may be asked for from other threads meanwhile.
    GST_OBJECT_LOCK(self);
    self->header = header;
    self->caps = caps;
    self->unit = 0;
    GST_OBJECT_UNLOCK(self);
    return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
    RiffSrc* self = Self(base);
    if (self->fd >= 0) ::close(self->fd);
    self->fd = -1;
    GST_OBJECT_LOCK(self);
    WavHeader* header = std::exchange(self->header, nullptr);
    GstCaps* caps = std::exchange(self->caps, nullptr);
    GST_OBJECT_UNLOCK(self);
    delete header;
    if (caps) gst_caps_unref(caps);
    return TRUE;
}

GstCaps* GetCaps(GstBaseSrc* base, GstCaps* filter) {
    RiffSrc* self = Self(base);
    GstCaps* caps = nullptr;
    GST_OBJECT_LOCK(self);
    if (self->caps) caps = gst_caps_ref(self->caps);
    GST_OBJECT_UNLOCK(self);
    if (!caps) caps = gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

gboolean IsSeekable(GstBaseSrc*) { return TRUE; }

// With the stream lock: the next buffer starts at the frame, or the block,
// that holds the segment's start; what comes before the start is clipped
// downstream. An open stop is the end of the data.
gboolean DoSeek(GstBaseSrc* base, GstSegment* segment) {
    RiffSrc* self = Self(base);
    const WavHeader* h = self->header;
    if (!h || segment->format != GST_FORMAT_TIME) return FALSE;
    const GstClockTime length = FrameTime(*h, h->Frames());
    const std::uint64_t start = std::min<std::uint64_t>(segment->start, length);
    self->unit = FrameAt(*h, start) / FramesPerUnit(*h);
    if (!GST_CLOCK_TIME_IS_VALID(segment->stop) || segment->stop > length) segment->stop = length;
    segment->position = start;
    segment->time = start;
    return TRUE;
}

gboolean Query(GstBaseSrc* base, GstQuery* query) {
    RiffSrc* self = Self(base);
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format;
        gst_query_parse_duration(query, &format, nullptr);
        gint64 duration = -1;
        GST_OBJECT_LOCK(self);
        if (self->header && format == GST_FORMAT_TIME)
            duration = static_cast<gint64>(FrameTime(*self->header, self->header->Frames()));
        else if (self->header && format == GST_FORMAT_DEFAULT)
            duration = static_cast<gint64>(self->header->Frames());
        GST_OBJECT_UNLOCK(self);
        if (duration >= 0) {
            gst_query_set_duration(query, format, duration);
            return TRUE;
        }
    }
    return ParentClass()->query(base, query);
}

GstFlowReturn Create(GstBaseSrc* base, guint64, guint, GstBuffer** out) {
    RiffSrc* self = Self(base);
    const WavHeader* h = self->header;
    if (!h) return GST_FLOW_ERROR;
    const std::uint64_t perUnit = FramesPerUnit(*h);
    const std::uint64_t frames = h->Frames();
    const std::uint64_t units = (frames + perUnit - 1) / perUnit;
    if (self->unit >= units) return GST_FLOW_EOS;
    const std::uint64_t count = std::min<std::uint64_t>(units - self->unit, IsAdpcm(*h) ? 1 : kFramesPerBuffer);
    const std::size_t bytes = static_cast<std::size_t>(count * h->bytesPerFrame);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    if (!buffer) return GST_FLOW_ERROR;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return GST_FLOW_ERROR;
    }
    std::size_t got = 0;
    bool failed = false;
    const std::uint64_t at = h->dataOffset + self->unit * h->bytesPerFrame;
    while (got < bytes) {
        const ssize_t n = ::pread(self->fd, map.data + got, bytes - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    gst_buffer_unmap(buffer, &map);
    // A file that shrank since the open ends where its data does now. An
    // ADPCM block cut short goes to the decoder as a whole one, the rest
    // silent; what it decodes past the data's end lies past the segment's
    // stop and is clipped.
    std::uint64_t whole = got / h->bytesPerFrame;
    if (whole == 0 && got > 0 && IsAdpcm(*h)) {
        if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            std::memset(map.data + got, 0, bytes - got);
            gst_buffer_unmap(buffer, &map);
            whole = 1;
        }
    }
    if (whole == 0) {
        gst_buffer_unref(buffer);
        if (failed) {
            GST_ELEMENT_ERROR(base, RESOURCE, READ, (nullptr), ("cannot read %s", self->location));
            return GST_FLOW_ERROR;
        }
        return GST_FLOW_EOS;
    }
    gst_buffer_set_size(buffer, static_cast<gssize>(whole * h->bytesPerFrame));
    const std::uint64_t first = self->unit * perUnit;
    const std::uint64_t end = std::min(frames, (self->unit + whole) * perUnit);
    GST_BUFFER_PTS(buffer) = FrameTime(*h, first);
    // No decoding time: a sink syncs on it before the presentation time,
    // and scaletempo (another speed) restamps only the latter.
    GST_BUFFER_DURATION(buffer) = FrameTime(*h, end) - FrameTime(*h, first);
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = end;
    self->unit += whole;
    *out = buffer;
    return GST_FLOW_OK;
}

void Finalize(GObject* object) {
    RiffSrc* self = Self(object);
    g_free(self->location);
    G_OBJECT_CLASS(ParentClass())->finalize(object);
}

// The URI handler: "pellax-riff:///path", the file URI under our scheme.
GstURIType UriType(GType) { return GST_URI_SRC; }

const gchar* const* UriProtocols(GType) {
    static const gchar* const protocols[] = {kScheme, nullptr};
    return protocols;
}

gchar* GetUri(GstURIHandler* handler) {
    RiffSrc* self = Self(handler);
    GST_OBJECT_LOCK(self);
    gchar* uri = nullptr;
    if (self->location) {
        const std::string file = FileUri(self->location);
        if (file.rfind("file:", 0) == 0) uri = g_strdup((kScheme + file.substr(4)).c_str());
    }
    GST_OBJECT_UNLOCK(self);
    return uri;
}

gboolean SetUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    RiffSrc* self = Self(handler);
    const std::string text = uri ? uri : "";
    const std::string prefix = std::string(kScheme) + ":";
    gchar* path = nullptr;
    if (text.rfind(prefix, 0) == 0) path = gst_uri_get_location(("file:" + text.substr(prefix.size())).c_str());
    if (!path) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "not a %s URI: %s", kScheme, text.c_str());
        return FALSE;
    }
    GST_OBJECT_LOCK(self);
    g_free(self->location);
    self->location = path;
    GST_OBJECT_UNLOCK(self);
    return TRUE;
}

void InitUriHandler(gpointer iface, gpointer) {
    auto* uri = static_cast<GstURIHandlerInterface*>(iface);
    uri->get_type = UriType;
    uri->get_protocols = UriProtocols;
    uri->get_uri = GetUri;
    uri->set_uri = SetUri;
}

gpointer parentClass = nullptr;
GstBaseSrcClass* ParentClass() { return static_cast<GstBaseSrcClass*>(parentClass); }

void ClassInit(gpointer klass, gpointer) {
    parentClass = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "WAVE data source", "Source/File/Audio",
                                          "Reads the data of a WAVE file as its header gives it", "Pellax");
    GstCaps* any = gst_caps_from_string("audio/x-raw; audio/x-mulaw; audio/x-alaw; audio/x-adpcm");
    gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, any));
    gst_caps_unref(any);
    auto* base = GST_BASE_SRC_CLASS(klass);
    base->start = Start;
    base->stop = Stop;
    base->get_caps = GetCaps;
    base->is_seekable = IsSeekable;
    base->do_seek = DoSeek;
    base->query = Query;
    base->create = Create;
}

void InstanceInit(GTypeInstance* instance, gpointer) {
    RiffSrc* self = Self(instance);
    self->location = nullptr;
    self->header = nullptr;
    self->caps = nullptr;
    self->fd = -1;
    self->unit = 0;
    gst_base_src_set_format(GST_BASE_SRC(instance), GST_FORMAT_TIME);
}

GType RiffSrcType() {
    static GType type = [] {
        const GTypeInfo info = {sizeof(RiffSrcClass), nullptr, nullptr, ClassInit, nullptr, nullptr,
                                sizeof(RiffSrc),      0,       InstanceInit, nullptr};
        const GType t = g_type_register_static(GST_TYPE_BASE_SRC, "PellaxRiffSrc", &info, GTypeFlags(0));
        const GInterfaceInfo uri = {InitUriHandler, nullptr, nullptr};
        g_type_add_interface_static(t, GST_TYPE_URI_HANDLER, &uri);
        return t;
    }();
    return type;
}

}  // namespace

void RegisterRiffSource() {
    gst_element_register(nullptr, "pellaxriffsrc", GST_RANK_PRIMARY, RiffSrcType());
}

std::string RiffUri(const std::string& path, WavHeader* header) {
    WavHeader h;
    if (!ReadWavHeader(path, h) || !h.Playable()) return {};
    std::error_code ec;
    const std::string file = FileUri(std::filesystem::absolute(path, ec).string());
    if (file.rfind("file:", 0) != 0) return {};
    if (header) *header = h;
    return kScheme + file.substr(4);
}

}  // namespace mci
