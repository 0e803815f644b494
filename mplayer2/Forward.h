// Forward declarations of unit MPlayer2.
#pragma once

namespace mplayer2 {

class TCustomMediaPlayer;
class EMCIDeviceError;
struct ButtonInfo;

}  // namespace mplayer2
