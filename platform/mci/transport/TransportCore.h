// The transport of every media device: play and resume with from/to, stop,
// pause, seek, status, set, capabilities and time formats over a Medium,
// each notifying command ended exactly once. Drivers derive from it, give
// it their medium, and add their own commands (step, record, window, door).
//
// The state and its rules:
//
//   mode       Stopped, Playing, Paused or Recording. Only Playing has the
//              medium running. Stop, a seek, an end of stream, an error, a
//              close and a waiting command that ran out of time leave the
//              device Stopped; pause leaves Playing or Recording Paused;
//              resume takes Paused back to what was paused; a step leaves
//              a playing or paused device Paused.
//   position   ns on the medium's timeline whenever the mode is not Playing;
//              while playing, the start of the stretch (the place reached
//              is asked of the medium, within [0, length] and the stop).
//              Halting keeps the place reached; an end of stream puts it at
//              the stop. It never exceeds the length.
//   stop       where the running or last play ends, -1 at the end of the
//              medium. A seek forgets it; a play sets it.
//   pending    the medium does not stand at `position` as a play would
//   seek       need: it ran to its end (atEnd), or it stands elsewhere or
//              holds stale sound or pictures (reseek: a step of the video
//              sink, a frame shown from the kept ones, a new frame size or
//              sound level while standing still). A play seeks when either
//              is set, when it names a start or when its stop differs;
//              resume seeks on reseek only. A seek to the position clears
//              both.
//   seeking    a seek (or step) without MCI_WAIT still settling: its notice
//              ends when the medium settles; the mode reads MCI_MODE_SEEK
//              meanwhile. A play, a recording, stop and close end it (their
//              own notices supersede or abort its); a further seek or step
//              takes it over.
//   notice     one pending MCI_NOTIFY command at most (Notifier): a command
//              that runs on (play, resume, record, a seek settling) begins
//              it, superseding the one before; it ends successful at the
//              end of its work, aborted by stop, pause, seek and close,
//              failed on an error or a waiting command's timeout.
//   failed     the engine failed under the device: from then on transport
//              commands answer MCIERR_HARDWARE; status, set, capabilities
//              and close still work.
//
// Positions in commands are in the device's time format; a driver whose
// formats are not linear units (tracks, song pointer) decodes and encodes
// them itself, every other uses the units of milliseconds, samples, bytes
// and frames that the core converts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/mci/Driver.h"
#include "platform/mci/Notifier.h"
#include "platform/mci/transport/Medium.h"

namespace mci {

// The medium a driver owns. The driver lists it as a base before
// TransportCore: bases are built in the order they are listed and
// destroyed in the reverse, so the medium is whole before the core takes
// it and outlives the core, which a member of the driver would not.
template <class M>
class MediumOf {
protected:
    MediumOf() = default;
    M media_;

    friend class TransportCore;
};

class TransportCore : public Driver {
public:
    // The medium of the driver, held by its MediumOf base.
    template <class M>
    TransportCore(DeviceContext& context, DWORD deviceType, DWORD defaultFormat, MediumOf<M>& own)
        : TransportCore(context, deviceType, defaultFormat, static_cast<Medium&>(own.media_)) {}
    // A medium owned elsewhere, which outlives the core.
    TransportCore(DeviceContext& context, DWORD deviceType, DWORD defaultFormat, Medium& medium);
    ~TransportCore() override;

    MCIERROR Command(UINT command, DWORD flags, void* params) override;
    void Pump(bool direct) override;

protected:
    // How long opening one pipeline may take before it is given up.
    static constexpr std::chrono::seconds kOpenTimeout{10};
    // How long a medium may take to settle after a seek or a step.
    static constexpr std::chrono::seconds kSettleBudget{10};
    // What a waiting command gives the engine beyond the time its work
    // takes (a play's length, the frames a step decodes).
    static constexpr std::chrono::seconds kWaitSlack{10};

    // --- What a driver adds or changes ---

