// The avivideo and digitalvideo devices: video with its audio, in frames or
// milliseconds, stepping by frames, and the picture drawn into a window at
// the destination rectangle (MCI_WINDOW, MCI_PUT, MCI_WHERE), or into a
// top-level window of the device's own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mci/engine/FrameRing.h"
#include "platform/mci/transport/SessionMedium.h"
#include "platform/mci/transport/TransportCore.h"
#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

namespace mci {

class VideoDriver : private MediumOf<SessionMedium>, public TransportCore {
public:
    explicit VideoDriver(DeviceContext& context);
    ~VideoDriver() override;

    MCIERROR Open(const OpenRequest& request) override;

protected:
    MCIERROR Extra(UINT command, DWORD flags, void* params) override;
    bool SupportsFormat(DWORD format) const override;
    bool Capability(DWORD item, DWORD& answer) const override;
    // Every transport command first ends the open's preroll (EndOpenPreroll).
    void BeforeTransport() override;
    void AfterPump(bool direct) override;
    void StartedPlaying() override;
    std::int64_t SeekPoint(std::int64_t ns) const override;

private:
    MCIERROR Step(DWORD flags, MCI_ANIM_STEP_PARMS* p);
    MCIERROR Window(DWORD flags, MCI_ANIM_WINDOW_PARMS* p);
    MCIERROR Put(DWORD flags, MCI_ANIM_RECT_PARMS* p);
    MCIERROR Where(DWORD flags, MCI_ANIM_RECT_PARMS* p);

    // Moves the picture to `hwnd` (overlay and invalidation follow).
    void AttachTo(win::HWND hwnd);
    void Detach();
    // A window to show the video in: the given one, else the device's own.
    void EnsureWindow();
    win::HWND OwnWindow();
    // The destination rectangle in client coordinates (right/bottom edges).
    win::RECT DestClient() const;
    void InvalidateDest() const;
    // Draws the kept frame now, without waiting for a paint (MCI_WAIT).
    void DrawDirect() const;
    void PaintFrame(const win::DC& dc) const;
    // The pipeline is paused, settled, and holds frame `frame` (taking a
    // frame it handed over meanwhile).
    bool ShowsSettledFrame(std::int64_t frame);
    // A frame the pipeline made becomes the one shown, and is kept for steps.
    void Took(VideoFrame frame);
    // Lets the held first frame go and, the first time, waits for the
    // open's preroll to end with it.
    void EndOpenPreroll();
    // Shows frame `frame` from the kept ones, with the pipeline standing
    // still; false when it is not kept or the pipeline is moving.
    bool ShowFromRing(std::int64_t frame);
    // Seeks to the start of the run of frames that ends at `frame`, steps
    // the sink through the run keeping each frame unseen, and shows
    // `frame` (MCI_WAIT only); false when no run of two frames fits.
    bool RefillTo(std::int64_t frame);
    void LandSeek(std::int64_t ns) override;
    // A stream that refuses seeks (a raw YUV file) is stepped to the frame.
    bool LandsRefusedSeeks() const override { return true; }
    // After a waiting seek to `frame`, when the pipeline holds another
    // frame or none: seeks to the frame's start (a last frame without a
    // duration is dropped by a seek into its middle), then, while seeks
    // land past it, further back down to the first frame, and steps the
    // sink on to `frame`; a stream that cannot seek starts over and steps.
    // Nothing where the pictures end before `frame`, or where time stamps
    // do not tell frames apart (MediaSession::SeeksByEstimate).
    void LandOn(std::int64_t frame);
    std::int64_t FrameOf(std::int64_t ns) const;
    std::int64_t FrameStart(std::int64_t frame) const;

    // media_ (MediumOf): the file's pipeline, from the open to the close
    win::HWND target_;           // where frames go; null before MCI_WINDOW or a play
    win::HWND own_;              // the device's own top-level window, once made
    std::uint64_t overlay_ = 0;  // paint overlay on target_
    win::RECT dest_;             // corner in left/top, extent in right/bottom
    int naturalWidth_ = 0, naturalHeight_ = 0;
    VideoFrame last_;            // the frame shown, kept for repaints
    std::int64_t heldTime_ = -1; // media time of the newest frame the pipeline made (it holds it when paused)
    std::uint64_t framesTaken_ = 0;  // frames the pipeline handed over, ever
    FrameRing ring_;             // frames shown lately, for steps that need no pipeline
    bool openPreroll_ = false;   // the open's preroll may still be under way (see EndOpenPreroll)
    bool refilling_ = false;     // frames the pipeline makes are kept, not shown
    mutable std::int64_t lastCountedTime_ = -2;  // media time of the frame last counted as drawn
    std::string title_;
};

}  // namespace mci
