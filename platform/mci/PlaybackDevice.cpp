// Transport state of a playing device; see PlaybackDevice.h.
#include "platform/mci/PlaybackDevice.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/mci/Service.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// Carries out the transport commands of one playing device and keeps its mode, position and stop
// point. Commands pass through Dispatch to handlers that check flags, record and ranges before
// they change the transport, then drive the session and report through the notifier. Pump takes
// the session's events and is where playback ends by itself, so a command with MCI_WAIT finishes
// only because the wait keeps pumping. Positions are held in nanoseconds and converted to the
// chosen time format at the command boundary.
constexpr std::chrono::seconds kSettleBudget{10};
// Added to the length of the stretch being waited for: a 3-second stretch may take 13 seconds
// before the wait gives up.
constexpr std::chrono::seconds kWaitSlack{10};

}  // namespace

PlaybackDevice::PlaybackDevice(DeviceContext& context, DWORD deviceType, DWORD defaultFormat)
    : context_(context), notifier_(context.notifier), timeFormat_(defaultFormat), deviceType_(deviceType) {}

PlaybackDevice::~PlaybackDevice() = default;

// No session and a negative duration both count as 0, and with length 0 Play finds nothing to play
// and completes at once.
std::int64_t PlaybackDevice::LengthNs() const {
    if (!session_) return 0;
    return std::max<std::int64_t>(0, session_->GetInfo().duration);
}

// position_ holds the truth except while playing, when the session is asked. A negative answer
// falls back to position_, and the result is capped so that it never passes the length or the stop
// point.
std::int64_t PlaybackDevice::CurrentNs() const {
    if (mode_ != Mode::Playing || !session_) return position_;
    std::int64_t pos = session_->Position();
    if (pos < 0) return position_;
    pos = std::clamp<std::int64_t>(pos, 0, LengthNs());
    if (playStop_ >= 0) pos = std::min(pos, playStop_);
    return pos;
}

std::int64_t PlaybackDevice::ToUnitsIn(std::int64_t ns, DWORD format) const {
    const auto v = static_cast<guint64>(std::max<std::int64_t>(0, ns));
    switch (format) {
    case MCI_FORMAT_MILLISECONDS:
        // Rounds to the nearest unit: 1,500,000 ns becomes 2 ms.
        return static_cast<std::int64_t>(gst_util_uint64_scale_round(v, 1, GST_MSECOND));
    case MCI_FORMAT_SAMPLES:
        return rate_ > 0 ? static_cast<std::int64_t>(gst_util_uint64_scale_round(v, rate_, GST_SECOND)) : 0;
    case MCI_FORMAT_BYTES:
        // Rounds to whole sample frames before multiplying, so the byte position never falls
        // inside a frame.
        return rate_ > 0 ? static_cast<std::int64_t>(gst_util_uint64_scale_round(v, rate_, GST_SECOND)) *
                               bytesPerFrame_
                         : 0;
    case MCI_FORMAT_FRAMES:
        // The frame that shows at `ns`; a thousandth of a frame of slack
        // keeps a time one nanosecond short of a frame on that frame.
        return fpsN_ > 0 ? static_cast<std::int64_t>(gst_util_uint64_scale(
                               v * 1000 + static_cast<guint64>(fpsD_) * GST_SECOND / static_cast<guint64>(fpsN_),
                               static_cast<guint64>(fpsN_), static_cast<guint64>(fpsD_) * GST_SECOND * 1000))
                         : 0;
    default:
        return 0;
    }
}

