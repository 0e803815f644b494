// The video devices; see VideoDriver.h.
#include "platform/mci/drivers/VideoDriver.h"

#include "platform/mci/Statistics.h"

#include <gst/gst.h>

#include <algorithm>
#include <filesystem>

#include "platform/mci/Settings.h"
#include "platform/mci/Waker.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace mci {

namespace {

// A stream that states no frame rate still needs frames to count in.
constexpr int kNominalFps = 25;

// A step of up to a second of frames goes through the video sink, which
// decodes and converts just those frames. An accurate seek decodes from the
// key frame before the target, commonly one to ten seconds apart, and
// costs a flush besides; past a second it is the cheaper way on average.
constexpr std::int64_t kMinSinkStepFrames = 8;

}  // namespace

VideoDriver::VideoDriver(DeviceContext& context)
    : TransportCore(context, MCI_DEVTYPE_DIGITAL_VIDEO, MCI_FORMAT_FRAMES, media_) {}

VideoDriver::~VideoDriver() {
    Detach();
    if (win::IsWindow(own_)) win::DestroyWindow(own_);
}

MCIERROR VideoDriver::Open(const OpenRequest& request) {
    if (request.element.empty()) return MCIERR_FILENAME_REQUIRED;
    Waker::EnsureWindow();
    auto session = std::make_unique<MediaSession>();
    // The first frame waits for the destination size, which a fitted
    // player puts right after the open: the preroll is made at that size.
    // Any other command, or the next turn of the message loop, lets it on.
    if (const MCIERROR err = session->Open(request.element, MediaSession::Kind::Video, kOpenTimeout, true))
        return err;
    const MediaSession::Info& info = session->GetInfo();
    naturalWidth_ = info.width;
    naturalHeight_ = info.height;
    SetFrameRate(info.fpsN > 0 ? info.fpsN : kNominalFps, info.fpsN > 0 ? info.fpsD : 1);
    SetSampleUnits(info.rate, info.bytesPerFrame);
    dest_ = win::RECT{0, 0, naturalWidth_, naturalHeight_};
    ring_.SetBounds((FpsN() + FpsD() - 1) / FpsD(), GetServiceSettings().frameRingBytes);
    title_ = std::filesystem::path(request.element).filename().string();
    openPreroll_ = session->HoldsFirstFrame();
    media_.Adopt(std::move(session));
    ApplyVolume();
    notifier_.Immediate(request.flags, request.callback);
    return 0;
}

bool VideoDriver::SupportsFormat(DWORD format) const {
    return format == MCI_FORMAT_FRAMES || format == MCI_FORMAT_MILLISECONDS;
}

bool VideoDriver::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_RECORD: answer = 0; return true;
    case MCI_GETDEVCAPS_HAS_VIDEO: answer = 1; return true;
    default: return TransportCore::Capability(item, answer);
    }
}

void VideoDriver::BeforeTransport() { EndOpenPreroll(); }

void VideoDriver::EndOpenPreroll() {
    media_.Session()->ReleaseFirstFrame();
    if (!openPreroll_) return;
    openPreroll_ = false;
    // The open's preroll ends when the first frame reaches the sink. A
    // flushing seek or a state change made while it is still under way can
    // leave the pipeline waiting for good for the end of a preroll (a stop
    // right after the first play never settled): it ends first.
    WaitSettled();
}

MCIERROR VideoDriver::Extra(UINT command, DWORD flags, void* params) {
    if (command != MCI_PUT && command != MCI_WHERE && command != MCI_WINDOW) EndOpenPreroll();
    switch (command) {
    case MCI_STEP: return Step(flags, static_cast<MCI_ANIM_STEP_PARMS*>(params));
    case MCI_WINDOW: return Window(flags, static_cast<MCI_ANIM_WINDOW_PARMS*>(params));
    case MCI_PUT: return Put(flags, static_cast<MCI_ANIM_RECT_PARMS*>(params));
    case MCI_WHERE: return Where(flags, static_cast<MCI_ANIM_RECT_PARMS*>(params));
    default: return TransportCore::Extra(command, flags, params);
    }
}

std::int64_t VideoDriver::FrameOf(std::int64_t ns) const { return ToUnitsIn(ns, MCI_FORMAT_FRAMES); }

