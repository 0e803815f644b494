// TCustomMediaPlayer: the status queries and the time format.
#include "mplayer2/CustomMediaPlayer.h"
#include "platform/mciapi/Mci.h"

namespace mplayer2 {

using namespace mci;

// Answers the bar's status properties by sending MCI_STATUS to the device, with the getters
// sharing StatusQuery. A query replaces CommandFlags, so a caller that has composed flags must
// keep a copy first, as Next and Previous do. Queries about the whole medium also replace
// LastError, while those about a single track leave it alone.
std::uint32_t TCustomMediaPlayer::StatusQuery(std::uint32_t Flags, std::uint32_t Item, std::uint32_t Track,
                                              bool Record) {
    CommandFlags = Flags;
    // Zeroed: a refused query answers 0.
    MCI_STATUS_PARMS parms{};
    parms.dwItem = Item;
    parms.dwTrack = Track;
    const MCIERROR result = mciSendCommandA(DeviceId, MCI_STATUS, CommandFlags, &parms);
    if (Record) LastError = result;
    return static_cast<std::uint32_t>(parms.dwReturn);
}

std::int32_t TCustomMediaPlayer::GetStart() {
    CheckIfOpen();
    return static_cast<std::int32_t>(
        StatusQuery(MCI_STATUS_ITEM | MCI_STATUS_START | MCI_WAIT, MCI_STATUS_POSITION, 0, true));
}

std::int32_t TCustomMediaPlayer::GetLength() {
    CheckIfOpen();
    return static_cast<std::int32_t>(StatusQuery(MCI_STATUS_ITEM | MCI_WAIT, MCI_STATUS_LENGTH, 0, true));
}

std::int32_t TCustomMediaPlayer::GetTracks() {
    CheckIfOpen();
    return static_cast<std::int32_t>(StatusQuery(MCI_STATUS_ITEM | MCI_WAIT, MCI_STATUS_NUMBER_OF_TRACKS, 0, true));
}

TMPModes TCustomMediaPlayer::GetMode() {
    const std::uint32_t answer = StatusQuery(MCI_STATUS_ITEM | MCI_WAIT, MCI_STATUS_MODE, 0, true);
    // The answer minus MCI_MODE_NOT_READY, in 8 bits; anything that names no
    // mode (a refused query answers 0) reads as not ready.
    const auto mode = static_cast<std::uint8_t>((answer & 0xFF) - (MCI_MODE_NOT_READY & 0xFF));
    // With MCI_MODE_NOT_READY at 524, a playing device answers 526 and gives 2, mpPlaying; an
    // answer of 0 wraps to 244, beyond mpOpen's 6.
    return mode <= static_cast<std::uint8_t>(mpOpen) ? static_cast<TMPModes>(mode) : mpNotReady;
}

std::int32_t TCustomMediaPlayer::GetPosition() {
    // The value is in the device's current time format; in TMSF it packs track and time, which
    // Next and Previous take apart.
    return static_cast<std::int32_t>(StatusQuery(MCI_STATUS_ITEM | MCI_WAIT, MCI_STATUS_POSITION, 0, true));
}

TMPTimeFormats TCustomMediaPlayer::GetTimeFormat() {
    CheckIfOpen();
    // A refused query reads as tfMilliseconds, ordinal 0.
    return static_cast<TMPTimeFormats>(
        StatusQuery(MCI_STATUS_ITEM | MCI_WAIT, MCI_STATUS_TIME_FORMAT, 0, true) & 0xFF);
}

void TCustomMediaPlayer::SetTimeFormat(TMPTimeFormats Value) {
    // Pending Notify and Wait options are neither used nor cleared here.
    CommandFlags = MCI_SET_TIME_FORMAT | MCI_NOTIFY;
    MCI_SET_PARMS parms{};
    parms.dwTimeFormat = static_cast<DWORD>(Value);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SET, CommandFlags, &parms);
}

std::int32_t TCustomMediaPlayer::GetTrackLength(std::int32_t Track) {
    CheckIfOpen();
    // MCI_TRACK makes the device read dwTrack; without it the length is that of the whole medium.
    return static_cast<std::int32_t>(StatusQuery(MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, MCI_STATUS_LENGTH,
                                                 static_cast<std::uint32_t>(Track), false));
}

std::int32_t TCustomMediaPlayer::GetTrackPosition(std::int32_t Track) {
    return static_cast<std::int32_t>(StatusQuery(MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, MCI_STATUS_POSITION,
                                                 static_cast<std::uint32_t>(Track), false));
}

}  // namespace mplayer2