std::int64_t PlaybackDevice::ToNsIn(std::int64_t units, DWORD format) const {
    const auto v = static_cast<guint64>(std::max<std::int64_t>(0, units));
    switch (format) {
    case MCI_FORMAT_MILLISECONDS:
        return static_cast<std::int64_t>(v * GST_MSECOND);
    case MCI_FORMAT_SAMPLES:
        return rate_ > 0 ? static_cast<std::int64_t>(gst_util_uint64_scale_round(v, GST_SECOND, rate_)) : 0;
    case MCI_FORMAT_BYTES:
        // The integer division drops a partial frame: with 4 bytes per frame, byte 10 lies in
        // frame 2 and gives the time of that frame.
        return rate_ > 0 && bytesPerFrame_ > 0
                   ? static_cast<std::int64_t>(gst_util_uint64_scale_round(v / bytesPerFrame_, GST_SECOND, rate_))
                   : 0;
    case MCI_FORMAT_FRAMES:
        // At 30000/1001 frames per second, frame 2 starts at 66,733,333.33 ns and is rounded to
        // 66,733,333. The slack in ToUnitsIn turns that slightly early time back into frame 2.
        return fpsN_ > 0 ? static_cast<std::int64_t>(gst_util_uint64_scale_round(
                               v, static_cast<guint64>(fpsD_) * GST_SECOND, static_cast<guint64>(fpsN_)))
                         : 0;
    default:
        return 0;
    }
}

DWORD PlaybackDevice::ClampToWord(std::int64_t units) const {
    // The answer fields are 32 bits wide in effect: larger values stick at 4,294,967,295 instead
    // of wrapping to a small number.
    return static_cast<DWORD>(std::clamp<std::int64_t>(units, 0, 0xFFFFFFFFll));
}

bool PlaybackDevice::WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget) {
    return RunEngineUntil(done, budget);
}

bool PlaybackDevice::WaitSettled() {
    // A device without a session counts as settled, so the wait returns after the first pump.
    const bool settled = WaitUntil([this] { return !session_ || session_->Settled(); }, kSettleBudget);
    // The pipeline may have settled after the last pump: what it made as it
    // did (the new frame of a seek or a step) is taken now, so that the
    // caller sees it when the command returns.
    if (settled) PumpDevices(true);
    return settled;
}

// Leaves the device stopped at `ns` with no stop point. Both reseek flags are cleared because the
// seek sent here already does what they ask for. position_ keeps `ns` itself, while the session is
// sent SeekPoint(ns).
void PlaybackDevice::SeekStopped(std::int64_t ns) {
    if (mode_ == Mode::Playing && session_) session_->Pause();
    mode_ = Mode::Stopped;
    position_ = ns;
    playStop_ = -1;
    needSeek_ = false;
    reseekBeforePlay_ = false;
    if (session_) session_->Seek(SeekPoint(ns), -1);
}

// Takes ownership and destroys any former session. Volume and mute live in the device, so they
// have to be applied again to each new session.
void PlaybackDevice::AdoptSession(std::unique_ptr<MediaSession> session) {
    session_ = std::move(session);
    ApplyVolume();
}

void PlaybackDevice::ApplyVolume() {
    // Maps 0..1000 to 0..1, so 500 gives 0.5; the floating divisor avoids an integer division that
    // would yield 0 below 1000.
    if (session_) session_->SetVolume(volume_ / 1000.0, muted_);
}

void PlaybackDevice::Pump(bool direct) {
    if (session_) {
        const MediaSession::Events ev = session_->Drain();
        // Only the first error is acted on, so the failure is reported once.
        if (ev.error && !failed_) {
            failed_ = true;
            // Must come before the mode changes, because CurrentNs asks the session only while the
            // mode is Playing.
            position_ = CurrentNs();
            mode_ = Mode::Stopped;
            seeking_ = false;
            notifier_.Fail();
        }
        if (ev.eos) {
            // Set even when the device is not playing: a pipeline at its end has to be moved
            // before the next Play.
            needSeek_ = true;
            if (mode_ == Mode::Playing) {
                // Takes the planned end instead of the last position read, so that a status query
                // afterwards shows the exact stop point or length.
                position_ = playStop_ >= 0 ? playStop_ : LengthNs();
                mode_ = Mode::Stopped;
                session_->Pause();
                notifier_.Complete();
            }
        }
        // Finishes a seek sent without MCI_WAIT. An error above clears seeking_ first, so a failed
        // seek is not also reported as complete.
        if (seeking_ && session_->Settled()) {
            seeking_ = false;
            notifier_.Complete();
        }
    }
    AfterPump(direct);
}

