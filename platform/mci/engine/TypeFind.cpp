// Type finding on a file read with pread: the typefinders see the file as a
// demuxer's pad would, at any offset they ask for.
#include "platform/mci/engine/TypeFind.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mci/engine/Gst.h"

namespace mci {

namespace {

// The most one look reads; typefinders ask for a few KiB at a time.
constexpr guint kMaxRead = 1u << 20;
constexpr const char* kFdKey = "pellax-typefind-fd";

GstFlowReturn ReadRange(GstObject* obj, GstObject*, guint64 offset, guint length, GstBuffer** buffer) {
    const int fd = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(obj), kFdKey)) - 1;
    length = std::min(length, kMaxRead);
    GstBuffer* out = gst_buffer_new_allocate(nullptr, length, nullptr);
    if (!out) return GST_FLOW_ERROR;
    GstMapInfo map;
    if (!gst_buffer_map(out, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(out);
        return GST_FLOW_ERROR;
    }
    const ssize_t got = ::pread(fd, map.data, length, static_cast<off_t>(offset));
    gst_buffer_unmap(out, &map);
    if (got <= 0) {
        gst_buffer_unref(out);
        return got == 0 ? GST_FLOW_EOS : GST_FLOW_ERROR;
    }
    gst_buffer_set_size(out, got);
    GST_BUFFER_OFFSET(out) = offset;
    *buffer = out;
    return GST_FLOW_OK;
}

}  // namespace

std::string FindContentType(const std::string& path) {
    EnsureGstInit();
    // Non-blocking, so that a FIFO put where the file was cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string found;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        GstObject* probe = GST_OBJECT(gst_object_ref_sink(gst_pad_new("typefind", GST_PAD_SRC)));
        g_object_set_data(G_OBJECT(probe), kFdKey, GINT_TO_POINTER(fd + 1));
        GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
        CapsRef caps(gst_type_find_helper_get_range(probe, nullptr, &ReadRange, static_cast<guint64>(st.st_size),
                                                    nullptr, &probability));
        gst_object_unref(probe);
        if (caps && !gst_caps_is_empty(caps.get()) && !gst_caps_is_any(caps.get())) {
            StringRef text(gst_caps_to_string(caps.get()));
            if (text) found = text.get();
        }
    }
    ::close(fd);
    return found;
}

}  // namespace mci
