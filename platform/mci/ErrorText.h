// The texts of the service's error codes.
#pragma once

#include "mplayer2/mci/Mci.h"

namespace mci {

// The text of `error`, or null when the service never answers that code.
const char* ErrorText(MCIERROR error);

}  // namespace mci
