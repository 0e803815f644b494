// TCustomMediaPlayer: the transport commands with their one-shot options,
// the auto-rewind rule, and track-wise Next and Previous.
#include "mplayer2/CustomMediaPlayer.h"
#include "platform/mciapi/Mci.h"
#include "platform/vcl/SysUtils.h"

namespace mplayer2 {

using namespace mci;

namespace {

// One status item of the device, or nothing when it refuses; neither
// CommandFlags nor LastError hear of it.
bool Status(WORD device, DWORD item, DWORD flags, DWORD_PTR& answer) {
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    if (mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | flags, &parms) != 0) return false;
    answer = parms.dwReturn;
    return true;
}

bool SetFormat(WORD device, DWORD format) {
    MCI_SET_PARMS parms{};
    parms.dwTimeFormat = format;
    return mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &parms) == 0;
}

// Position and Length differ as the device gives them, but in a packed
// time format they are no one count: a position in TMSF carries its track
// and a length does not, and a position in MSF is an address on the disc
// that starts where the disc does. There the device is asked for the start,
// the position and the length in milliseconds, and its time format is set
// back; the medium is at its end when the position is at or past the start
// plus the length.
bool PackedAtTheEnd(WORD device) {
    DWORD_PTR format = 0;
    if (!Status(device, MCI_STATUS_TIME_FORMAT, 0, format)) return false;
    switch (format) {
    case MCI_FORMAT_HMS:
    case MCI_FORMAT_MSF:
    case MCI_FORMAT_TMSF:
    case MCI_FORMAT_SMPTE_24:
    case MCI_FORMAT_SMPTE_25:
    case MCI_FORMAT_SMPTE_30:
    case MCI_FORMAT_SMPTE_30DROP:
        break;
    default:
        return false;  // a linear count: equal at the end, as compared
    }
    if (!SetFormat(device, MCI_FORMAT_MILLISECONDS)) return false;
    DWORD_PTR start = 0, position = 0, length = 0;
    const bool answered = Status(device, MCI_STATUS_POSITION, MCI_STATUS_START, start) &&
                          Status(device, MCI_STATUS_POSITION, 0, position) &&
                          Status(device, MCI_STATUS_LENGTH, 0, length);
    SetFormat(device, static_cast<DWORD>(format));
    return answered && length > 0 && position >= start + length;
}

}  // namespace

// Builds the flags of each transport command, sends it to the device and, except in Rewind, keeps
// the result in LastError. Notify, Wait, From and To are one-shot options: a pending flag marks
// each as set, and composing a command here uses it up. Status queries write CommandFlags too, so
// a command makes its queries before composing, or saves the composed flags first as Next and
// Previous do. Those two also hand over to Play while a track-wise device is playing.
void TCustomMediaPlayer::ComposeNotifyDefault(std::uint32_t& dwFrom, std::uint32_t& dwTo) {
    CommandFlags = 0;
    // A command asks for a notice unless told otherwise: a pending Notify of false switches it off
    // for this one command.
    if (NotifyPending) {
        if (Notify) CommandFlags = MCI_NOTIFY;
        NotifyPending = false;
    } else {
        CommandFlags = MCI_NOTIFY;
    }
    if (WaitPending) {
        if (Wait) CommandFlags |= MCI_WAIT;
        WaitPending = false;
    }
    // MCI reads dwFrom just when MCI_FROM is set, so without a pending value the caller's zero
    // does no harm.
    if (FromPending) {
        CommandFlags |= MCI_FROM;
        dwFrom = static_cast<std::uint32_t>(From);
        FromPending = false;
    }
    if (ToPending) {
        CommandFlags |= MCI_TO;
        dwTo = static_cast<std::uint32_t>(To);
        ToPending = false;
    }
}

void TCustomMediaPlayer::SetFrom(std::int32_t Value) {
    From = Value;
    // The flag marks the option as set, not the value, so a From of 0 counts as a real start
    // position.
    FromPending = true;
}

void TCustomMediaPlayer::SetTo(std::int32_t Value) {
    To = Value;
    ToPending = true;
}

