// Transport over a timeline of pieces; see TimelineDevice.h.
#include "platform/mci/TimelineDevice.h"

#include <algorithm>

#include "platform/mci/Service.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// Added to the nominal duration of a waited play: a stretch of 3 s is given up after 13 s.
constexpr std::chrono::seconds kWaitSlack{10};

}  // namespace

TimelineDevice::TimelineDevice(DeviceContext& context, DWORD deviceType, DWORD defaultFormat)
    : notifier_(context.notifier), timeFormat_(defaultFormat), deviceType_(deviceType) {}

TimelineDevice::~TimelineDevice() = default;

// Relies on the pieces being in order and back to back, so that the end of the last one is the
// length of the whole.
std::int64_t TimelineDevice::LengthNs() const {
    return pieces_.empty() ? 0 : pieces_.back().start + pieces_.back().length;
}

// Translates the pipeline's stream time to the timeline: with a piece at start 60 s and source 2
// s, a pipeline position of 5 s is 63 s. The clamps keep a reading that overshoots inside the
// piece and before the stop. A negative reading falls back to the start of the stretch.
std::int64_t TimelineDevice::CurrentNs() const {
    if (mode_ != Mode::Playing) return position_;
    const Piece& piece = pieces_[current_];
    const std::int64_t at = piece.pipeline->Position();
    if (at < 0) return position_;
    std::int64_t t = std::clamp(piece.start + (at - piece.source), piece.start, piece.start + piece.length);
    if (playStop_ >= 0) t = std::min(t, playStop_);
    return t;
}

void TimelineDevice::Halt() {
    // Must come before the pause and the change of mode, because CurrentNs asks the pipeline only
    // while the mode is Playing.
    if (mode_ == Mode::Playing) position_ = CurrentNs();
    if (mode_ != Mode::Stopped && current_ < pieces_.size()) pieces_[current_].pipeline->Pause();
    mode_ = Mode::Stopped;
}

// Also clears failed_, so transport commands are accepted again for the next medium. The notifier
// is not touched; a pending notice is the caller's to end.
void TimelineDevice::DropMedium() {
    pieces_.clear();
    mode_ = Mode::Stopped;
    current_ = 0;
    position_ = 0;
    playStop_ = -1;
    failed_ = false;
}

// A boundary belongs to the later piece: with pieces 0-10 s and 10-20 s, 10 s gives index 1. A
// place at or past the end gives the last piece. There must be at least one piece, or the index
// wraps around; Play checks this first.
std::size_t TimelineDevice::PieceAt(std::int64_t ns) const {
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (ns < pieces_[i].start + pieces_[i].length) return i;
    return pieces_.size() - 1;
}

// Expects current_ and playStop_ to be set, and start to lie in the current piece. For a piece at
// 10-20 s with source 1 s, a start of 12 s and a stop of 15 s seek the stream from 3 s to 6 s. On
// failure the device is Stopped at start, and telling the notifier is left to the caller.
bool TimelineDevice::Launch(std::int64_t start) {
    Piece& piece = pieces_[current_];
    const std::int64_t pieceEnd = piece.start + piece.length;
    const std::int64_t end = playStop_ >= 0 && playStop_ < pieceEnd ? playStop_ : pieceEnd;
    position_ = start;
    if (!piece.pipeline->SeekSpan(piece.source + (start - piece.start), piece.source + (end - piece.start)) ||
        !piece.pipeline->Play()) {
        mode_ = Mode::Stopped;
        return false;
    }
    mode_ = Mode::Playing;
    return true;
}

bool TimelineDevice::WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget) {
    return RunEngineUntil(done, budget);
}

