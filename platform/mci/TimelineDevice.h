// The transport of a device whose medium is one timeline of audio made of
// pieces that lie back to back, each played by its own pipeline (a disc
// image of several files, or a single MIDI file): play with from/to, also
// across pieces, stop, pause, resume, seek, status, capabilities and the
// time format, each notifying command ended exactly once. Derived devices
// give the time formats, the tracks and the door.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mci/engine/AudioPipeline.h"
#include "platform/mci/DeviceConstants.h"
#include "platform/mci/Driver.h"
#include "platform/mci/Notifier.h"

namespace mci {

class TimelineDevice : public Driver {
public:
    TimelineDevice(DeviceContext& context, DWORD deviceType, DWORD defaultFormat);
    ~TimelineDevice() override;

    MCIERROR Command(UINT command, DWORD flags, void* params) override;
    void Pump(bool direct) override;

protected:
    enum class Mode { Stopped, Playing, Paused };

    struct Piece {
        std::unique_ptr<AudioPipeline> pipeline;
        std::int64_t start = 0;   // ns on the timeline
        std::int64_t length = 0;  // ns
        std::int64_t source = 0;  // ns into the pipeline's stream where the piece begins
    };

    // How long opening one pipeline may take before it is given up.
    static constexpr std::chrono::seconds kOpenTimeout{10};

    virtual bool SupportsFormat(DWORD format) const = 0;
    // A position argument in the current format as ns on the timeline;
    // MCIERR_OUTOFRANGE when it names no place of the medium.
    virtual MCIERROR DecodePosition(DWORD value, std::int64_t& ns) const = 0;
    // A place on the timeline, and a duration, in the current format.
    virtual DWORD EncodePosition(std::int64_t ns) const = 0;
    virtual DWORD EncodeLength(std::int64_t ns) const = 0;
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
    // The mode answered while nothing plays.
    virtual DWORD IdleMode() const { return MCI_MODE_STOP; }

    std::int64_t LengthNs() const;
    // The present place on the timeline, in ns.
    std::int64_t CurrentNs() const;
    // Stops playback where it is (no notice is ended).
    void Halt();
    // Drops the medium: nothing plays, the position is 0, no pieces.
    void DropMedium();

    Notifier& notifier_;
    std::vector<Piece> pieces_;
    DWORD timeFormat_;

private:
    MCIERROR Play(DWORD flags, MCI_PLAY_PARMS* p);
    MCIERROR Seek(DWORD flags, MCI_SEEK_PARMS* p);
    MCIERROR Stop(DWORD flags, void* p);
    MCIERROR Pause(DWORD flags, void* p);
    MCIERROR Resume(DWORD flags, void* p);
    MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* p);
    MCIERROR GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p);
    MCIERROR Set(DWORD flags, MCI_SET_PARMS* p);
    MCIERROR Close(DWORD flags, void* p);

    std::size_t PieceAt(std::int64_t ns) const;
    // Plays the current piece from `start` (on the timeline) to `stop`, or
    // to the piece's end when the stop lies beyond it.
    bool Launch(std::int64_t start);
    // Runs the engine until `done` or `budget` passes; false on timeout.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget);
    MCIERROR WaitForEnd(std::int64_t from);

    const DWORD deviceType_;
    Mode mode_ = Mode::Stopped;
    std::size_t current_ = 0;     // the piece that plays
    std::int64_t position_ = 0;   // ns, whenever not playing; the start of the stretch while playing
    std::int64_t playStop_ = -1;  // ns; where the play ends, -1 at the end of the medium
    bool failed_ = false;         // the engine failed under the device
};

}  // namespace mci