MCIERROR PlaybackDevice::Command(UINT command, DWORD flags, void* params) { return Dispatch(command, flags, params); }

MCIERROR PlaybackDevice::Dispatch(UINT command, DWORD flags, void* params) {
    // These commands are answered before the failure test, so a device whose engine broke can
    // still be queried, set and closed.
    switch (command) {
    case MCI_CLOSE:
        return Close(flags, params);
    case MCI_STATUS:
        return Status(flags, static_cast<MCI_STATUS_PARMS*>(params));
    case MCI_GETDEVCAPS:
        return GetDevCaps(flags, static_cast<MCI_GETDEVCAPS_PARMS*>(params));
    case MCI_SET:
        return Set(flags, static_cast<MCI_SET_PARMS*>(params));
    case MCI_SETAUDIO:
        return SetAudio(flags, static_cast<MCI_DGV_SETAUDIO_PARMS*>(params));
    default:
        break;
    }
    if (failed_) {
        // The engine broke under the device: only status and close still work.
        const bool transport = command == MCI_PLAY || command == MCI_SEEK || command == MCI_STOP ||
                               command == MCI_PAUSE || command == MCI_RESUME || command == MCI_STEP ||
                               command == MCI_RECORD;
        if (transport) return MCIERR_HARDWARE;
    }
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
    default:
        return Extra(command, flags, params);
    }
}

