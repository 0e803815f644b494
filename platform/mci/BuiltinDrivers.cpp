// The table of built-in drivers.
#include "platform/mci/BuiltinDrivers.h"

#include "platform/mci/CdAudioDriver.h"
#include "platform/mci/SequencerDriver.h"
#include "platform/mci/WaveAudioDriver.h"

namespace mci {

void RegisterBuiltinDrivers(const DriverRegistrar& add) {
    add("waveaudio", [](DeviceContext& c) { return std::make_unique<WaveAudioDriver>(c); });
    add("cdaudio", [](DeviceContext& c) { return std::make_unique<CdAudioDriver>(c); });
    add("sequencer", [](DeviceContext& c) { return std::make_unique<SequencerDriver>(c); });
}

}  // namespace mci
