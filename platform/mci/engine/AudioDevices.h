// The sound output and the recording input that the service settings ask
// for, with the fallbacks they name.
#pragma once

#include "platform/mciapi/Mci.h"
#include "platform/mci/engine/Gst.h"
#include "platform/mci/Settings.h"

namespace mci {

// A sink for playback: the system's output when one answers, else a clocked
// null output that plays in real time.
ElementRef MakeAudioSink(const ServiceSettings& settings);

// An error of the system's sound output (its server went away, its device
// was unplugged), as opposed to one of the media or its decoding.
bool FromSoundOutput(GstMessage* error);

// A live source for recording: the system's capture device, or the
// generated test tone. Empty when the default device cannot be opened.
ElementRef MakeCaptureSource(const ServiceSettings& settings);

}  // namespace mci
