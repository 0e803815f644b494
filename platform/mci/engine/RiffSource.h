// The source of every WAVE file the service plays: an element of our own
// ("pellaxriffsrc", URI scheme "pellax-riff") that reads the file's data
// where its header (WavHeader) says it lies and gives it to the engine as
// timed buffers of raw audio, mu-law, A-law or ADPCM blocks, whose
// decoders the engine plugs. Its length is the sample frames the data
// holds: an odd-sized chunk and its pad byte, "LIST", "fact" or "cue "
// chunks before or after the data, a size past 2 GiB or a file cut short
// change nothing of that, where the engine's own WAVE parser stops at
// some of them.
#pragma once

#include <string>

#include "platform/mci/formats/WavHeader.h"

namespace mci {

// Registers the element with the engine; called once, from EnsureGstInit.
void RegisterRiffSource();

// The URI that plays `path` through the element, with the header it found
// in `header`; empty when the file is no WAVE file or one in a coding the
// element does not give (those go to the engine's own parser).
std::string RiffUri(const std::string& path, WavHeader* header = nullptr);

}  // namespace mci