    // Commands of the derived device (step, window, record, save, ...).
    virtual MCIERROR Extra(UINT command, DWORD flags, void* params);
    virtual bool SupportsFormat(DWORD format) const = 0;
    // A position argument in the present format as ns; MCIERR_OUTOFRANGE
    // when it names no place of the medium.
    virtual MCIERROR DecodePosition(DWORD value, std::int64_t& ns) const;
    // A place, and a duration, in the present format.
    virtual DWORD EncodePosition(std::int64_t ns) const;
    virtual DWORD EncodeLength(std::int64_t ns) const;
    // The tracks of the medium; by default one, the whole timeline.
    virtual int TrackCount() const { return 1; }
    // MCI_STATUS_POSITION (the start) or MCI_STATUS_LENGTH of one track.
    virtual MCIERROR TrackStatus(DWORD item, DWORD track, DWORD_PTR& answer) const;
    // Status items beyond the shared ones.
    virtual MCIERROR ExtraStatus(DWORD item, DWORD_PTR& answer) const;
    // Capability answers beyond the shared ones; false for an unknown item.
    virtual bool Capability(DWORD item, DWORD& answer) const;
    // MCI_SET_DOOR_OPEN (open true) or kSetDoorClosed; refused unless the
    // device has a door.
    virtual MCIERROR SetDoor(bool open);
    // The mode answered while stopped and not seeking.
    virtual DWORD IdleMode() const { return MCI_MODE_STOP; }
    // Length of the medium in ns (by default the medium's).
    virtual std::int64_t LengthNs() const;
    // Called before a transport command takes over (play, seek, stop, ...).
    virtual void BeforeTransport() {}
    // Makes the medium match the content (a device may change its content).
    virtual MCIERROR PrepareMedium() { return 0; }
    // Called at the end of Pump, after the medium's events were handled.
    virtual void AfterPump(bool direct) { (void)direct; }
    // A transport command started playback (the video shows its window).
    virtual void StartedPlaying() {}
    // Where the medium is moved to stand at `ns` (a video aims at the
    // middle of the frame, so that rounded time stamps still land on it).
    virtual std::int64_t SeekPoint(std::int64_t ns) const { return ns; }
    // A device that reaches a place its medium refused to move to by other
    // means in LandSeek (a video steps there); any other answers a refused
    // seek with an error.
    virtual bool LandsRefusedSeeks() const { return false; }
    // A waiting seek to `ns` was sent: waits until the medium stands there
    // (a video corrects a seek that landed on another frame).
    virtual void LandSeek(std::int64_t ns) {
        (void)ns;
        WaitSettled();
    }
    // Pause and resume of a recording, for a device that records; resume
    // answers true when it took the command.
    virtual void PauseRecording() {}
    virtual bool ResumeRecording() { return false; }

    // --- Named transitions (see the rules above) ---

    // Moves the medium to `ns` with playback stopped: mode Stopped, no
    // stop, no pending seek; what the medium made of the move. A refused
    // move leaves a pending seek (the medium stands elsewhere).
    Medium::Move SeekStopped(std::int64_t ns);
    // Stops playback where it is (no notice is ended).
    void Halt();
    // Drops the medium's content: nothing plays, position 0, no stop, not
    // failed.
    void DropMedium();
    // The medium got new content: the next play seeks, to the end unless
    // it names a stop.
    void MediumReloaded();
    // The position is `ns`, but the medium stands elsewhere: a play or a
    // resume seeks there first.
    void StandAt(std::int64_t ns);
    // What the medium holds is stale: a play or resume from a standstill
    // seeks to the position first. Nothing while playing.
    void ReseekBeforePlay();
    // A step has moved a device that was playing or paused: it is paused.
    void HoldPaused();
    // A paused medium turned out to stand at `ns`, past the position read
    // when it paused (what was on its way out still came): the position
    // follows it. Nothing unless paused.
    void PausedAt(std::int64_t ns);
    // A command without MCI_WAIT goes on until the medium settles.
    void BeginSettling(DWORD flags, DWORD_PTR callback);
    // Recording starts at, goes on to, and ends at `ns`.
    void StartRecording(std::int64_t ns);
    void RecordedTo(std::int64_t ns);
    void StopRecording(std::int64_t ns);
    // Sends the device's sound level to the medium (after new content).
    void ApplyVolume();
    // The units of the sample and frame formats.
    void SetSampleUnits(int rate, int bytesPerFrame);
    void SetFrameRate(int fpsN, int fpsD);

