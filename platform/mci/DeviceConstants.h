// Command flags, status items and time formats that the CD audio and
// sequencer devices answer beyond those the bar speaks.
#pragma once

#include "platform/mciapi/Mci.h"

namespace mci {

// MCI_SET: close the door (load the medium). Beside MCI_SET_DOOR_OPEN.
inline constexpr DWORD kSetDoorClosed = 0x00000200;

// MCI_STATUS items of a CD: a disc is in; the device can take commands;
// the track that holds the present position.
inline constexpr DWORD kStatusMediaPresent = 5;
inline constexpr DWORD kStatusReady = 7;
inline constexpr DWORD kStatusCurrentTrack = 8;

// The song pointer time format of the sequencer: sixteenth notes from the
// start of the song.
inline constexpr DWORD kFormatSongPointer = 0x4001;

}  // namespace mci
