// The drivers that come with the service, by type name. New drivers (CD
// audio, sequencer) add one line to BuiltinDrivers.cpp.
#pragma once

#include <functional>
#include <string>

#include "platform/mci/Driver.h"

namespace mci {

using DriverRegistrar = std::function<void(const std::string& typeName, DriverFactory factory)>;

// Calls `add` once for each built-in driver.
void RegisterBuiltinDrivers(const DriverRegistrar& add);

}  // namespace mci