// Waits for the mode to leave Playing, which Pump brings about at the end or on an error. Moving
// on to a next piece keeps the mode at Playing, so the wait spans pieces, and the budget covers
// the whole stretch rather than one piece.
MCIERROR TimelineDevice::WaitForEnd(std::int64_t from) {
    const std::int64_t end = playStop_ >= 0 ? playStop_ : LengthNs();
    const auto budget = std::chrono::nanoseconds(std::max<std::int64_t>(0, end - from)) + kWaitSlack;
    if (!WaitUntil([this] { return mode_ != Mode::Playing; }, budget)) {
        DebugLog("playback did not reach its end in time");
        Halt();
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    return failed_ ? MCIERR_HARDWARE : 0;
}

void TimelineDevice::Pump(bool) {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const AudioPipeline::Events ev = pieces_[i].pipeline->Drain();
        // failed_ latches, so that further errors, from this or another piece, do not report
        // failure again. Halt leaves the mode Stopped, which also makes the end-of-stream check
        // below skip this piece.
        if (ev.error && !failed_) {
            failed_ = true;
            Halt();
            notifier_.Fail();
        }
        // Every pipeline is drained, but only the end of the piece that is playing may move the
        // transport.
        if (!ev.eos || i != current_ || mode_ != Mode::Playing) continue;
        const std::int64_t end = playStop_ >= 0 ? playStop_ : LengthNs();
        const std::int64_t pieceEnd = pieces_[i].start + pieces_[i].length;
        // With pieces 0-10 s and 10-20 s and a stop at 15 s, the end of the first launches the
        // second from 10 s, and Launch cuts it at 15 s. A stop at exactly 10 s completes here
        // instead.
        if (end > pieceEnd && i + 1 < pieces_.size()) {
            // The play goes on in the next piece.
            pieces_[i].pipeline->Pause();
            current_ = i + 1;
            // Launch has already set the mode to Stopped, so only the latch and the notice remain.
            if (!Launch(pieceEnd)) {
                failed_ = true;
                notifier_.Fail();
            }
            continue;
        }
        pieces_[i].pipeline->Pause();
        // The exact end is stored instead of the pipeline's last reading, so a following play
        // without MCI_FROM starts precisely there.
        position_ = end;
        mode_ = Mode::Stopped;
        notifier_.Complete();
    }
}

