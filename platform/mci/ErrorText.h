// The texts of the service's error codes.
#pragma once

#include <string>

#include "platform/mciapi/Mci.h"

namespace mci {

// The text of `error`, or null when the service never answers that code.
const char* ErrorText(MCIERROR error);

// Records what the last failure of a save code found ("the disk is full
// for /x/y.wav: 1.0 MiB free, 40.0 MiB needed"); an empty detail clears
// it. Only the codes of a failed save (MCIERR_FILE_NOT_SAVED,
// MCIERR_FILE_TOO_LARGE, MCIERR_DISK_FULL) take one.
void SetErrorDetail(MCIERROR error, const std::string& detail);

// The text of `error` with its last detail, as mciGetErrorStringA gives it;
// empty when the service never answers that code.
std::string ErrorTextWithDetail(MCIERROR error);

}  // namespace mci