void TCustomMediaPlayer::Play() {
    CheckIfOpen();
    if (AutoRewind) {
        const std::int32_t position = GetPosition();
        const std::int32_t length = GetLength();
        if (!FromPending && !ToPending && (position == length || PackedAtTheEnd(DeviceId))) Rewind();
    }
    MCI_PLAY_PARMS parms{};
    ComposeNotifyDefault(parms.dwFrom, parms.dwTo);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_PLAY, CommandFlags, &parms);
}

void TCustomMediaPlayer::StartRecording() {
    CheckIfOpen();
    MCI_RECORD_PARMS parms{};
    ComposeNotifyDefault(parms.dwFrom, parms.dwTo);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_RECORD, CommandFlags, &parms);
}

void TCustomMediaPlayer::Stop() {
    CheckIfOpen();
    ComposeWaitDefault();
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_STOP, CommandFlags, &parms);
}

void TCustomMediaPlayer::PauseOnly() {
    CheckIfOpen();
    ComposeWaitDefault();
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_PAUSE, CommandFlags, &parms);
}

void TCustomMediaPlayer::Resume() {
    CheckIfOpen();
    // The options stay pending until the resume is known to have worked: a
    // refused resume hands them to Play.
    CommandFlags = 0;
    if (NotifyPending) {
        if (Notify) CommandFlags = MCI_NOTIFY;
    } else {
        CommandFlags = MCI_NOTIFY;
    }
    if (WaitPending && Wait) CommandFlags |= MCI_WAIT;
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_RESUME, CommandFlags, &parms);
    // Not every MCI device supports resume. Play then composes its own flags from the options
    // still pending, and its result replaces the error in LastError.
    if (LastError != 0) {
        Play();
        return;
    }
    // The resume has used these two options; a pending From or To remains for the next Play.
    NotifyPending = false;
    WaitPending = false;
}

void TCustomMediaPlayer::Pause() {
    if (!IsOpen) throw EMCIDeviceError(vcl::SNotOpenErr);
    // Acts as a toggle. In modes other than playing and paused no command is sent.
    if (GetMode() == mpPlaying) {
        PauseOnly();
    } else if (GetMode() == mpPaused) {
        Resume();
    }
}

// The start of the next track, or of the last track when in it.
std::int32_t TCustomMediaPlayer::NextTarget() {
    // TMSF packs track, minute, second and frame from the lowest byte up: 0x05020103 is track 3,
    // 1:02, frame 5. This reading holds just under tfTMSF, which Next checks first.
    const std::uint32_t track = MCI_TMSF_TRACK(static_cast<DWORD>(GetPosition()));
    if (static_cast<std::int32_t>(track) == GetTracks()) return GetTrackPosition(GetTracks());
    return GetTrackPosition(static_cast<std::int32_t>(MCI_TMSF_TRACK(static_cast<DWORD>(GetPosition()))) + 1);
}

void TCustomMediaPlayer::Next() {
    CheckIfOpen();
    ComposeWaitDefault();
    // Saved here because GetTimeFormat, GetMode and NextTarget all overwrite CommandFlags.
    const std::uint32_t flags = CommandFlags;
    MCI_SEEK_PARMS parms{};
    if (GetTimeFormat() == tfTMSF) {
        if (GetMode() == mpPlaying) {
            // Playback goes on from the new track through Play instead of a seek. The pending From
            // also keeps AutoRewind from stepping in.
            SetFrom(NextTarget());
            Play();
            // OnPostClick and the automatic button set read this field, so both treat the click as
            // Play.
            ActiveButton = btPlay;
            return;
        }
        parms.dwTo = static_cast<DWORD>(NextTarget());
        CommandFlags = flags | MCI_TO;
    } else {
        // Without track positions to aim at, Next goes to the end of the medium.
        CommandFlags = flags | MCI_SEEK_TO_END;
    }
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SEEK, CommandFlags, &parms);
}

