// TScrollBar: an arrow button at each end and a thumb on the track
// between them, horizontal or vertical. An arrow steps by SmallChange, a
// press on the track beside the thumb by LargeChange (both repeating
// while held), the thumb follows the pointer. With a PageSize the thumb
// is that share of the track long and Position runs up to
// Max - PageSize + 1, as a list that shows PageSize of its rows needs.
#pragma once

#include "platform/vcl/RangeControl.h"

namespace vcl {

enum class TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };
using enum TScrollBarKind;

class TScrollBar : public TCustomRangeControl {
public:
    explicit TScrollBar(TComponent* owner);
    std::string ClassName() const override { return "TScrollBar"; }

    TScrollBarKind GetKind() const { return kind_; }
    // Turning the bar swaps its width and height.
    void SetKind(TScrollBarKind k);
    int GetSmallChange() const { return lineStep_; }
    void SetSmallChange(int v);
    int GetLargeChange() const { return pageStep_; }
    void SetLargeChange(int v);
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int MaxPosition() const override;

    // The parts, in client coordinates. The thumb is empty when the
    // track has no room for it or the bar has nothing to scroll.
    enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };
    TRect PartRect(Part p) const;
    Part PartAt(int x, int y) const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool HoldContinues(int delta) override;

private:
    bool Vertical() const { return kind_ == sbVertical; }
    int Length() const { return Vertical() ? GetHeight() : GetWidth(); }
    int Across() const { return Vertical() ? GetWidth() : GetHeight(); }
    TRect Oriented(int a0, int a1) const;
    int ArrowLength() const;
    // The thumb's start and length along the bar (length 0: none).
    void ThumbSpan(int* start, int* length) const;
    bool Scrollable() const;

    TScrollBarKind kind_ = sbHorizontal;
    int pageSize_ = 0;
    Part held_ = Part::None;
    int grip_ = 0;        // pointer minus thumb start when the drag began
    TPoint holdPoint_{};  // where the pointer holds a track part
};

}  // namespace vcl
