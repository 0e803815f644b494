// GStreamer set-up and small helpers shared by the engine pieces.
#include "platform/mci/engine/Gst.h"

#include "platform/mci/engine/RiffSource.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace mci {

void EnsureGstInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        RegisterRiffSource();
        // aiffparse pushes its first buffer before decodebin has linked its
        // pad, now and then, and stops (GStreamer 1.22); libav's AIFF
        // demuxer does not.
        if (GstPluginFeature* libav = gst_registry_lookup_feature(gst_registry_get(), "avdemux_aiff")) {
            gst_plugin_feature_set_rank(libav, GST_RANK_PRIMARY + 1);
            gst_object_unref(libav);
        }
    });
}

ElementRef MakeElement(const char* factory, const char* name) {
    EnsureGstInit();
    // Named as ours, so that what GStreamer logs of them (a pad's events
    // out of order) can be told from what its own bins log of theirs.
    static std::atomic<unsigned> made{0};
    const std::string ours = std::string(kOwnElementPrefix) + (name ? name : factory) + "-" + std::to_string(made++);
    GstElement* e = gst_element_factory_make(factory, ours.c_str());
    if (!e) return ElementRef();
    gst_object_ref_sink(e);
    return ElementRef(e);
}

ParsedError ParseError(GstMessage* message) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    return ParsedError{ErrorRef(err), StringRef(debug)};
}

std::string ParsedError::Message() const {
    return error && error->message ? error->message : "unknown error";
}

std::string ParsedError::Text() const {
    return Message() + (debug ? std::string(" (") + debug.get() + ")" : std::string());
}

bool FileDescriptorsLeft(int count) {
    std::vector<int> opened;
    bool enough = true;
    while (static_cast<int>(opened.size()) < count) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            enough = errno != EMFILE && errno != ENFILE;
            break;
        }
        opened.push_back(fd);
    }
    for (int fd : opened) ::close(fd);
    return enough;
}

std::string FileUri(const std::string& path) {
    EnsureGstInit();
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &err);
    ErrorRef error(err);
    if (!uri) return {};
    StringRef owned(uri);
    return std::string(uri);
}

bool TimedBuffer(GstPad* pad, GstPadProbeInfo* info, GstBuffer*& buffer, GstSegment& segment) {
    buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return false;
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event) return false;
    gst_event_copy_segment(event, &segment);
    gst_event_unref(event);
    return true;
}

}  // namespace mci
