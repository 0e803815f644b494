// Media on a server: what counts as a network location, and the watch
// kept on a playback pipeline that reads one. The source times out instead
// of hanging, and nothing the server sends (a playlist, a redirect) makes
// the pipeline read a local file.
#pragma once

#include <chrono>
#include <string>

#include <gst/gst.h>

namespace mci {

// http://, https://, rtsp:// and rtsps:// locations (the scheme in any case).
bool IsNetworkLocation(const std::string& element);

// The host of a network location ("media.example.org:8080"); empty when it
// names none.
std::string HostOf(const std::string& location);

// A file:// location as the local path it names; empty for anything else
// or for one that names another host.
std::string LocalPathOf(const std::string& location);

// Watches `playbin` reading a network location: its sources give up after
// `timeout` without an answer, and an element that would read local files
// is kept from starting (an error on the bus says so). Connect before the
// pipeline leaves NULL.
void ConfineNetworkPipeline(GstElement* playbin, std::chrono::milliseconds timeout);

}  // namespace mci