MCIERROR TimelineDevice::Command(UINT command, DWORD flags, void* params) {
    switch (command) {
    case MCI_CLOSE:
        return Close(flags, params);
    case MCI_STATUS:
        return Status(flags, static_cast<MCI_STATUS_PARMS*>(params));
    case MCI_GETDEVCAPS:
        return GetDevCaps(flags, static_cast<MCI_GETDEVCAPS_PARMS*>(params));
    case MCI_SET:
        return Set(flags, static_cast<MCI_SET_PARMS*>(params));
    default:
        break;
    }
    const bool transport = command == MCI_PLAY || command == MCI_SEEK || command == MCI_STOP ||
                           command == MCI_PAUSE || command == MCI_RESUME;
    // The engine broke under the device: only status and close still work.
    if (transport && failed_) return MCIERR_HARDWARE;
    switch (command) {
    case MCI_PLAY:
        return Play(flags, static_cast<MCI_PLAY_PARMS*>(params));
    case MCI_SEEK:
        return Seek(flags, static_cast<MCI_SEEK_PARMS*>(params));
    case MCI_STOP:
        return Stop(flags, params);
    case MCI_PAUSE:
        return Pause(flags, params);
    case MCI_RESUME:
        return Resume(flags, params);
    // Known commands that this transport does not offer are told apart from unknown ones by their
    // error.
    case MCI_STEP:
    case MCI_RECORD:
    case MCI_SAVE:
    case MCI_WINDOW:
    case MCI_PUT:
    case MCI_WHERE:
    case MCI_SETAUDIO:
        return MCIERR_UNSUPPORTED_FUNCTION;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

// Every argument is checked before the notifier or the playback is touched, so a refused play
// leaves a running one undisturbed. Without MCI_FROM it starts at the present place, read while
// the old play still runs.
MCIERROR TimelineDevice::Play(DWORD flags, MCI_PLAY_PARMS* p) {
    if (!OnlyFlags(flags, MCI_FROM | MCI_TO)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p && (flags & (MCI_FROM | MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    std::int64_t start = CurrentNs();
    if (flags & MCI_FROM) {
        if (const MCIERROR err = DecodePosition(p->dwFrom, start)) return err;
    }
    // -1 stands for the end of the medium, as in playStop_.
    std::int64_t stop = -1;
    if (flags & MCI_TO) {
        if (const MCIERROR err = DecodePosition(p->dwTo, stop)) return err;
        // Playing backwards is not supported.
        if (stop < start) return MCIERR_OUTOFRANGE;
    }
    notifier_.Begin(flags, CallbackOf(p));
    Halt();
    const std::int64_t end = stop >= 0 ? stop : LengthNs();
    // Covers an empty medium, a start at the end, and from equal to to.
    if (pieces_.empty() || start >= end) {
        // Nothing to play: the command is complete at once.
        position_ = std::min(start, LengthNs());
        notifier_.Complete();
        return 0;
    }
    current_ = PieceAt(start);
    playStop_ = stop;
    if (!Launch(start)) {
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    // Without MCI_WAIT the play is left running, and Pump ends its notice later.
    return (flags & MCI_WAIT) ? WaitForEnd(start) : 0;
}

MCIERROR TimelineDevice::Seek(DWORD flags, MCI_SEEK_PARMS* p) {
    if (!OnlyFlags(flags, MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END)) return MCIERR_UNSUPPORTED_FLAG;
    // Comparing the masked flags with each single one below refuses any combination of targets.
    const DWORD where = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
    if (where == 0) return MCIERR_MISSING_PARAMETER;
    if (where != MCI_TO && where != MCI_SEEK_TO_START && where != MCI_SEEK_TO_END) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!p && (flags & (MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    std::int64_t target = where == MCI_SEEK_TO_END ? LengthNs() : 0;
    if (where == MCI_TO) {
        if (const MCIERROR err = DecodePosition(p->dwTo, target)) return err;
    }
    notifier_.Abort();
    // Halt also ends a pause, so a resume after a seek is refused and a new play is needed.
    Halt();
    // Audio has no picture to show at the new place: moving is immediate,
    // and the next play starts its pipeline there.
    position_ = target;
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TimelineDevice::Stop(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    // Halt keeps the place reached, so the next play without MCI_FROM continues from there.
    Halt();
    notifier_.Abort();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TimelineDevice::Pause(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    if (mode_ == Mode::Playing) {
        // Read before the mode changes, for the same reason as in Halt. playStop_ stays, so a
        // resumed play still ends where it was told to.
        position_ = CurrentNs();
        pieces_[current_].pipeline->Pause();
        mode_ = Mode::Paused;
        notifier_.Abort();
    }
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

// Applies to a paused or playing device; when already playing, it only begins a new notice and may
// wait. No seek is made, so the pipeline goes on with the span that Launch gave it.
MCIERROR TimelineDevice::Resume(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    if (mode_ == Mode::Stopped) return MCIERR_NONAPPLICABLE_FUNCTION;
    notifier_.Begin(flags, CallbackOf(p));
    if (mode_ == Mode::Paused) {
        if (!pieces_[current_].pipeline->Play()) {
            mode_ = Mode::Stopped;
            notifier_.Fail();
            return MCIERR_HARDWARE;
        }
        mode_ = Mode::Playing;
    }
    return (flags & MCI_WAIT) ? WaitForEnd(CurrentNs()) : 0;
}

// The single default track is the whole timeline, so its start is 0.
MCIERROR TimelineDevice::TrackStatus(DWORD item, DWORD track, DWORD_PTR& answer) const {
    if (track != 1) return MCIERR_OUTOFRANGE;
    answer = item == MCI_STATUS_LENGTH ? EncodeLength(LengthNs()) : EncodePosition(0);
    return 0;
}

MCIERROR TimelineDevice::ExtraStatus(DWORD, DWORD_PTR&) const { return MCIERR_BAD_CONSTANT; }

MCIERROR TimelineDevice::Status(DWORD flags, MCI_STATUS_PARMS* p) {
    if (!OnlyFlags(flags, MCI_STATUS_ITEM | MCI_STATUS_START | MCI_TRACK)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const bool track = (flags & MCI_TRACK) != 0;
    // MCI_STATUS_START asks for the start of the medium, so it goes only with the position item
    // and without a track.
    if ((flags & MCI_STATUS_START) && (p->dwItem != MCI_STATUS_POSITION || track)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (track && p->dwItem != MCI_STATUS_POSITION && p->dwItem != MCI_STATUS_LENGTH)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    DWORD_PTR answer = 0;
    if (track) {
        if (const MCIERROR err = TrackStatus(p->dwItem, p->dwTrack, answer)) return err;
    } else {
        switch (p->dwItem) {
        case MCI_STATUS_LENGTH:
            answer = EncodeLength(LengthNs());
            break;
        case MCI_STATUS_POSITION:
            answer = EncodePosition((flags & MCI_STATUS_START) ? 0 : CurrentNs());
            break;
        case MCI_STATUS_NUMBER_OF_TRACKS:
            answer = static_cast<DWORD>(TrackCount());
            break;
        case MCI_STATUS_MODE:
            answer = mode_ == Mode::Playing ? MCI_MODE_PLAY : mode_ == Mode::Paused ? MCI_MODE_PAUSE : IdleMode();
            break;
        case MCI_STATUS_TIME_FORMAT:
            answer = timeFormat_;
            break;
        default:
            if (const MCIERROR err = ExtraStatus(p->dwItem, answer)) return err;
            break;
        }
    }
    // Written only on success; an error above leaves the caller's dwReturn as it was.
    p->dwReturn = answer;
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

bool TimelineDevice::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_PLAY: answer = 1; return true;
    case MCI_GETDEVCAPS_CAN_RECORD: answer = 0; return true;
    case MCI_GETDEVCAPS_HAS_VIDEO: answer = 0; return true;
    case MCI_GETDEVCAPS_CAN_EJECT: answer = 0; return true;
    case MCI_GETDEVCAPS_DEVICE_TYPE: answer = deviceType_; return true;
    default: return false;
    }
}

MCIERROR TimelineDevice::GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p) {
    // The call through this is virtual, so a derived device's Capability answers.
    return AnswerDevCaps(flags, p, [this](DWORD item, DWORD& answer) { return Capability(item, answer); }, notifier_);
}

MCIERROR TimelineDevice::SetDoor(bool) { return MCIERR_UNSUPPORTED_FUNCTION; }

MCIERROR TimelineDevice::Set(DWORD flags, MCI_SET_PARMS* p) {
    if (!OnlyFlags(flags, MCI_SET_TIME_FORMAT | MCI_SET_DOOR_OPEN | kSetDoorClosed)) return MCIERR_UNSUPPORTED_FLAG;
    const DWORD door = flags & (MCI_SET_DOOR_OPEN | kSetDoorClosed);
    if (door == (MCI_SET_DOOR_OPEN | kSetDoorClosed)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!door && !(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
    if (!p && (flags & (MCI_SET_TIME_FORMAT | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    // Checked before the door moves, so a bad format changes nothing. The format is stored only
    // after the door succeeded, so a refused door leaves the old one in force.
    if ((flags & MCI_SET_TIME_FORMAT) && !SupportsFormat(p->dwTimeFormat)) return MCIERR_BAD_TIME_FORMAT;
    if (door) {
        if (const MCIERROR err = SetDoor(door == MCI_SET_DOOR_OPEN)) return err;
    }
    if (flags & MCI_SET_TIME_FORMAT) timeFormat_ = p->dwTimeFormat;
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TimelineDevice::Close(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    // The pending notice is ended first, since DropMedium destroys the pipelines without telling
    // the notifier.
    notifier_.Abort();
    DropMedium();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

}  // namespace mci
