// Which device type plays a file: the one table of extensions, and for a
// name that the table does not know, what the file's content is.
#pragma once

#include <span>
#include <string>

namespace mci {

// One row of auto-select's extension table.
struct MediaExtension {
    const char* extension;  // lower case, with the dot
    const char* type;       // device type name
};
// Every extension that auto-select knows (for open dialogs' filters too).
std::span<const MediaExtension> MediaExtensions();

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
