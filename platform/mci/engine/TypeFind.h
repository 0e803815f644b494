// What a file holds, as GStreamer's type finding tells it from the file's
// own bytes (for a name whose extension says nothing).
#pragma once

#include <string>

namespace mci {

// The media type of the file's content ("video/x-msvideo", "audio/mpeg",
// "application/ogg", ...) with the caps' fields after it as GStreamer
// writes them; empty when the file cannot be read or nothing recognises it.
std::string FindContentType(const std::string& path);

}  // namespace mci
