// The waveaudio device: plays any audio file GStreamer decodes, in
// milliseconds, bytes or samples.
#pragma once

#include "platform/mci/PlaybackDevice.h"

namespace mci {

class WaveAudioDriver : public PlaybackDevice {
public:
    explicit WaveAudioDriver(DeviceContext& context);
    ~WaveAudioDriver() override;

    MCIERROR Open(const OpenRequest& request) override;

protected:
    bool SupportsFormat(DWORD format) const override;
    bool Capability(DWORD item, DWORD& answer) const override;
};

}  // namespace mci
