// The transport of a device that plays a media file through a
// MediaSession: play and resume with from/to, stop, pause, seek, status,
// capabilities and time formats, each notifying command ended exactly once.
// The wave-audio and video drivers derive from it and add their commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/mci/Driver.h"
#include "platform/mci/engine/MediaSession.h"
#include "platform/mci/Notifier.h"
#include "platform/mci/Waker.h"

namespace mci {

class PlaybackDevice : public Driver {
public:
    PlaybackDevice(DeviceContext& context, DWORD deviceType, DWORD defaultFormat);
    ~PlaybackDevice() override;

    MCIERROR Command(UINT command, DWORD flags, void* params) override;
    void Pump(bool direct) override;

protected:
    enum class Mode { Stopped, Playing, Paused, Recording };

    // How long an open may take to preroll before it is given up.
    static constexpr std::chrono::seconds kOpenTimeout{10};

    // Commands of the derived device (step, window, record, save, ...).
    virtual MCIERROR Extra(UINT command, DWORD flags, void* params);
    virtual bool SupportsFormat(DWORD format) const = 0;
    // Capability answers beyond the shared ones; false for an unknown item.
    virtual bool Capability(DWORD item, DWORD& answer) const;
    // Length of the medium in ns (0 when there is none).
    virtual std::int64_t LengthNs() const;
    // Called before a transport command takes over (play, seek, stop, ...).
    virtual void BeforeTransport() {}
    // Makes session_ match the content (a device may change its content).
    virtual MCIERROR PrepareSession() { return 0; }
    // Called at the end of Pump, after the bus was handled.
    virtual void AfterPump(bool direct) { (void)direct; }
    // A transport command started playback (the video shows its window).
    virtual void StartedPlaying() {}
    // Where the pipeline seeks to stand at `ns` (a video aims at the middle
    // of the frame, so that rounded time stamps still land on it).
    virtual std::int64_t SeekPoint(std::int64_t ns) const { return ns; }
    // Pause and resume of a recording, for a device that records; resume
    // answers true when it took the command.
    virtual void PauseRecording() {}
    virtual bool ResumeRecording() { return false; }

    // The present position in ns.
    std::int64_t CurrentNs() const;
    // Conversions between ns and the units of a time format (by default
    // the device's present one).
    std::int64_t ToUnits(std::int64_t ns) const { return ToUnitsIn(ns, timeFormat_); }
    std::int64_t ToNs(std::int64_t units) const { return ToNsIn(units, timeFormat_); }
    std::int64_t ToUnitsIn(std::int64_t ns, DWORD format) const;
    std::int64_t ToNsIn(std::int64_t units, DWORD format) const;
    DWORD ClampToWord(std::int64_t units) const;
    // Runs the engine (and every device's pump) until `done` or `budget`
    // passes; false on timeout. Used by commands with MCI_WAIT only.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::nanoseconds budget);
    // Waits until the pipeline has settled (no seek or state change left)
    // and takes what it made meanwhile; false on timeout.
    bool WaitSettled();
    // Moves the pipeline to `ns` with playback stopped.
    void SeekStopped(std::int64_t ns);
    // Makes `session` the device's pipeline, with the device's volume and
    // mute (which outlive every pipeline the device makes).
    void AdoptSession(std::unique_ptr<MediaSession> session);


    DeviceContext& context_;
    Notifier& notifier_;
    std::unique_ptr<MediaSession> session_;
    Mode mode_ = Mode::Stopped;
    DWORD timeFormat_;
    const DWORD deviceType_;
    // Units of the sample and frame formats.
    int rate_ = 0, bytesPerFrame_ = 0, fpsN_ = 0, fpsD_ = 1;
    std::int64_t position_ = 0;   // ns, whenever not playing
    std::int64_t playStop_ = -1;  // ns; the stop of the pipeline's segment, -1 the end
    bool needSeek_ = false;       // the pipeline went past position_ (end of stream)
    // The pipeline seeks to position_ before it plays: its video sink
    // stepped alone, or its frame size changed while it stood still.
    bool reseekBeforePlay_ = false;
    bool seeking_ = false;        // a seek without MCI_WAIT still running
    bool failed_ = false;         // the engine failed under the device

private:
    MCIERROR Dispatch(UINT command, DWORD flags, void* params);
    MCIERROR Play(DWORD flags, MCI_PLAY_PARMS* p);
    MCIERROR Seek(DWORD flags, MCI_SEEK_PARMS* p);
    MCIERROR Stop(DWORD flags, void* p);
    MCIERROR Pause(DWORD flags, void* p);
    MCIERROR Resume(DWORD flags, void* p);
    MCIERROR Status(DWORD flags, MCI_STATUS_PARMS* p);
    MCIERROR GetDevCaps(DWORD flags, MCI_GETDEVCAPS_PARMS* p);
    MCIERROR Set(DWORD flags, MCI_SET_PARMS* p);
    MCIERROR SetAudio(DWORD flags, MCI_DGV_SETAUDIO_PARMS* p);
    void ApplyVolume();
    MCIERROR Close(DWORD flags, void* p);

    DWORD volume_ = 1000;         // 0 .. 1000, MCI_DGV_SETAUDIO_VOLUME
    bool muted_ = false;          // MCI_SET_AUDIO with MCI_SET_OFF
};

}  // namespace mci
