// The transport state machine of every device; see TransportCore.h.
#include "platform/mci/transport/TransportCore.h"

#include <algorithm>
#include <filesystem>

#include "platform/mci/DeviceConstants.h"
#include "platform/mci/Settings.h"
#include "platform/mci/transport/Scale.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// The speeds a play may have, in thousandths of normal.
constexpr DWORD kMinSpeed = 250;
constexpr DWORD kMaxSpeed = 4000;

// The commands that Command refuses with failure_ once the engine has failed. Save, window and put
// requests are not among them and still reach Extra.
bool IsTransport(UINT command) {
    return command == MCI_PLAY || command == MCI_SEEK || command == MCI_STOP || command == MCI_PAUSE ||
           command == MCI_RESUME || command == MCI_STEP || command == MCI_RECORD;
}

}  // namespace

TransportCore::TransportCore(DeviceContext& context, DWORD deviceType, DWORD defaultFormat, Medium& medium)
    : notifier_(context.notifier), medium_(medium), deviceType_(deviceType), timeFormat_(defaultFormat) {}

TransportCore::~TransportCore() = default;

// --- Time ---

std::int64_t TransportCore::LengthNs() const { return std::max<std::int64_t>(0, medium_.Length()); }

// The medium is asked only while it plays. In the other modes position_ is the answer, which is
// why each transition out of a play has to store the place before it changes mode_. A medium that
// cannot say where it is gives the place where the play began.
std::int64_t TransportCore::CurrentNs() const {
    if (mode_ != Mode::Playing || !medium_.Present()) return position_;
    std::int64_t pos = medium_.Position();
    if (pos < 0) return position_;
    pos = std::clamp<std::int64_t>(pos, 0, LengthNs());
    // A medium may report a little past the stop; the answer never goes beyond what the play was
    // asked for.
    if (playStop_ >= 0) pos = std::min(pos, playStop_);
    return pos;
}

std::int64_t TransportCore::ToUnitsIn(std::int64_t ns, DWORD format) const {
    const auto v = static_cast<std::uint64_t>(std::max<std::int64_t>(0, ns));
    switch (format) {
    case MCI_FORMAT_MILLISECONDS:
        return static_cast<std::int64_t>(ScaleRound(v, 1, kNsPerMillisecond));
    case MCI_FORMAT_SAMPLES:
        return rate_ > 0 ? static_cast<std::int64_t>(ScaleRound(v, rate_, kNsPerSecond)) : 0;
    case MCI_FORMAT_BYTES:
        // Rounding is done on whole frames before the multiplication, so a byte position never
        // falls inside a frame: 1 s at 44100 Hz with 4 bytes a frame is 176400.
        return rate_ > 0 ? static_cast<std::int64_t>(ScaleRound(v, rate_, kNsPerSecond)) * bytesPerFrame_ : 0;
    case MCI_FORMAT_FRAMES:
        // The frame that shows at `ns`; a thousandth of a frame of slack
        // keeps a time one nanosecond short of a frame on that frame.
        if (fpsN_ <= 0) return 0;
        {
            const auto n = static_cast<std::uint64_t>(fpsN_), d = static_cast<std::uint64_t>(fpsD_);
            // Everything is scaled by 1000 so that the slack stays an integer. At 30000/1001,
            // ToNsIn puts frame 2 at 66733333 ns, a third of a nanosecond early, and a plain floor
            // would answer frame 1; with the slack of about 33 microseconds it is frame 2 again,
            // so positions survive the way to ns and back.
            return static_cast<std::int64_t>(ScaleFloor(v * 1000 + d * kNsPerSecond / n, n, d * kNsPerSecond * 1000));
        }
    default:
        return 0;
    }
}

std::int64_t TransportCore::ToNsIn(std::int64_t units, DWORD format) const {
    const auto v = static_cast<std::uint64_t>(std::max<std::int64_t>(0, units));
    switch (format) {
    case MCI_FORMAT_MILLISECONDS:
        return static_cast<std::int64_t>(v * kNsPerMillisecond);
    case MCI_FORMAT_SAMPLES:
        return rate_ > 0 ? static_cast<std::int64_t>(ScaleRound(v, kNsPerSecond, rate_)) : 0;
    case MCI_FORMAT_BYTES:
        // The integer division drops bytes beyond a whole frame: with 4 bytes a frame at 8000 Hz,
        // 4003 and 4000 both give frame 1000, at 125 ms.
        return rate_ > 0 && bytesPerFrame_ > 0
                   ? static_cast<std::int64_t>(ScaleRound(v / bytesPerFrame_, kNsPerSecond, rate_))
                   : 0;
    case MCI_FORMAT_FRAMES:
        return fpsN_ > 0 ? static_cast<std::int64_t>(ScaleRound(v, static_cast<std::uint64_t>(fpsD_) * kNsPerSecond,
                                                                static_cast<std::uint64_t>(fpsN_)))
                         : 0;
    default:
        return 0;
    }
}

