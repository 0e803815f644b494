// TKorvelMediaPlayer: where, and how large, the picture is shown inside
// DisplayPanel, and the container's resize query that passes a refusal on.
//
// The arithmetic is 32-bit signed. The steps that can overflow raise
// EIntOverflow (vcl::Checked...), which leaves the fit before anything is
// applied. Halving is a logical shift of the 32-bit pattern, so a negative
// difference becomes a large positive number; the corner clamps send it
// back to the margin.
#include "orvpellax/KorvelMediaPlayer.h"

#include "platform/vcl/Exception.h"

namespace orvpellax {

namespace {

using vcl::CheckedMul;
using vcl::CheckedSub;

std::int32_t Halve(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 1); }

// The margin plus a halved difference is not overflow-checked: like the
// 32-bit machine addition it stands for, it wraps.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

bool TKorvelMediaPlayer::OrvPOnResizeDisplay(vcl::TObject* Sender, std::int32_t NewWidth, std::int32_t NewHeight) {
    // Sender is the player at every call; the settings are this object's.
    (void)Sender;
    // Without a container or a panel (both gone, or never wired) there is
    // nothing to lay out, and the capture stays armed for when there is.
    if (!MediaReady || !Display || !DisplayPanel) return false;
    bool Result = true;

    if (NaturalWidth == -1) {
        NaturalWidth = MediaWidth;
        NaturalHeight = MediaHeight;
        // A device without a picture height has no aspect ratio: 0 marks it.
        AspectPercent = MediaHeight == 0 ? 0 : CheckedMul(MediaWidth, 100) / MediaHeight;
        FrameExtraWidth = CheckedSub(Display->GetWidth(), DisplayPanel->GetWidth());
        FrameExtraHeight = CheckedSub(Display->GetHeight(), DisplayPanel->GetHeight());
    }
    // Filling divides by the aspect ratio. Without one (no video, or a
    // picture narrower than a hundredth of its height) there is nothing to
    // fill and nothing to refuse: the container stays free to take any
    // size. The zoomed natural size of alignNone needs no ratio.
    if (DisplayAlign == alignClient && AspectPercent == 0) return true;

    const std::int32_t m = DisplayMargin;  // widened without sign
    const std::int32_t InnerHeight = CheckedSub(NewHeight, 2 * m);
    const std::int32_t InnerWidth = CheckedSub(NewWidth, 2 * m);
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;

    if (DisplayAlign == alignClient) {
        Width = InnerWidth;
        Height = CheckedMul(InnerWidth, 100) / AspectPercent;
        if (InnerHeight < Height) {
            Height = InnerHeight;
            Width = CheckedMul(AspectPercent, InnerHeight) / 100;
            Left = WrapAdd(m, Halve(CheckedSub(InnerWidth, Width)));
            Top = m;
        } else {
            Left = m;
            Top = WrapAdd(m, Halve(CheckedSub(InnerHeight, Height)));
        }
        if (Width < 2) Width = 2;
        if (Height < 2) Height = 2;
    } else {
        Height = CheckedMul(NaturalHeight, DisplayZoom) / 100;
        if (DisplayVPos == vaTop) {
            Top = m;
        } else if (DisplayVPos == vaBottom) {
            Top = CheckedSub(CheckedSub(NewHeight, Height), m);
        } else {
            Top = Halve(CheckedSub(NewHeight, Height));
        }
        Width = CheckedMul(NaturalWidth, DisplayZoom) / 100;
        if (DisplayHPos == haLeft) {
            Left = m;
        } else if (DisplayHPos == haRight) {
            Left = CheckedSub(CheckedSub(NewWidth, Width), m);
        } else {
            Left = Halve(CheckedSub(NewWidth, Width));
        }
        // A corner outside the band from m to the size less m goes to m,
        // whichever side it left the band on.
        if (Left < m) {
            Left = m;
        } else if (Left > CheckedSub(NewWidth, m)) {
            Left = m;
        }
        if (Top < m) {
            Top = m;
        } else if (Top > CheckedSub(NewHeight, m)) {
            Top = m;
        }
        if (!Truncate && (Width > InnerWidth || Height > InnerHeight)) Result = false;
        // The handler sees the layout and may refuse it; the rectangle is
        // not computed again after it.
        if (Result && OnNewMediaSize) OnNewMediaSize(this, Width, Height, DisplayZoom, Result);
    }

    // Left and Top hold the corner, Right and Bottom the size.
    if (Result) SetDisplayRect(vcl::TRect{Left, Top, Width, Height});
    return Result;
}

void TKorvelMediaPlayer::ParentPanelCanResize(vcl::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize) {
    (void)Sender;
    // Without a panel the container has nothing of ours to protect.
    if (!MediaReady || !DisplayPanel) return;
    const std::int32_t height = CheckedSub(NewHeight, FrameExtraHeight);
    const std::int32_t width = CheckedSub(NewWidth, FrameExtraWidth);
    Resize = OrvPOnResizeDisplay(this, width, height);
}

}  // namespace orvpellax
