// The table of built-in drivers.
#include "platform/mci/drivers/BuiltinDrivers.h"

#include "platform/mci/drivers/CdAudioDriver.h"
#include "platform/mci/drivers/SequencerDriver.h"
#include "platform/mci/drivers/VideoDriver.h"
#include "platform/mci/drivers/WaveAudioDriver.h"

namespace mci {

void RegisterBuiltinDrivers(const DriverRegistrar& add) {
    add("waveaudio", [](DeviceContext& c) { return std::make_unique<WaveAudioDriver>(c); });
    // Both video devices answer the digital-video type, so that a caller
    // that steps digital video steps either.
    add("avivideo", [](DeviceContext& c) { return std::make_unique<VideoDriver>(c); });
    add("digitalvideo", [](DeviceContext& c) { return std::make_unique<VideoDriver>(c); });
    add("cdaudio", [](DeviceContext& c) { return std::make_unique<CdAudioDriver>(c); });
    add("sequencer", [](DeviceContext& c) { return std::make_unique<SequencerDriver>(c); });
}

}  // namespace mci
