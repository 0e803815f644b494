// The exception of the bar's device side: no device open, or a failed open.
#pragma once

#include "platform/vcl/Exception.h"

namespace mplayer2 {

class EMCIDeviceError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

}  // namespace mplayer2
