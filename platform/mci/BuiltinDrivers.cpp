// The table of built-in drivers.
#include "platform/mci/BuiltinDrivers.h"

#include "platform/mci/WaveAudioDriver.h"

namespace mci {

void RegisterBuiltinDrivers(const DriverRegistrar& add) {
    add("waveaudio", [](DeviceContext& c) { return std::make_unique<WaveAudioDriver>(c); });
}

}  // namespace mci