DWORD TransportCore::ClampToWord(std::int64_t units) {
    // The answers of MCI are 32 bits wide. A larger value stays at the maximum instead of wrapping
    // to a small one, which would look like a place near the start.
    return static_cast<DWORD>(std::clamp<std::int64_t>(units, 0, 0xFFFFFFFFll));
}

MCIERROR TransportCore::DecodePosition(DWORD value, std::int64_t& ns) const {
    // Compared in units, as the length is answered.
    if (value > ToUnits(LengthNs())) return MCIERR_OUTOFRANGE;
    // The result may lie slightly past the length, because the length was rounded too: 1500.6 ms
    // is answered as 1501, and 1501 is accepted here. Play and Seek therefore cut what they get to
    // LengthNs.
    ns = ToNs(value);
    return 0;
}

DWORD TransportCore::EncodePosition(std::int64_t ns) const { return ClampToWord(ToUnits(ns)); }

DWORD TransportCore::EncodeLength(std::int64_t ns) const { return ClampToWord(ToUnits(ns)); }

void TransportCore::SetSampleUnits(int rate, int bytesPerFrame) {
    rate_ = rate;
    bytesPerFrame_ = bytesPerFrame;
}

void TransportCore::SetFrameRate(int fpsN, int fpsD) {
    fpsN_ = fpsN;
    // A denominator of zero or less becomes 1, so the conversions never divide by it. A numerator
    // of zero or less means no frame rate, and positions in frames are then answered as 0.
    fpsD_ = fpsD > 0 ? fpsD : 1;
}

// --- Transitions ---

Medium::Move TransportCore::SeekStopped(std::int64_t ns) {
    if (mode_ == Mode::Playing) medium_.Halt();
    mode_ = Mode::Stopped;
    position_ = ns;
    // MoveTo places the stream without a stop, and playStop_ has to say the same: Play compares it
    // with the stop asked for to decide whether it must seek.
    playStop_ = -1;
    atEnd_ = false;
    reseek_ = false;
    if (!medium_.Present()) return Medium::Move::Refused;
    const Medium::Move move = medium_.MoveTo(SeekPoint(ns));
    // The medium is not where position_ says, so the next play or resume has to place it by a
    // seek.
    if (move == Medium::Move::Refused) reseek_ = true;
    return move;
}

void TransportCore::Halt() {
    if (mode_ == Mode::Playing) {
        // Read before the halt and before mode_ changes, as CurrentNs asks the medium only in a
        // play. playStop_ is left alone: the stream still has that stop, and a later play without
        // one seeks to lift it.
        position_ = CurrentNs();
        medium_.Halt();
    }
    mode_ = Mode::Stopped;
}

void TransportCore::DropMedium() {
    medium_.Drop();
    mode_ = Mode::Stopped;
    position_ = 0;
    playStop_ = -1;
    atEnd_ = false;
    reseek_ = false;
    seeking_ = false;
    // With the failure cleared, Command lets transport commands through again. Volume, mute, speed
    // and time format are the device's settings and outlive the content.
    failed_ = false;
    failure_ = 0;
}

void TransportCore::MediumReloaded() {
    // The flag is set here for its effect in Play: the next one seeks, even if its stop is the one
    // the stream had before.
    atEnd_ = true;
    playStop_ = -1;
}

// Records a place without moving the medium; the next play or resume brings the stream there with
// a seek.
void TransportCore::StandAt(std::int64_t ns) {
    position_ = ns;
    reseek_ = true;
}

void TransportCore::ReseekBeforePlay() {
    if (mode_ != Mode::Playing) reseek_ = true;
}

void TransportCore::HoldPaused() { mode_ = Mode::Paused; }

void TransportCore::PausedAt(std::int64_t ns) {
    // With a seek still owed, position_ is the place to go on from and the medium stands
    // elsewhere, so its report is not taken.
    if (mode_ == Mode::Paused && !reseek_) position_ = std::clamp<std::int64_t>(ns, 0, LengthNs());
}

void TransportCore::BeginSettling(DWORD flags, DWORD_PTR callback) {
    // Pump looks at this flag and completes the notification once the medium has settled; until
    // then a stopped device answers the seek mode.
    seeking_ = true;
    notifier_.Begin(flags, callback);
}

void TransportCore::StartRecording(std::int64_t ns) {
    if (mode_ == Mode::Playing) medium_.Halt();
    mode_ = Mode::Recording;
    position_ = ns;
    seeking_ = false;
}

