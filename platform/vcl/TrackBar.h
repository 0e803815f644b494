// TTrackBar: a thumb on a sunken channel with tick marks every Frequency,
// horizontal or vertical. The thumb follows the pointer while dragged; a
// press on the channel beside it pages toward the press (repeating while
// held), or moves the thumb there with JumpToClick; keys and the wheel step as TCustomRangeControl says.
#pragma once

#include "platform/vcl/RangeControl.h"

namespace vcl {

enum class TTrackBarOrientation : std::uint8_t { trHorizontal, trVertical };
using enum TTrackBarOrientation;

class TTrackBar : public TCustomRangeControl {
public:
    explicit TTrackBar(TComponent* owner);
    std::string ClassName() const override { return "TTrackBar"; }

    // Ticks every Frequency positions from Min (and one at Max); 0: none.
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int v);
    int GetLineSize() const { return lineStep_; }
    void SetLineSize(int v);
    int GetPageSize() const { return pageStep_; }
    void SetPageSize(int v);
    TTrackBarOrientation GetOrientation() const { return orientation_; }
    // Turning the bar swaps its width and height.
    void SetOrientation(TTrackBarOrientation o);

    // Geometry, in client coordinates: the channel, the thumb at the
    // current position, and the centre of the thumb along the bar for a
    // position.
    TRect ChannelRect() const;
    TRect ThumbRect() const;
    int PixelOf(int position) const;
    // The position whose thumb centre lies nearest to `pixel` along the bar.
    int PositionAt(int pixel) const;
    // Whether a press on the channel beside the thumb moves the thumb to
    // the press at once (and drags it from there while held) instead of
    // paging toward it, as a media player's position bar does. Off by
    // default.
    bool GetJumpToClick() const { return jumpToClick_; }
    void SetJumpToClick(bool v) { jumpToClick_ = v; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool HoldContinues(int delta) override;

private:
    bool Vertical() const { return orientation_ == trVertical; }
    // Along the bar, and across it.
    int Along(int x, int y) const { return Vertical() ? y : x; }
    int Length() const { return Vertical() ? GetHeight() : GetWidth(); }
    // A rectangle given along/across the bar, in client coordinates.
    TRect Oriented(int a0, int c0, int a1, int c1) const;

    int frequency_ = 1;
    bool jumpToClick_ = false;
    TTrackBarOrientation orientation_ = trHorizontal;
    bool dragging_ = false;
    int dragOffset_ = 0;   // pointer minus thumb centre when the drag began
    int holdPixel_ = 0;    // where the pointer pages toward
};

}  // namespace vcl
