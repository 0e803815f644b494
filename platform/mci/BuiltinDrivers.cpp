// The table of built-in drivers.
#include "platform/mci/BuiltinDrivers.h"

namespace mci {

void RegisterBuiltinDrivers(const DriverRegistrar& add) {
    (void)add;
}

}  // namespace mci