// CurrentNs answers position_ outside a play, so status follows the recording through this call.
void TransportCore::RecordedTo(std::int64_t ns) { position_ = ns; }

void TransportCore::StopRecording(std::int64_t ns) {
    mode_ = Mode::Stopped;
    position_ = ns;
}

void TransportCore::ApplyVolume() {
    // Sound that went through at the old level, the preroll's, would still
    // be heard: a play from a standstill takes it again.
    if (medium_.SetVolume(volume_ / 1000.0, muted_)) ReseekBeforePlay();
}

// --- Waiting ---

bool TransportCore::WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget) {
    return RunEngineUntil(done, budget);
}

bool TransportCore::WaitSettled() {
    const bool settled = WaitUntil([this] { return medium_.Settled(); }, kSettleBudget);
    // The medium may have settled after the last pump: what it made as it
    // did (the new frame of a seek or a step) is taken now, so that the
    // caller sees it when the command returns.
    if (settled) Waker::Pump(true);
    return settled;
}

MCIERROR TransportCore::WaitForEnd(std::int64_t from) {
    // The wait ends when the mode is no longer this one, whatever changed it: the end seen by
    // Pump, a failure, or another command that came in meanwhile.
    const Mode running = mode_;
    const std::int64_t end = playStop_ >= 0 ? playStop_ : LengthNs();
    // A play at another speed than normal takes its media time over that speed.
    std::int64_t span = std::max<std::int64_t>(0, end - from);
    // speed_ is in thousandths, so 60 s of media take 30 s at 2000 and 120 s at 500. Dividing
    // before multiplying, with the remainder handled apart, keeps a long span from overflowing. A
    // recording is not scaled.
    if (running == Mode::Playing) span = span / speed_ * 1000 + span % speed_ * 1000 / speed_;
    const auto budget = std::chrono::nanoseconds(span) + kWaitSlack;
    if (!WaitUntil([this, running] { return mode_ != running; }, budget)) {
        DebugLog("playback did not reach its end in time");
        if (mode_ == Mode::Playing) Halt();
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    // A failure leaves the running mode as well, through Halt in Pump, so the change of mode alone
    // does not tell success.
    return failed_ ? failure_ : 0;
}

// --- The engine's events ---

void TransportCore::Pump(bool direct) {
    // Drain gives each event once, so what it returns has to be handled in this call.
    const Medium::Events ev = medium_.Drain();
    if (ev.failed && !failed_ && ev.outputLost &&
        GetServiceSettings().audioFallback == ServiceSettings::AudioFallback::Null && PlayOnWithoutSound()) {
        AfterPump(direct);
        return;
    }
    // Only the first failure is acted on; later ones find failed_ set and do not fail the notifier
    // again.
    if (ev.failed && !failed_) {
        failed_ = true;
        // The sound output going away is said as such: the file is fine,
        // and a reopen finds the output that answers then.
        failure_ = ev.outputLost ? MCIERR_WAVE_OUTPUTUNAVAILABLE : MCIERR_HARDWARE;
        if (ev.outputLost) DebugLog("the system's sound output went away during the play");
        Halt();
        // Without this, a medium that reports itself settled would complete, further down, the
        // command that is failed here.
        seeking_ = false;
        notifier_.Fail();
    }
    if (ev.ended) {
        // The stream stands at its stop and cannot simply go on, so the next play must seek even
        // when it asks for the same stop.
        atEnd_ = true;
        if (mode_ == Mode::Playing) {
            // The exact end is stored, not the medium's last report, so that a status after the
            // play answers the very stop that was asked for.
            position_ = playStop_ >= 0 ? playStop_ : LengthNs();
            mode_ = Mode::Stopped;
            medium_.Halt();
            notifier_.Complete();
        }
    }
    if (seeking_ && medium_.Settled()) {
        seeking_ = false;
        notifier_.Complete();
    }
    AfterPump(direct);
}

bool TransportCore::PlayOnWithoutSound() {
    const bool playing = mode_ == Mode::Playing;
    // The lost output was the pipeline's clock: what the medium says of
    // its position stopped with it. The play has gone on since it started.
    std::int64_t at = position_;
    if (playing) {
        const auto since = std::chrono::steady_clock::now() - playingSince_;
        at = std::clamp<std::int64_t>(position_ + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count(),
                                      0, playStop_ >= 0 ? playStop_ : LengthNs());
    }
    // On false, Pump goes on to treat the loss as a failure. On success neither mode_ nor the
    // pending notification is touched, so the play still completes at its stop.
    if (!medium_.UseNullOutput()) return false;
    DebugLog("the system's sound output went away: playing on without sound from " + std::to_string(at / 1000000) +
             " ms");
    position_ = at;
    if (playing) return medium_.Play(at, playStop_, true);
    return medium_.MoveTo(at) != Medium::Move::Refused;
}

// --- Commands ---

MCIERROR TransportCore::Command(UINT command, DWORD flags, void* params) {
    // These commands are handled before the check for a failed engine, so that a broken device can
    // still be asked, set and closed.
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
    case MCI_INFO:
        return Info(flags, static_cast<MCI_DGV_INFO_PARMS*>(params));
    default:
        break;
    }
    // The engine broke under the device: only status, set and close still work.
    if (failed_ && IsTransport(command)) return failure_;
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

// Tells commands that exist but have no implementation here from those that are not known at all,
// so a caller can see which of the two it met.
MCIERROR TransportCore::Extra(UINT command, DWORD, void*) {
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

MCIERROR TransportCore::Play(DWORD flags, MCI_PLAY_PARMS* p) {
    if (!OnlyFlags(flags, MCI_FROM | MCI_TO)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p && (flags & (MCI_FROM | MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    // A live stream plays on from where it is.
    if ((flags & (MCI_FROM | MCI_TO)) && !medium_.CanSeek()) return MCIERR_UNSUPPORTED_FUNCTION;
    // The arguments are checked against the present place before BeforeTransport is called, so a
    // refused command leaves a running play undisturbed.
    const std::int64_t here = CurrentNs();
    std::int64_t from = here;
    if (flags & MCI_FROM) {
        if (const MCIERROR err = DecodePosition(p->dwFrom, from)) return err;
    }
    std::int64_t stop = -1;
    if (flags & MCI_TO) {
        if (const MCIERROR err = DecodePosition(p->dwTo, stop)) return err;
        // Playing backwards is not supported. Without a start, the present
        // place counts as the format shows it: a stop at the place answered
        // plays nothing rather than failing.
        std::int64_t earliest = from;
        std::int64_t shown = 0;
        // At 1000.4 ms the format shows 1000. A play to 1000 then has its stop before the true
        // place, yet it is let through with `earliest` at 1000 ms, and completes at once below.
        // When the format rounds up, the true place stays the limit.
        if (!(flags & MCI_FROM) && DecodePosition(EncodePosition(here), shown) == 0)
            earliest = std::min(here, shown);
        if (stop < earliest) return MCIERR_OUTOFRANGE;
    }
    BeforeTransport();
    if (const MCIERROR err = PrepareMedium()) return err;

    // Before the transport took over, a recording may have moved on.
    const std::int64_t startNs = (flags & MCI_FROM) ? from : CurrentNs();
    const std::int64_t stopNs = (flags & MCI_TO) ? std::min(stop, LengthNs()) : -1;
    const std::int64_t endNs = stopNs >= 0 ? stopNs : LengthNs();
    // Begun only after the checks, so a command refused above has not replaced the notification of
    // an earlier one.
    notifier_.Begin(flags, CallbackOf(p));
    seeking_ = false;
    if (!medium_.Present() || (startNs >= endNs && medium_.CanSeek())) {
        // Nothing to play: the command is complete at once. A live stream,
        // of no length, always has more.
        if (mode_ != Mode::Stopped || (flags & MCI_FROM)) SeekStopped(std::min(startNs, LengthNs()));
        notifier_.Complete();
        return 0;
    }
    // Going on without a seek is possible only if the stream stands where the play starts and
    // already has the stop asked for. After a play to 5 s paused at 2 s, another play to 5 s just
    // goes on; one without a stop seeks, because -1 differs from 5 s.
    const bool seek = (flags & MCI_FROM) || stopNs != playStop_ || atEnd_ || reseek_;
    if (seek) {
        // Updated only with a seek, as only a seek gives the stream a new stop; playStop_ thus
        // stays the stop the stream really has.
        playStop_ = stopNs;
        atEnd_ = false;
        reseek_ = false;
    }
    // The base for CurrentNs when the medium cannot say where it is, and together with
    // playingSince_ for PlayOnWithoutSound.
    position_ = startNs;
    if (!medium_.Play(startNs, stopNs, seek)) {
        mode_ = Mode::Stopped;
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    mode_ = Mode::Playing;
    playingSince_ = std::chrono::steady_clock::now();
    StartedPlaying();
    return (flags & MCI_WAIT) ? WaitForEnd(startNs) : 0;
}

MCIERROR TransportCore::Seek(DWORD flags, MCI_SEEK_PARMS* p) {
    if (!OnlyFlags(flags, MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END)) return MCIERR_UNSUPPORTED_FLAG;
    const DWORD where = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
    if (where == 0) return MCIERR_MISSING_PARAMETER;
    // Exactly one target may be given: two flags together equal none of the three.
    if (where != MCI_TO && where != MCI_SEEK_TO_START && where != MCI_SEEK_TO_END) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!p && (flags & (MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!medium_.CanSeek()) return MCIERR_UNSUPPORTED_FUNCTION;
    std::int64_t target = 0;
    if (where == MCI_TO) {
        if (const MCIERROR err = DecodePosition(p->dwTo, target)) return err;
    }
    BeforeTransport();
    if (const MCIERROR err = PrepareMedium()) return err;
    // Taken after PrepareMedium and not among the checks, so that it is the end of the content
    // that is sought in.
    if (where == MCI_SEEK_TO_END) target = LengthNs();
    notifier_.Abort();
    target = std::min(target, LengthNs());
    // Read now, because SeekStopped overwrites position_ with the target; a refused seek needs the
    // old place back.
    const std::int64_t stood = CurrentNs();
    const Medium::Move move = SeekStopped(target);
    if (move == Medium::Move::Refused && !LandsRefusedSeeks()) {
        // The medium stays where it stood, stopped; a play goes on from there.
        DebugLog("the medium refused a seek to " + std::to_string(target / 1000000) + " ms");
        StandAt(stood);
        seeking_ = false;
        return MCIERR_HARDWARE;
    }
    // A device that lands a refused seek itself settles as after any other.
    const bool settling = move != Medium::Move::Done;
    if (flags & MCI_WAIT) {
        LandSeek(target);
        notifier_.Immediate(flags, CallbackOf(p));
    } else if (settling) {
        // The command returns while the seek is under way, and Pump completes its notification
        // later.
        BeginSettling(flags, CallbackOf(p));
    } else {
        seeking_ = false;
        notifier_.Immediate(flags, CallbackOf(p));
    }
    return 0;
}

MCIERROR TransportCore::Stop(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    BeforeTransport();
    Halt();
    // A seek under way is given up together with its notification; were the flag left set, Pump
    // would later complete a command that was aborted.
    seeking_ = false;
    notifier_.Abort();
    // The result is not looked at: the device counts as stopped even when the medium has not
    // settled within the budget.
    if (flags & MCI_WAIT) WaitSettled();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TransportCore::Pause(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    // A device that is stopped or already paused has nothing to halt, and the command still
    // succeeds.
    if (mode_ == Mode::Playing) {
        position_ = CurrentNs();
        medium_.Halt();
        mode_ = Mode::Paused;
        notifier_.Abort();
    } else if (mode_ == Mode::Recording) {
        PauseRecording();
        mode_ = Mode::Paused;
        notifier_.Abort();
    }
    if (flags & MCI_WAIT) WaitSettled();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TransportCore::Resume(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    // Only a stopped device refuses. One that plays or records already just gets the new
    // notification and, with MCI_WAIT, waits for its end.
    if (mode_ == Mode::Stopped) return MCIERR_NONAPPLICABLE_FUNCTION;
    notifier_.Begin(flags, CallbackOf(p));
    if (mode_ == Mode::Paused) {
        // Asked first, since a pause may have interrupted a recording; only when this answers
        // false is the medium played.
        if (ResumeRecording()) {
            mode_ = Mode::Recording;
        } else {
            bool going = false;
            if (medium_.Present()) {
                // While paused, a change of speed, volume or subtitles can leave a seek owed. The
                // play then starts anew at position_ with its old stop; otherwise the stream goes
                // on untouched.
                if (reseek_) {
                    reseek_ = false;
                    going = medium_.Play(position_, playStop_, true);
                } else {
                    going = medium_.Resume();
                }
            }
            if (!going) {
                mode_ = Mode::Stopped;
                notifier_.Fail();
                return MCIERR_HARDWARE;
            }
            mode_ = Mode::Playing;
            // position_ still holds the place of the pause, so the two again form a pair: where
            // the play went on, and when.
            playingSince_ = std::chrono::steady_clock::now();
            StartedPlaying();
        }
    }
    // Starting from the present place, the time allowed covers only what is left to play.
    return (flags & MCI_WAIT) ? WaitForEnd(CurrentNs()) : 0;
}

MCIERROR TransportCore::TrackStatus(DWORD item, DWORD track, DWORD_PTR& answer) const {
    // The content counts as one track, number 1, that starts at 0 and has the full length. Status
    // lets no items but position and length through to here.
    if (track != 1) return MCIERR_OUTOFRANGE;
    answer = item == MCI_STATUS_LENGTH ? EncodeLength(LengthNs()) : EncodePosition(0);
    return 0;
}

MCIERROR TransportCore::ExtraStatus(DWORD, DWORD_PTR&) const { return MCIERR_BAD_CONSTANT; }

MCIERROR TransportCore::Status(DWORD flags, MCI_STATUS_PARMS* p) {
    if (!OnlyFlags(flags, MCI_STATUS_ITEM | MCI_STATUS_START | MCI_TRACK)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const bool track = (flags & MCI_TRACK) != 0;
    // As every device answers: a track has a position and a length only.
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
            switch (mode_) {
            // A stream filling its buffer is not ready to go on yet.
            case Mode::Playing: answer = medium_.Buffering() >= 0 ? MCI_MODE_NOT_READY : MCI_MODE_PLAY; break;
            case Mode::Paused: answer = MCI_MODE_PAUSE; break;
            case Mode::Recording: answer = MCI_MODE_RECORD; break;
            // A seek shows only while stopped; once nothing is settling, the device's own idle
            // mode is answered.
            case Mode::Stopped: answer = seeking_ ? MCI_MODE_SEEK : IdleMode(); break;
            }
            break;
        case MCI_STATUS_TIME_FORMAT:
            answer = timeFormat_;
            break;
        case MCI_DGV_STATUS_AUDIO_TRACKS:
            answer = static_cast<DWORD>(medium_.TrackCount(Medium::Track::Audio));
            break;
        case MCI_DGV_STATUS_TEXT_TRACKS:
            answer = static_cast<DWORD>(medium_.TrackCount(Medium::Track::Text));
            break;
        case MCI_DGV_STATUS_AUDIO_TRACK:
            // Tracks count from 1 for the caller and from 0 in the medium, so -1, no track,
            // becomes 0.
            answer = static_cast<DWORD>(medium_.CurrentTrack(Medium::Track::Audio) + 1);
            break;
        case MCI_DGV_STATUS_TEXT_TRACK:
            answer = static_cast<DWORD>(medium_.CurrentTrack(Medium::Track::Text) + 1);
            break;
        case MCI_DGV_STATUS_BUFFERED:
            // 100 stands for a medium that is not buffering, since a filling buffer reports 99 at
            // most.
            answer = medium_.Buffering() >= 0 ? static_cast<DWORD>(medium_.Buffering()) : 100u;
            break;
        case MCI_DGV_STATUS_SPEED:
            if (!medium_.HasSpeed()) return ExtraStatus(p->dwItem, answer);
            answer = speed_;
            break;
        case MCI_DGV_STATUS_VOLUME:
        case MCI_DGV_STATUS_AUDIO:
            if (!medium_.HasVolume()) return ExtraStatus(p->dwItem, answer);
            answer = p->dwItem == MCI_DGV_STATUS_VOLUME ? volume_ : (muted_ ? MCI_OFF : MCI_ON);
            break;
        default:
            if (const MCIERROR err = ExtraStatus(p->dwItem, answer)) return err;
            break;
        }
    }
    p->dwReturn = answer;
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

// False means that the item is not known here, and `answer` is then left unset.
bool TransportCore::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_PLAY: answer = 1; return true;
    case MCI_GETDEVCAPS_CAN_RECORD: answer = 0; return true;
    case MCI_GETDEVCAPS_HAS_VIDEO: answer = 0; return true;
    case MCI_GETDEVCAPS_CAN_EJECT: answer = 0; return true;
    case MCI_GETDEVCAPS_DEVICE_TYPE: answer = deviceType_; return true;
    default: return false;
    }
}

MCIERROR TransportCore::GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p) {
    return AnswerDevCaps(flags, p, [this](DWORD item, DWORD& answer) { return Capability(item, answer); }, notifier_);
}

MCIERROR TransportCore::SetDoor(bool) { return MCIERR_UNSUPPORTED_FUNCTION; }

MCIERROR TransportCore::Set(DWORD flags, MCI_SET_PARMS* p) {
    constexpr DWORD kMediaItems = MCI_DGV_SET_SPEED | MCI_DGV_SET_AUDIO_TRACK | MCI_DGV_SET_TEXT_TRACK |
                                  MCI_DGV_SET_TEXT_FILE;
    // Flags and values are checked before the first change, so a bad one leaves the device as it
    // was. What can still fail afterwards is the door, the subtitle file and the choice of a
    // track.
    if (!OnlyFlags(flags, MCI_SET_TIME_FORMAT | MCI_SET_DOOR_OPEN | kSetDoorClosed | MCI_SET_AUDIO | MCI_SET_ON |
                              MCI_SET_OFF | kMediaItems))
        return MCIERR_UNSUPPORTED_FLAG;
    const DWORD door = flags & (MCI_SET_DOOR_OPEN | kSetDoorClosed);
    if (door == (MCI_SET_DOOR_OPEN | kSetDoorClosed)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!door && !(flags & (MCI_SET_TIME_FORMAT | MCI_SET_AUDIO | kMediaItems))) return MCIERR_MISSING_PARAMETER;
    if (!p && (flags & (MCI_SET_TIME_FORMAT | MCI_SET_AUDIO | kMediaItems | MCI_NOTIFY)))
        return MCIERR_NULL_PARAMETER_BLOCK;
    // The speed and the tracks come in the larger record of the wave and
    // video devices.
    const auto* media = (flags & kMediaItems) ? static_cast<MCI_DGV_SET_PARMS*>(p) : nullptr;
    // Without the flag this is the present speed, so the comparison further down finds nothing to
    // change.
    const DWORD speed = (flags & MCI_DGV_SET_SPEED) ? media->dwSpeed : speed_;
    if (flags & MCI_DGV_SET_SPEED) {
        if (!medium_.HasSpeed()) return MCIERR_UNSUPPORTED_FUNCTION;
        if (speed < kMinSpeed || speed > kMaxSpeed) return MCIERR_OUTOFRANGE;
    }
    using Track = Medium::Track;
    if ((flags & MCI_DGV_SET_AUDIO_TRACK) &&
        (media->dwAudioTrack < 1 || static_cast<int>(media->dwAudioTrack) > medium_.TrackCount(Track::Audio)))
        return medium_.TrackCount(Track::Audio) > 0 ? MCIERR_OUTOFRANGE : MCIERR_UNSUPPORTED_FUNCTION;
    // Unlike for audio, 0 is accepted: it becomes index -1 below, which turns subtitles off.
    if ((flags & MCI_DGV_SET_TEXT_TRACK) && static_cast<int>(media->dwTextTrack) > medium_.TrackCount(Track::Text))
        return MCIERR_OUTOFRANGE;
    if ((flags & MCI_DGV_SET_TEXT_FILE) && media->lpstrTextFile && *media->lpstrTextFile) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(media->lpstrTextFile, ec)) return MCIERR_FILE_NOT_FOUND;
    }
    const DWORD onOff = flags & (MCI_SET_ON | MCI_SET_OFF);
    if (flags & MCI_SET_AUDIO) {
        if (onOff == 0) return MCIERR_MISSING_PARAMETER;
        if (onOff == (MCI_SET_ON | MCI_SET_OFF)) return MCIERR_FLAGS_NOT_COMPATIBLE;
        if (p->dwAudio > MCI_SET_AUDIO_RIGHT) return MCIERR_OUTOFRANGE;
        // The medium's volume mutes every channel together; a medium
        // without one has nothing to mute.
        if (p->dwAudio != MCI_SET_AUDIO_ALL || !medium_.HasVolume()) return MCIERR_UNSUPPORTED_FUNCTION;
    } else if (onOff) {
        return MCIERR_MISSING_PARAMETER;  // on or off of what
    }
    if ((flags & MCI_SET_TIME_FORMAT) && !SupportsFormat(p->dwTimeFormat)) return MCIERR_BAD_TIME_FORMAT;
    if (door) {
        if (const MCIERROR err = SetDoor(door == MCI_SET_DOOR_OPEN)) return err;
    }
    // Only the units of questions and answers change. Places are kept in ns, so switching formats
    // loses no precision.
    if (flags & MCI_SET_TIME_FORMAT) timeFormat_ = p->dwTimeFormat;
    if (flags & MCI_SET_AUDIO) {
        muted_ = onOff == MCI_SET_OFF;
        ApplyVolume();
    }
    // An unchanged speed is not sent again, which spares a standing medium a needless seek. A
    // speed of 1500 goes to the medium as 1.5.
    if (speed != speed_) {
        speed_ = speed;
        if (medium_.SetSpeed(speed_ / 1000.0)) ReseekBeforePlay();
    }
    // A change of tracks moves the stream: a picture the open holds back
    // goes on first.
    if (flags & (MCI_DGV_SET_AUDIO_TRACK | MCI_DGV_SET_TEXT_TRACK | MCI_DGV_SET_TEXT_FILE)) BeforeTransport();
    if (flags & MCI_DGV_SET_TEXT_FILE) {
        // The content starts again with the file's subtitles, where it was.
        const std::int64_t at = CurrentNs();
        // Mode and place are read before the file is set, as the medium stands at its start
        // afterwards.
        const bool wasPlaying = Playing();
        if (!medium_.SetSubtitleFile(media->lpstrTextFile ? media->lpstrTextFile : "")) return MCIERR_INVALID_FILE;
        if (wasPlaying) {
            medium_.Play(at, playStop_, true);
        } else {
            // The place is marked for a seek in any case; MoveTo only shows the picture there
            // while the device stands still.
            StandAt(at);
            medium_.MoveTo(at);
        }
    }
    // Tracks are chosen after the subtitle file, so that the choice applies to the content as
    // restarted with it.
    if ((flags & MCI_DGV_SET_AUDIO_TRACK) && !medium_.SelectTrack(Track::Audio, static_cast<int>(media->dwAudioTrack) - 1))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if ((flags & MCI_DGV_SET_TEXT_TRACK) && !medium_.SelectTrack(Track::Text, static_cast<int>(media->dwTextTrack) - 1))
        return MCIERR_UNSUPPORTED_FUNCTION;
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

MCIERROR TransportCore::SetAudio(DWORD flags, MCI_DGV_SETAUDIO_PARMS* p) {
    if (!medium_.HasVolume()) return MCIERR_UNSUPPORTED_FUNCTION;
    if (!OnlyFlags(flags, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE | MCI_SET_ON | MCI_SET_OFF))
        return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD onOff = flags & (MCI_SET_ON | MCI_SET_OFF);
    const bool item = (flags & MCI_DGV_SETAUDIO_ITEM) != 0;
    if (onOff == (MCI_SET_ON | MCI_SET_OFF)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!item && !onOff) return MCIERR_MISSING_PARAMETER;
    if (item) {
        if (!(flags & MCI_DGV_SETAUDIO_VALUE)) return MCIERR_MISSING_PARAMETER;
        if (p->dwItem != MCI_DGV_SETAUDIO_VOLUME) return MCIERR_UNSUPPORTED_FUNCTION;
        if (p->dwValue > 1000) return MCIERR_OUTOFRANGE;
    } else if (flags & MCI_DGV_SETAUDIO_VALUE) {
        return MCIERR_MISSING_PARAMETER;  // a value of no item
    }
    // Level and on or off may come in one command; both are stored, then sent together. A new
    // level alone does not lift a mute.
    if (item) volume_ = p->dwValue;
    if (onOff) muted_ = onOff == MCI_SET_OFF;
    ApplyVolume();
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR TransportCore::Info(DWORD flags, MCI_DGV_INFO_PARMS* p) {
    if (!OnlyFlags(flags, MCI_DGV_INFO_ITEM | MCI_TRACK)) return MCIERR_UNSUPPORTED_FLAG;
    if (!(flags & MCI_DGV_INFO_ITEM)) return MCIERR_MISSING_PARAMETER;
    // A size of 0 is refused because the room for the text is the size less one, which would wrap
    // to a huge unsigned value.
    if (!p || !p->lpstrReturn || p->dwRetSize == 0) return MCIERR_NULL_PARAMETER_BLOCK;
    using Track = Medium::Track;
    const bool audio = p->dwItem == MCI_DGV_INFO_AUDIO_LANGUAGE || p->dwItem == MCI_DGV_INFO_AUDIO_TITLE;
    const bool text = p->dwItem == MCI_DGV_INFO_TEXT_LANGUAGE || p->dwItem == MCI_DGV_INFO_TEXT_TITLE;
    if (!audio && !text) return MCIERR_BAD_CONSTANT;
    if (!(flags & MCI_TRACK)) return MCIERR_MISSING_PARAMETER;
    const Track kind = audio ? Track::Audio : Track::Text;
    const int index = static_cast<int>(p->dwTrack) - 1;
    if (index < 0 || index >= medium_.TrackCount(kind)) return MCIERR_OUTOFRANGE;
    const bool language = p->dwItem == MCI_DGV_INFO_AUDIO_LANGUAGE || p->dwItem == MCI_DGV_INFO_TEXT_LANGUAGE;
    const std::string answer = language ? medium_.TrackLanguage(kind, index) : medium_.TrackTitle(kind, index);
    // Text that is too long is cut without an error, counted in bytes: a buffer of 4 receives
    // "Eng" of "English" and the closing zero.
    const std::size_t n = std::min<std::size_t>(answer.size(), p->dwRetSize - 1);
    std::copy_n(answer.data(), n, p->lpstrReturn);
    p->lpstrReturn[n] = '\0';
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR TransportCore::Close(DWORD flags, void* p) {
    if (!OnlyFlags(flags, 0)) return MCIERR_UNSUPPORTED_FLAG;
    BeforeTransport();
    // The pending notification is aborted before the content goes, so that nothing is left waiting
    // for the end of a play that no longer exists.
    notifier_.Abort();
    DropMedium();
    notifier_.Immediate(flags, CallbackOf(p));
    return 0;
}

}  // namespace mci