// Separates commands that exist but that this device cannot do from those it does not know at all.
MCIERROR PlaybackDevice::Extra(UINT command, DWORD, void*) {
    switch (command) {
    case MCI_STEP:
    case MCI_RECORD:
    case MCI_SAVE:
    case MCI_WINDOW:
    case MCI_PUT:
    case MCI_WHERE:
        return MCIERR_UNSUPPORTED_FUNCTION;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR PlaybackDevice::Play(DWORD flags, MCI_PLAY_PARMS* p) {
    if (!OnlyFlags(flags, MCI_FROM | MCI_TO)) return MCIERR_UNSUPPORTED_FLAG;
    // A plain play may come without a record; only the flags that read a field from it require
    // one.
    if (!p && (flags & (MCI_FROM | MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    // The range is checked in units, as the caller sees them. A length of 2,000,600,000 ns reads
    // as 2001 ms, so playing to 2001 is accepted, and the stop is later cut to the true length.
    const std::int64_t length = ToUnits(LengthNs());
    const std::int64_t here = ToUnits(CurrentNs());
    const std::int64_t from = (flags & MCI_FROM) ? p->dwFrom : here;
    if (from > length) return MCIERR_OUTOFRANGE;
    if (flags & MCI_TO) {
        // Playing backwards is not supported.
        if (p->dwTo > length || p->dwTo < from) return MCIERR_OUTOFRANGE;
    }
    BeforeTransport();
    if (const MCIERROR err = PrepareSession()) return err;

    // Without MCI_FROM the start stays in nanoseconds, so rounding to units does not shift the
    // position.
    const std::int64_t startNs = (flags & MCI_FROM) ? ToNs(from) : CurrentNs();
    const std::int64_t stopNs = (flags & MCI_TO) ? std::min(ToNs(p->dwTo), LengthNs()) : -1;
    const std::int64_t endNs = stopNs >= 0 ? stopNs : LengthNs();
    // Ends any earlier command as superseded. It has to precede every Complete and Fail below, or
    // those would end the wrong command.
    notifier_.Begin(flags, CallbackOf(p));
    // Otherwise Pump would complete this play as soon as an earlier, unfinished seek settled.
    seeking_ = false;
    if (!session_ || startNs >= endNs) {
        // Nothing to play: the command is complete at once.
        if (mode_ == Mode::Playing && session_) session_->Pause();
        // A device that is already stopped and got no MCI_FROM is left where it is; in the other
        // cases it comes to rest at the start point.
        if (mode_ != Mode::Stopped || (flags & MCI_FROM)) SeekStopped(std::min(startNs, LengthNs()));
        notifier_.Complete();
        return 0;
    }
    // A seek is sent only when needed, so a paused device continues directly. A changed stop point
    // counts too: paused with a stop at 5 s, a play without MCI_TO has -1 and seeks to remove it.
    if ((flags & MCI_FROM) || stopNs != playStop_ || needSeek_ || reseekBeforePlay_) {
        session_->Seek(startNs, stopNs);
        playStop_ = stopNs;
        needSeek_ = false;
        reseekBeforePlay_ = false;
    }
    position_ = startNs;
    if (!session_->Play()) {
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    mode_ = Mode::Playing;
    StartedPlaying();
    if (!(flags & MCI_WAIT)) return 0;
    const auto budget = std::chrono::nanoseconds(endNs - startNs) + kWaitSlack;
    // Pump leaves Playing at the end or on an error and has then sent the notice itself, so only a
    // timeout is reported below.
    if (!WaitUntil([this] { return mode_ != Mode::Playing; }, budget)) {
        DebugLog("playback did not reach its end in time");
        position_ = CurrentNs();
        session_->Pause();
        mode_ = Mode::Stopped;
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    // The wait also ends when the engine fails, which failed_ tells apart from a normal end.
    return failed_ ? MCIERR_HARDWARE : 0;
}

MCIERROR PlaybackDevice::Seek(DWORD flags, MCI_SEEK_PARMS* p) {
    if (!OnlyFlags(flags, MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END)) return MCIERR_UNSUPPORTED_FLAG;
    const DWORD where = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
    if (where == 0) return MCIERR_MISSING_PARAMETER;
    // Exactly one target is allowed; a combination of two equals none of the three values.
    if (where != MCI_TO && where != MCI_SEEK_TO_START && where != MCI_SEEK_TO_END) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!p && (flags & (MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    if (where == MCI_TO && p->dwTo > ToUnits(LengthNs())) return MCIERR_OUTOFRANGE;
    BeforeTransport();
    if (const MCIERROR err = PrepareSession()) return err;
    const std::int64_t target = where == MCI_SEEK_TO_START ? 0 : where == MCI_SEEK_TO_END ? LengthNs() : ToNs(p->dwTo);
    // Ends an earlier play or seek as aborted, so the Begin below finds nothing left to supersede.
    notifier_.Abort();
    SeekStopped(std::min(target, LengthNs()));
    if (flags & MCI_WAIT) {
        WaitSettled();
        notifier_.Immediate(flags, CallbackOf(p));
    } else {
        // Hands completion to Pump, which ends the command once the session settles. Without a
        // session there is nothing to wait for, and the notice goes out at once.
        seeking_ = session_ != nullptr;
        if (seeking_) notifier_.Begin(flags, CallbackOf(p));
        else notifier_.Immediate(flags, CallbackOf(p));
    }
    return 0;
}

MCIERROR PlaybackDevice::Stop(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    BeforeTransport();
    if (mode_ == Mode::Playing) {
        // Read while the mode is still Playing; afterwards CurrentNs would return the old
        // position_.
        position_ = CurrentNs();
        session_->Pause();
    }
    mode_ = Mode::Stopped;
    seeking_ = false;
    // The interrupted command gets its aborted notice before this command posts its own success.
    notifier_.Abort();
    if (flags & MCI_WAIT) WaitSettled();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

// When the device is stopped or already paused nothing changes, yet the command succeeds.
// playStop_ is kept, so a later Resume still ends at the same point.
MCIERROR PlaybackDevice::Pause(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    if (mode_ == Mode::Playing) {
        position_ = CurrentNs();
        session_->Pause();
        mode_ = Mode::Paused;
        notifier_.Abort();
    } else if (mode_ == Mode::Recording) {
        PauseRecording();
        notifier_.Abort();
    }
    if (flags & MCI_WAIT) WaitSettled();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR PlaybackDevice::Resume(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    if (mode_ == Mode::Stopped) return MCIERR_NONAPPLICABLE_FUNCTION;
    if (mode_ == Mode::Paused) {
        notifier_.Begin(flags, CallbackOf(p));
        // True means that a recording was resumed; only otherwise is the session set playing
        // again.
        if (!ResumeRecording()) {
            if (session_ && reseekBeforePlay_) {
                // Starts from the saved position and keeps the stop point of the interrupted play.
                session_->Seek(position_, playStop_);
                reseekBeforePlay_ = false;
            }
            if (!session_ || !session_->Play()) {
                notifier_.Fail();
                return MCIERR_HARDWARE;
            }
            mode_ = Mode::Playing;
            StartedPlaying();
        }
    } else {
        // The device is already running, so only the notice moves: the earlier command ends as
        // superseded and this one gets the completion.
        notifier_.Begin(flags, CallbackOf(p));
    }
    if (!(flags & MCI_WAIT)) return 0;
    const std::int64_t end = playStop_ >= 0 ? playStop_ : LengthNs();
    const auto budget = std::chrono::nanoseconds(std::max<std::int64_t>(0, end - CurrentNs())) + kWaitSlack;
    const Mode running = mode_;
    // Any change of mode ends the wait, not just the end of the medium.
    if (!WaitUntil([this, running] { return mode_ != running; }, budget)) return MCIERR_HARDWARE;
    return failed_ ? MCIERR_HARDWARE : 0;
}

MCIERROR PlaybackDevice::Status(DWORD flags, MCI_STATUS_PARMS* p) {
    if (!OnlyFlags(flags, MCI_STATUS_ITEM | MCI_STATUS_START | MCI_TRACK)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const bool track = (flags & MCI_TRACK) != 0;
    // As every device answers: a track has a position and a length only.
    if ((flags & MCI_STATUS_START) && (p->dwItem != MCI_STATUS_POSITION || track)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (track && p->dwItem != MCI_STATUS_POSITION && p->dwItem != MCI_STATUS_LENGTH)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    // The medium counts as a single track, numbered from 1.
    if (track && p->dwTrack != 1) return MCIERR_OUTOFRANGE;
    DWORD_PTR answer = 0;
    switch (p->dwItem) {
    case MCI_STATUS_LENGTH:
        answer = ClampToWord(ToUnits(LengthNs()));
        break;
    case MCI_STATUS_POSITION:
        // The start of the medium, and of its only track, is 0.
        answer = (flags & MCI_STATUS_START) || track ? 0 : ClampToWord(ToUnits(CurrentNs()));
        break;
    case MCI_STATUS_NUMBER_OF_TRACKS:
        answer = 1;
        break;
    case MCI_STATUS_MODE:
        switch (mode_) {
        case Mode::Playing: answer = MCI_MODE_PLAY; break;
        case Mode::Paused: answer = MCI_MODE_PAUSE; break;
        case Mode::Recording: answer = MCI_MODE_RECORD; break;
        // A seek runs in the Stopped mode and is told apart only by seeking_.
        case Mode::Stopped: answer = seeking_ ? MCI_MODE_SEEK : MCI_MODE_STOP; break;
        }
        break;
    case MCI_STATUS_TIME_FORMAT:
        answer = timeFormat_;
        break;
    case MCI_DGV_STATUS_VOLUME:
        answer = volume_;
        break;
    case MCI_DGV_STATUS_AUDIO:
        answer = muted_ ? MCI_OFF : MCI_ON;
        break;
    default:
        return MCIERR_BAD_CONSTANT;
    }
    p->dwReturn = answer;
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

// False makes AnswerDevCaps refuse the item with MCIERR_BAD_CONSTANT.
bool PlaybackDevice::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_PLAY: answer = 1; return true;
    case MCI_GETDEVCAPS_CAN_EJECT: answer = 0; return true;
    case MCI_GETDEVCAPS_DEVICE_TYPE: answer = deviceType_; return true;
    default: return false;
    }
}

MCIERROR PlaybackDevice::GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p) {
    return AnswerDevCaps(flags, p, [this](DWORD item, DWORD& answer) { return Capability(item, answer); }, notifier_);
}

MCIERROR PlaybackDevice::Set(DWORD flags, MCI_SET_PARMS* p) {
    if (!OnlyFlags(flags, MCI_SET_TIME_FORMAT | MCI_SET_DOOR_OPEN | MCI_SET_AUDIO | MCI_SET_ON | MCI_SET_OFF))
        return MCIERR_UNSUPPORTED_FLAG;
    if (flags & MCI_SET_DOOR_OPEN) return MCIERR_UNSUPPORTED_FUNCTION;  // nothing here has a door
    if (!(flags & (MCI_SET_TIME_FORMAT | MCI_SET_AUDIO))) return MCIERR_MISSING_PARAMETER;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD onOff = flags & (MCI_SET_ON | MCI_SET_OFF);
    if (flags & MCI_SET_AUDIO) {
        if (onOff == 0) return MCIERR_MISSING_PARAMETER;
        if (onOff == (MCI_SET_ON | MCI_SET_OFF)) return MCIERR_FLAGS_NOT_COMPATIBLE;
        if (p->dwAudio > MCI_SET_AUDIO_RIGHT) return MCIERR_OUTOFRANGE;
        // The pipeline's volume mutes every channel together.
        if (p->dwAudio != MCI_SET_AUDIO_ALL) return MCIERR_UNSUPPORTED_FUNCTION;
    } else if (onOff) {
        return MCIERR_MISSING_PARAMETER;  // on or off of what
    }
    // The last check before anything is applied: a call that mutes and also names an unsupported
    // format changes neither.
    if ((flags & MCI_SET_TIME_FORMAT) && !SupportsFormat(p->dwTimeFormat)) return MCIERR_BAD_TIME_FORMAT;
    if (flags & MCI_SET_TIME_FORMAT) timeFormat_ = p->dwTimeFormat;
    if (flags & MCI_SET_AUDIO) {
        muted_ = onOff == MCI_SET_OFF;
        ApplyVolume();
    }
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR PlaybackDevice::SetAudio(DWORD flags, MCI_DGV_SETAUDIO_PARMS* p) {
    if (!OnlyFlags(flags, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE | MCI_SET_ON | MCI_SET_OFF))
        return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD onOff = flags & (MCI_SET_ON | MCI_SET_OFF);
    const bool item = (flags & MCI_DGV_SETAUDIO_ITEM) != 0;
    if (onOff == (MCI_SET_ON | MCI_SET_OFF)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    // Volume and on/off may come in one call, but at least one of them must be there.
    if (!item && !onOff) return MCIERR_MISSING_PARAMETER;
    if (item) {
        if (!(flags & MCI_DGV_SETAUDIO_VALUE)) return MCIERR_MISSING_PARAMETER;
        if (p->dwItem != MCI_DGV_SETAUDIO_VOLUME) return MCIERR_UNSUPPORTED_FUNCTION;
        if (p->dwValue > 1000) return MCIERR_OUTOFRANGE;
    } else if (flags & MCI_DGV_SETAUDIO_VALUE) {
        return MCIERR_MISSING_PARAMETER;  // a value of no item
    }
    if (item) volume_ = p->dwValue;
    if (onOff) muted_ = onOff == MCI_SET_OFF;
    ApplyVolume();
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR PlaybackDevice::Close(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    BeforeTransport();
    // The pending command gets its notice while the device still exists, since the service deletes
    // the driver once this returns 0.
    notifier_.Abort();
    seeking_ = false;
    session_.reset();
    mode_ = Mode::Stopped;
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

}  // namespace mci