    // --- Questions ---

    bool Playing() const { return mode_ == Mode::Playing; }
    bool Recording() const { return mode_ == Mode::Recording; }
    bool Paused() const { return mode_ == Mode::Paused; }
    // Playing or paused.
    bool Running() const { return mode_ == Mode::Playing || mode_ == Mode::Paused; }
    bool Seeking() const { return seeking_; }
    // The medium went past the position (to its end) and must seek.
    bool PastPosition() const { return atEnd_; }
    bool Failed() const { return failed_; }
    DWORD TimeFormat() const { return timeFormat_; }
    int SampleRate() const { return rate_; }
    int FpsN() const { return fpsN_; }
    int FpsD() const { return fpsD_; }

    // The present position in ns.
    std::int64_t CurrentNs() const;
    // Conversions between ns and the units of a time format (by default
    // the device's present one).
    std::int64_t ToUnits(std::int64_t ns) const { return ToUnitsIn(ns, timeFormat_); }
    std::int64_t ToNs(std::int64_t units) const { return ToNsIn(units, timeFormat_); }
    std::int64_t ToUnitsIn(std::int64_t ns, DWORD format) const;
    std::int64_t ToNsIn(std::int64_t units, DWORD format) const;
    static DWORD ClampToWord(std::int64_t units);
    // Runs the engine (and every device's pump) until `done` or `budget`
    // passes; false on timeout. Used by commands with MCI_WAIT only.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget);
    // Waits until the medium has settled (no seek or state change left)
    // and takes what it made meanwhile; false on timeout.
    bool WaitSettled();

    Notifier& notifier_;

private:
    enum class Mode { Stopped, Playing, Paused, Recording };

    MCIERROR Play(DWORD flags, MCI_PLAY_PARMS* p);
    MCIERROR Seek(DWORD flags, MCI_SEEK_PARMS* p);
    MCIERROR Stop(DWORD flags, void* p);
    MCIERROR Pause(DWORD flags, void* p);
    MCIERROR Resume(DWORD flags, void* p);
    MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* p);
    MCIERROR GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p);
    MCIERROR Set(DWORD flags, MCI_SET_PARMS* p);
    MCIERROR SetAudio(DWORD flags, MCI_DGV_SETAUDIO_PARMS* p);
    MCIERROR Info(DWORD flags, MCI_DGV_INFO_PARMS* p);
    MCIERROR Close(DWORD flags, void* p);
    // Waits for the running play or recording to end; halts it and fails
    // its notice when it outlasts its length.
    MCIERROR WaitForEnd(std::int64_t from);
    // The system's sound output went away and the service falls back to
    // the null output: the medium goes on there from where it was, in the
    // mode it was in. False when it cannot (the device fails then).
    bool PlayOnWithoutSound();

    Medium& medium_;
    const DWORD deviceType_;
    DWORD timeFormat_;
    Mode mode_ = Mode::Stopped;
    std::int64_t position_ = 0;   // ns; see the rules above
    std::int64_t playStop_ = -1;  // ns; the stop, -1 the end
    bool atEnd_ = false;          // pending seek: the medium ran to its end
    bool reseek_ = false;         // pending seek: the medium stands elsewhere, or holds stale output
    bool seeking_ = false;        // a seek without MCI_WAIT still settling
    bool failed_ = false;         // the engine failed under the device
    MCIERROR failure_ = 0;        // what transport commands answer since
    std::chrono::steady_clock::time_point playingSince_{};  // when the play from position_ began
    // Units of the sample and frame formats.
    int rate_ = 0, bytesPerFrame_ = 0, fpsN_ = 0, fpsD_ = 1;
    DWORD volume_ = 1000;         // 0 .. 1000, MCI_DGV_SETAUDIO_VOLUME
    bool muted_ = false;          // MCI_SET_AUDIO with MCI_SET_OFF
    DWORD speed_ = 1000;          // thousandths of normal, MCI_DGV_SET_SPEED
};

}  // namespace mci
