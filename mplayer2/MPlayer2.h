// Unit MPlayer2: the transport bar TCustomMediaPlayer, its types and the
// exception of its device side.
#pragma once

#include "mplayer2/CustomMediaPlayer.h"
#include "mplayer2/EMCIDeviceError.h"
#include "mplayer2/Types.h"