std::int64_t VideoDriver::FrameStart(std::int64_t frame) const { return ToNsIn(frame, MCI_FORMAT_FRAMES); }

std::int64_t VideoDriver::SeekPoint(std::int64_t ns) const {
    if (ns >= LengthNs()) return ns;
    const std::int64_t frame = FrameOf(ns);
    return std::min(LengthNs(), (FrameStart(frame) + FrameStart(frame + 1)) / 2);
}

MCIERROR VideoDriver::Step(DWORD flags, MCI_ANIM_STEP_PARMS* p) {
    if (!OnlyFlags(flags, MCI_ANIM_STEP_FRAMES | MCI_ANIM_STEP_REVERSE)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p && (flags & (MCI_ANIM_STEP_FRAMES | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!media_.Session()->GetInfo().hasVideo) return MCIERR_NONAPPLICABLE_FUNCTION;
    if (!media_.CanSeek()) return MCIERR_UNSUPPORTED_FUNCTION;  // a live stream
    const std::int64_t n = (flags & MCI_ANIM_STEP_FRAMES) ? p->dwFrames : 1;
    // A frame that came since the last pump counts for where a pause stands.
    if (Paused()) {
        VideoFrame newer;
        if (media_.Session()->TakeFrame(newer)) {
            Took(std::move(newer));
            InvalidateDest();
        }
    }
    const std::int64_t lastFrame = std::max<std::int64_t>(0, FrameOf(LengthNs()) - 1);
    const std::int64_t here = std::min(FrameOf(CurrentNs()), lastFrame);
    // Stepping stops at the first and the last frame rather than failing.
    const std::int64_t target =
        (flags & MCI_ANIM_STEP_REVERSE) ? std::max<std::int64_t>(0, here - n) : std::min(lastFrame, here + n);
    const bool running = Running();
    notifier_.Abort();
    if (target != here && ShowFromRing(target)) {
        if (running) HoldPaused();
        EnsureWindow();
        if (flags & MCI_WAIT) DrawDirect();
        notifier_.Immediate(flags, CallbackOf(p));
        return 0;
    }
    // Past the kept frames, a step back fills them again on its way, so
    // that the next steps back need no pipeline.
    if ((flags & MCI_ANIM_STEP_REVERSE) && (flags & MCI_WAIT) && target < here && RefillTo(target)) {
        if (running) HoldPaused();
        EnsureWindow();
        DrawDirect();
        notifier_.Immediate(flags, CallbackOf(p));
        return 0;
    }
    // A picture shown from the kept frames may stand before the pipeline's.
    const std::int64_t from = heldTime_ >= 0 && last_.time != heldTime_ ? FrameOf(heldTime_) : here;
    const std::int64_t sinkStepLimit = std::max<std::int64_t>(kMinSinkStepFrames, FpsN() / std::max(1, FpsD()));
    // The sink steps only over frames that the pipeline's segment still
    // has: past the stop of a play's end point no frame comes.
    const std::int64_t segmentStop = media_.Session()->SegmentStop();
    const bool inSegment = segmentStop < 0 || FrameStart(target) < segmentStop;
    const bool bySink = target > from && target - from <= sinkStepLimit && inSegment && ShowsSettledFrame(from);
    const std::uint64_t seen = framesTaken_;
    if (bySink) {
        // The pipeline stands on `from`: the sink steps on from it.
        media_.Session()->StepVideo(static_cast<int>(target - from));
        StandAt(FrameStart(target));
    } else {
        SeekStopped(FrameStart(target));
    }
    if (running) HoldPaused();
    EnsureWindow();
    if (flags & MCI_WAIT) {
        if (bySink) {
            // The step is over when the sink holds a frame again. Right
            // after a play was halted the sink can count from a frame it
            // never handed over and land one late: the frame the step asked
            // for is then sought exactly.
            WaitUntil([this, target, seen] {
                return ShowsSettledFrame(target) || (framesTaken_ != seen && media_.Session()->Settled());
            }, kSettleBudget);
            if (!ShowsSettledFrame(target)) LandSeek(FrameStart(target));
        } else {
            LandSeek(FrameStart(target));
        }
        notifier_.Immediate(flags, CallbackOf(p));
    } else {
        BeginSettling(flags, CallbackOf(p));
    }
    return 0;
}

bool VideoDriver::ShowsSettledFrame(std::int64_t frame) {
    if (Playing() || Seeking() || PastPosition() || !media_.Session()->Settled()) return false;
    // A paused pipeline can stand a frame past the position read when it
    // paused; only the frame it holds tells.
    VideoFrame newer;
    if (media_.Session()->TakeFrame(newer)) {
        Took(std::move(newer));
        InvalidateDest();
    }
    return heldTime_ >= 0 && FrameOf(heldTime_) == frame;
}

void VideoDriver::Took(VideoFrame frame) {
    heldTime_ = frame.time;
    ++framesTaken_;
    // The sink can hand over the frame after the position a play paused at:
    // the picture is where the paused device stands, so that a step shows
    // the frame after it.
    if (Paused() && !refilling_ && !Seeking() && frame.time >= 0 &&
        FrameOf(frame.time) == FrameOf(CurrentNs()) + 1)
        PausedAt(FrameStart(FrameOf(frame.time)));
    // Only frames made at the destination size are worth showing again.
    if (frame.time >= 0 && frame.width == dest_.right && frame.height == dest_.bottom)
        ring_.Keep(FrameOf(frame.time), frame);
    if (!refilling_) last_ = std::move(frame);
}

bool VideoDriver::RefillTo(std::int64_t frame) {
    if (dest_.right <= 0 || dest_.bottom <= 0) return false;
    const int stride = last_.width == dest_.right && last_.stride > 0 ? last_.stride : dest_.right;
    const std::int64_t capacity = ring_.CapacityFor(dest_.right, dest_.bottom, stride);
    if (capacity < 2 || frame <= 0) return false;
    const std::int64_t first = std::max<std::int64_t>(0, frame - capacity + 1);
    // The picture stays on the frame shown until the target is there.
    refilling_ = true;
    SeekStopped(FrameStart(first));
    bool ok = WaitSettled() && ShowsSettledFrame(first);
    for (std::int64_t next = first + 1; ok && next <= frame; ++next) {
        ok = media_.Session()->StepVideo(1) &&
             WaitUntil([this, next] { return ShowsSettledFrame(next); }, kSettleBudget);
    }
    refilling_ = false;
    if (ok && ShowFromRing(frame)) return true;
    // The run could not be made: the plain way, a seek to the frame.
    SeekStopped(FrameStart(frame));
    LandSeek(FrameStart(frame));
    return true;
}

void VideoDriver::LandSeek(std::int64_t ns) {
    WaitSettled();
    LandOn(FrameOf(ns));
}

void VideoDriver::LandOn(std::int64_t frame) {
    MediaSession* session = media_.Session();
    if (!session || !session->GetInfo().hasVideo || frame < 0 || frame >= FrameOf(LengthNs())) return;
    // Where time stamps do not tell which frame is there, nothing here can
    // tell a landing from a miss.
    if (session->SeeksByEstimate() || ShowsSettledFrame(frame)) return;
    // The sink steps on to `frame` only where a frame at or after it is
    // known to come: a step past the last frame never ends.
    bool framesAhead = false;
    std::int64_t back = 0;  // frames before `frame` that the next seek aims at
    for (;;) {
        const std::int64_t aim = std::max<std::int64_t>(0, frame - back);
        // What the pipeline hands over from now on is the new seek's.
        VideoFrame before;
        if (session->TakeFrame(before)) Took(std::move(before));
        heldTime_ = -1;
        // At the frame's start, not its middle: a last frame without a
        // duration is dropped by a seek into it.
        if (!session->Seek(FrameStart(aim), -1)) {
            if (aim == 0) return;
            // A stream that cannot seek only starts over; it is all video,
            // to its length.
            framesAhead = true;
            back = frame;
            continue;
        }
        if (!WaitSettled()) return;
        const std::int64_t landed = heldTime_ >= 0 ? FrameOf(heldTime_) : -1;
        if (landed == frame) return;
        // No frame from the frame's own start on: the pictures end before it.
        if (landed < 0 && aim == frame) return;
        if (landed >= 0 && landed < frame) {
            if (landed < 0 && aim == frame) return;
            session->StepVideo(static_cast<int>(frame - landed));
            // The sound stays where the seek left it.
            StandAt(FrameStart(frame));
            // Each frame stepped over is decoded. The step is over when the
            // sink holds a frame again.
            const auto budget = kWaitSlack + std::chrono::milliseconds(10) * (frame - landed);
            const std::uint64_t seen = framesTaken_;
            if (!WaitUntil([this, frame, seen, session] {
                    return ShowsSettledFrame(frame) || (framesTaken_ != seen && session->Settled());
                }, budget))
                WaitSettled();
            return;
        }
        // Landed past it (or nowhere): further back.
        framesAhead = framesAhead || landed > frame;
        if (aim == 0) return;
        back = back == 0 ? std::max(1, FpsN() / std::max(1, FpsD())) : back * 2;
    }
}

bool VideoDriver::ShowFromRing(std::int64_t frame) {
    if (Playing() || Seeking() || ring_.Empty() || !media_.Session()->Settled()) return false;
    VideoFrame newer;
    if (media_.Session()->TakeFrame(newer)) Took(std::move(newer));
    const VideoFrame* kept = ring_.Find(frame);
    if (!kept || kept->width != dest_.right || kept->height != dest_.bottom) return false;
    last_.sample = SampleRef(gst_sample_ref(kept->sample.get()));
    last_.time = kept->time;
    last_.width = kept->width;
    last_.height = kept->height;
    last_.stride = kept->stride;
    // The pipeline still stands where it was: a play starts from here.
    StandAt(FrameStart(frame));
    InvalidateDest();
    return true;
}

MCIERROR VideoDriver::Window(DWORD flags, MCI_ANIM_WINDOW_PARMS* p) {
    if (!OnlyFlags(flags, MCI_ANIM_WINDOW_HWND)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_ANIM_WINDOW_HWND)) return MCIERR_MISSING_PARAMETER;
    if (p->hWnd && !win::IsWindow(p->hWnd)) return MCIERR_NO_WINDOW;
    if (p->hWnd) {
        AttachTo(p->hWnd);
        if (win::IsWindow(own_)) win::DestroyWindow(own_);
        own_ = win::HWND();
    } else {
        AttachTo(OwnWindow());
    }
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR VideoDriver::Put(DWORD flags, MCI_ANIM_RECT_PARMS* p) {
    if (!OnlyFlags(flags, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION)) return MCIERR_UNSUPPORTED_FLAG;
    if (!(flags & MCI_ANIM_PUT_DESTINATION)) return MCIERR_MISSING_PARAMETER;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    win::RECT next{0, 0, naturalWidth_, naturalHeight_};  // without a rectangle: back to the natural size
    if (flags & MCI_ANIM_RECT) {
        if (p->rc.right < 0 || p->rc.bottom < 0) return MCIERR_OUTOFRANGE;
        next = p->rc;
    }
    InvalidateDest();
    // Kept frames of another size are no use to the new rectangle.
    if (next.right != dest_.right || next.bottom != dest_.bottom) ring_.Clear();
    dest_ = next;
    InvalidateDest();
    if (dest_.right > 0 && dest_.bottom > 0) {
        // A pipeline that stands still makes no frames: the kept frame is
        // scaled to the rectangle meanwhile, and the pipeline prerolls
        // again at the new size when it is to move (a seek does that
        // itself; a play seeks first). Prerolling at once would cost a
        // flushing seek, which waits for the decoder to finish the frames
        // it is working on and decodes from the last key frame, at every
        // resize of a paused picture.
        media_.Session()->SetVideoSize(dest_.right, dest_.bottom);
        if (media_.Session()->HoldsFirstFrame()) media_.Session()->ReleaseFirstFrame();  // prerolls at this size
        else ReseekBeforePlay();
    }
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

MCIERROR VideoDriver::Where(DWORD flags, MCI_ANIM_RECT_PARMS* p) {
    if (!OnlyFlags(flags, MCI_ANIM_WHERE_SOURCE | MCI_ANIM_WHERE_DESTINATION)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD which = flags & (MCI_ANIM_WHERE_SOURCE | MCI_ANIM_WHERE_DESTINATION);
    if (which == 0) return MCIERR_MISSING_PARAMETER;
    if (which != MCI_ANIM_WHERE_SOURCE && which != MCI_ANIM_WHERE_DESTINATION) return MCIERR_FLAGS_NOT_COMPATIBLE;
    p->rc = which == MCI_ANIM_WHERE_SOURCE ? win::RECT{0, 0, naturalWidth_, naturalHeight_} : dest_;
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

void VideoDriver::StartedPlaying() { EnsureWindow(); }

void VideoDriver::AfterPump(bool direct) {
    if (media_.Session()) media_.Session()->ReleaseFirstFrame();
    VideoFrame frame;
    if (!media_.Session() || !media_.Session()->TakeFrame(frame)) return;
    Took(std::move(frame));
    if (refilling_) return;
    if (!win::IsWindow(target_)) return;
    if (direct) DrawDirect();
    else InvalidateDest();
}

win::RECT VideoDriver::DestClient() const {
    return win::RECT{dest_.left, dest_.top, dest_.left + dest_.right, dest_.top + dest_.bottom};
}

void VideoDriver::InvalidateDest() const {
    if (!win::IsWindow(target_)) return;
    const win::RECT r = DestClient();
    if (r.right > r.left && r.bottom > r.top) win::InvalidateRect(target_, &r, 0);
}

void VideoDriver::PaintFrame(const win::DC& dc) const {
    if (!last_.sample) return;
    GstBuffer* buffer = gst_sample_get_buffer(last_.sample.get());
    BufferMap map(buffer);
    if (!map.ok() || map.size() < static_cast<gsize>(last_.stride) * 4 * last_.height) return;
    win::DrawImage(dc, DestClient(), reinterpret_cast<const win::Pixel*>(map.data()), last_.width, last_.height,
                   last_.stride);
    if (last_.time != lastCountedTime_) {
        lastCountedTime_ = last_.time;
        CountFrameDrawn(dest_.right, dest_.bottom, last_.width != dest_.right || last_.height != dest_.bottom);
    }
}

void VideoDriver::DrawDirect() const {
    if (!win::IsWindowVisible(target_)) return;
    // Clipped to what is visible of the window, as every paint is.
    PaintFrame(win::GetDC(target_));
    win::FlushWindow(target_);
}

void VideoDriver::AttachTo(win::HWND hwnd) {
    if (hwnd == target_ && overlay_ != 0) return;
    Detach();
    target_ = hwnd;
    // With a frame to show, the picture covers the destination rectangle:
    // a paint inside it (a new frame's) leaves the window's own painting out.
    overlay_ = win::AddPaintOverlay(
        hwnd, [this](win::HWND, const win::DC& dc) { PaintFrame(dc); },
        [this] { return last_.sample && last_.width > 0 && last_.height > 0 ? DestClient() : win::RECT{}; });
    InvalidateDest();
}

void VideoDriver::Detach() {
    if (overlay_ != 0) win::RemovePaintOverlay(overlay_);
    overlay_ = 0;
    // The window paints over the picture it no longer shows.
    InvalidateDest();
    target_ = win::HWND();
}

win::HWND VideoDriver::OwnWindow() {
    if (win::IsWindow(own_)) {
        win::ShowWindow(own_, 1);
        return own_;
    }
    win::CreateParams cp;
    cp.width = std::max(1, dest_.left + dest_.right);
    cp.height = std::max(1, dest_.top + dest_.bottom);
    cp.className = "VideoWindow";
    cp.text = title_;
    cp.proc = [](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        // Closing the window hides it; the device still owns it.
        if (msg == win::WM_CLOSE) {
            win::ShowWindow(h, 0);
            return 0;
        }
        return win::DefWindowProc(h, msg, wp, lp);
    };
    own_ = win::CreateWindowEx(cp);
    return own_;
}

void VideoDriver::EnsureWindow() {
    if (win::IsWindow(target_)) {
        if (target_ == own_) win::ShowWindow(own_, 1);
        return;
    }
    AttachTo(OwnWindow());
}

}  // namespace mci
