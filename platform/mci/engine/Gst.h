// RAII owners for GStreamer references and the lazy, once-only gst_init.
#pragma once

#include <gst/gst.h>

#include <string>
#include <utility>

namespace mci {

// Initialises GStreamer the first time it is called; later calls are free.
void EnsureGstInit();

template <typename T, void (*Unref)(T*)>
class GstRef {
public:
    GstRef() = default;
    // Takes over a reference that the caller owns (a "transfer full" return).
    explicit GstRef(T* owned) : p_(owned) {}
    GstRef(const GstRef&) = delete;
    GstRef& operator=(const GstRef&) = delete;
    GstRef(GstRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    GstRef& operator=(GstRef&& o) noexcept {
        if (this != &o) reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    ~GstRef() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* owned = nullptr) {
        if (p_) Unref(p_);
        p_ = owned;
    }
    T* release() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

namespace detail {
inline void UnrefObject(GstObject* o) { gst_object_unref(o); }
inline void UnrefElement(GstElement* e) { gst_object_unref(e); }
inline void UnrefBus(GstBus* b) { gst_object_unref(b); }
inline void UnrefPad(GstPad* p) { gst_object_unref(p); }
inline void UnrefMessage(GstMessage* m) { gst_message_unref(m); }
inline void UnrefSample(GstSample* s) { gst_sample_unref(s); }
inline void UnrefCaps(GstCaps* c) { gst_caps_unref(c); }
inline void UnrefBuffer(GstBuffer* b) { gst_buffer_unref(b); }
inline void FreeError(GError* e) { g_error_free(e); }
inline void FreeString(gchar* s) { g_free(s); }
}  // namespace detail

using ElementRef = GstRef<GstElement, detail::UnrefElement>;
using BusRef = GstRef<GstBus, detail::UnrefBus>;
using PadRef = GstRef<GstPad, detail::UnrefPad>;
using MessageRef = GstRef<GstMessage, detail::UnrefMessage>;
using SampleRef = GstRef<GstSample, detail::UnrefSample>;
using CapsRef = GstRef<GstCaps, detail::UnrefCaps>;
using BufferRef = GstRef<GstBuffer, detail::UnrefBuffer>;
using ErrorRef = GstRef<GError, detail::FreeError>;
using StringRef = GstRef<gchar, detail::FreeString>;

// The error of a GST_MESSAGE_ERROR, parsed and owned.
struct ParsedError {
    ErrorRef error;
    StringRef debug;
    // The error's own message ("unknown error" without one).
    std::string Message() const;
    // The message and the engine's detail, for the debug log.
    std::string Text() const;
};
ParsedError ParseError(GstMessage* message);

// What the names of the service's own elements and bins begin with.
inline constexpr const char* kOwnElementPrefix = "pellax-";

// A new element from a factory, sunk so that the owner holds a full
// reference; empty when the factory is missing. Its name is the prefix,
// `name` (or the factory's) and a number.
ElementRef MakeElement(const char* factory, const char* name = nullptr);

// A buffer mapped for reading for as long as the object lives.
class BufferMap {
public:
    explicit BufferMap(GstBuffer* buffer) : buffer_(buffer) {
        ok_ = buffer_ && gst_buffer_map(buffer_, &info_, GST_MAP_READ);
    }
    ~BufferMap() {
        if (ok_) gst_buffer_unmap(buffer_, &info_);
    }
    BufferMap(const BufferMap&) = delete;
    BufferMap& operator=(const BufferMap&) = delete;
    bool ok() const { return ok_; }
    const guint8* data() const { return info_.data; }
    gsize size() const { return info_.size; }

private:
    GstBuffer* buffer_;
    GstMapInfo info_{};
    bool ok_ = false;
};

// True when the process can still open `count` more file descriptors.
bool FileDescriptorsLeft(int count);

// "file:///..." for a local file name, built by GStreamer itself so that
// spaces, quotes, '#', '%' and non-ASCII letters survive; empty on failure.
std::string FileUri(const std::string& path);

// In a buffer probe: the timed buffer the probe carries and a copy of the
// segment it flows in; false when it carries none or the pad has no
// segment yet.
bool TimedBuffer(GstPad* pad, GstPadProbeInfo* info, GstBuffer*& buffer, GstSegment& segment);

}  // namespace mci