void TCustomMediaPlayer::Previous() {
    CheckIfOpen();
    ComposeWaitDefault();
    const std::uint32_t flags = CommandFlags;
    MCI_SEEK_PARMS parms{};
    if (GetTimeFormat() == tfTMSF) {
        const DWORD p = static_cast<DWORD>(GetPosition());
        // The start of the current track, which serves both for the comparison and as the default
        // target.
        const DWORD s = static_cast<DWORD>(
            GetTrackPosition(static_cast<std::int32_t>(MCI_TMSF_TRACK(static_cast<DWORD>(GetPosition())))));
        const TMPModes mode = GetMode();
        // Frames are not compared: within the first second counts as the start.
        const bool atTrackStart = MCI_TMSF_TRACK(p) != 1 && MCI_TMSF_MINUTE(p) == MCI_TMSF_MINUTE(s) &&
                                  MCI_TMSF_SECOND(p) == MCI_TMSF_SECOND(s);
        // In track 3 at 0:05 the target is the start of track 3; at 0:00, whatever the frame, it
        // is the start of track 2. Track 1 has no predecessor and goes back to its own start.
        const std::int32_t target =
            atTrackStart
                ? GetTrackPosition(static_cast<std::int32_t>(MCI_TMSF_TRACK(static_cast<DWORD>(GetPosition()))) - 1)
                : static_cast<std::int32_t>(s);
        if (mode == mpPlaying) {
            SetFrom(target);
            Play();
            ActiveButton = btPlay;
            return;
        }
        parms.dwTo = static_cast<DWORD>(target);
        CommandFlags = flags | MCI_TO;
    } else {
        CommandFlags = flags | MCI_SEEK_TO_START;
    }
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SEEK, CommandFlags, &parms);
}

void TCustomMediaPlayer::Step() {
    CheckIfOpen();
    if (!HasVideo) return;
    if (AutoRewind) {
        const std::int32_t position = GetPosition();
        if (position == GetLength() || PackedAtTheEnd(DeviceId)) Rewind();
    }
    ComposeWaitDefault();
    CommandFlags |= MCI_ANIM_STEP_FRAMES;
    MCI_ANIM_STEP_PARMS parms{};
    parms.dwFrames = static_cast<DWORD>(StepFrames);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_STEP, CommandFlags, &parms);
}

void TCustomMediaPlayer::Back() {
    CheckIfOpen();
    if (!HasVideo) return;
    ComposeWaitDefault();
    // The direction lies in the flag, so StepFrames is the same forward count as in Step.
    CommandFlags |= MCI_ANIM_STEP_FRAMES | MCI_ANIM_STEP_REVERSE;
    MCI_ANIM_STEP_PARMS parms{};
    parms.dwFrames = static_cast<DWORD>(StepFrames);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_STEP, CommandFlags, &parms);
}

void TCustomMediaPlayer::Eject() {
    CheckIfOpen();
    // A device that cannot eject is left alone without an error, and LastError keeps its value.
    if (!CanEject) return;
    ComposeWaitDefault();
    CommandFlags |= MCI_SET_DOOR_OPEN;
    MCI_SET_PARMS parms{};
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SET, CommandFlags, &parms);
}

void TCustomMediaPlayer::Rewind() {
    CheckIfOpen();
    // Fixed flags, no callback; the bar's bookkeeping is left alone.
    MCI_SEEK_PARMS parms{};
    // MCI_WAIT finishes the seek before the caller's play or step is sent. The result is dropped,
    // so a failed rewind does not show in LastError.
    mciSendCommandA(DeviceId, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, &parms);
}

void TCustomMediaPlayer::Save() {
    CheckIfOpen();
    if (FileName.empty()) return;
    ComposeWaitDefault();
    CommandFlags |= MCI_SAVE_FILE;
    MCI_SAVE_PARMS parms{};
    parms.lpfilename = FileName.c_str();
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SAVE, CommandFlags, &parms);
}

void TCustomMediaPlayer::SetPosition(std::int32_t Value) {
    CheckIfOpen();
    ComposeWaitDefault();
    CommandFlags |= MCI_TO;
    MCI_SEEK_PARMS parms{};
    // Value is in the current time format; under tfTMSF it has to be a packed track position, not
    // a plain count.
    parms.dwTo = static_cast<DWORD>(Value);
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_SEEK, CommandFlags, &parms);
}

}  // namespace mplayer2
