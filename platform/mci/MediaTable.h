// Which device type plays a file: the one table of extensions
// (MediaExtensions in Service.h), and for a name that the table does not
// know, what the file's content is.
#pragma once

#include <string>

#include "platform/mci/Service.h"

namespace mci {

// The device type for the extension of `element`; empty when it has none
// or the table lacks it.
std::string DeviceTypeByName(const std::string& element);

// The device type for what the file holds: a MIDI file or a cue sheet by
// its header, anything else by GStreamer's type finding; empty when the
// file cannot be read or holds no media.
std::string DeviceTypeByContent(const std::string& path);

// The device type of a media type as type finding names it (the caps'
// text); empty for what no device plays.
std::string DeviceTypeForMediaType(const std::string& caps);

}  // namespace mci
