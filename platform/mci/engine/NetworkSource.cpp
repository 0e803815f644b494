// Network locations and their confinement; see NetworkSource.h.
#include "platform/mci/engine/NetworkSource.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/mci/engine/Gst.h"

namespace mci {

namespace {

// Classifies media locations by scheme, takes hosts and local paths out of them, and keeps watch
// on a pipeline that plays from a server. The location helpers rest on a lower-cased scheme that
// is empty when the text before "://" is missing or malformed. ConfineNetworkPipeline connects one
// handler before playback starts; it then meets elements as they join at any depth, stops local
// file readers and bounds the waiting of others. Its settings belong to the signal connection.
std::string SchemeOf(const std::string& element) {
    const auto colon = element.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = element.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!std::all_of(scheme.begin(), scheme.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
        return {};
    return scheme;
}

// Sources that read the machine's own files, whatever location they are
// given.
bool ReadsLocalFiles(GstElement* element) {
    if (!GST_IS_URI_HANDLER(element) || gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) != GST_URI_SRC)
        return false;
    // Goes by the protocols the element declares, not by its current location, so it can be judged
    // before one is set. One match is enough.
    const gchar* const* protocols = gst_uri_handler_get_protocols(GST_URI_HANDLER(element));
    for (; protocols && *protocols; ++protocols) {
        const std::string_view p(*protocols);
        if (p == "file" || p == "smb" || p == "sftp" || p == "trash" || p == "archive") return true;
    }
    return false;
}

struct Confinement {
    guint timeoutSeconds;
};

void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    // Streaming or application thread: a demuxer adds the sources of a
    // playlist's parts as it reads it.
    const auto* confinement = static_cast<const Confinement*>(data);
    if (ReadsLocalFiles(element)) {
        // A locked element ignores its parent's state changes, so it stays unstarted when the bin
        // brings its children up.
        gst_element_set_locked_state(element, TRUE);
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED,
                                            "A network stream named a file of this machine; it is not read.");
        // The message holds its own copy of the error, which is why the error is freed here.
        gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
        g_error_free(error);
        return;
    }
    // The engine's HTTP source: a bounded wait for each answer, no endless
    // retries.
    GObjectClass* klass = G_OBJECT_GET_CLASS(element);
    // Elements of all kinds pass through here, so name and type are both checked: g_object_set
    // reads its argument by the property's type.
    if (GParamSpec* timeout = g_object_class_find_property(klass, "timeout"); timeout && timeout->value_type == G_TYPE_UINT)
        g_object_set(element, "timeout", confinement->timeoutSeconds, nullptr);
    if (GParamSpec* retries = g_object_class_find_property(klass, "retries"); retries && retries->value_type == G_TYPE_INT)
        g_object_set(element, "retries", 1, nullptr);
}

void FreeConfinement(gpointer data, GClosure*) { delete static_cast<Confinement*>(data); }

}  // namespace

bool IsNetworkLocation(const std::string& element) {
    static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "rtsp", "rtsps"};
    const std::string scheme = SchemeOf(element);
    return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

std::string HostOf(const std::string& location) {
    const auto start = location.find("://");
    if (start == std::string::npos) return {};
    std::string rest = location.substr(start + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);  // no credentials
    return rest;
}

std::string LocalPathOf(const std::string& location) {
    if (SchemeOf(location) != "file") return {};
    EnsureGstInit();
    GError* error = nullptr;
    gchar* path = g_filename_from_uri(location.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    StringRef owned(path);
    return owned ? std::string(owned.get()) : std::string();
}

void ConfineNetworkPipeline(GstElement* playbin, std::chrono::milliseconds timeout) {
    // Rounds up to whole seconds, at least 1: 1500 ms gives 2, and 0 ms gives 1.
    auto* confinement = new Confinement{static_cast<guint>(std::max<long long>(1, (timeout.count() + 999) / 1000))};
    g_signal_connect_data(playbin, "deep-element-added", G_CALLBACK(OnElementAdded), confinement, &FreeConfinement,
                          static_cast<GConnectFlags>(0));
}

}  // namespace mci
